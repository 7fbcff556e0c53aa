/*
 * Runs the two server-menu commands that replace the author's local catalog with the server's
 * current or backup copy. `ask` confirms, `restore` checks that a run can start and closes the
 * book, and `start` downloads on a background task; back on the UI thread the book is opened
 * again, or a new book is started in the folder. `reloadFromServer` enters the same path with a
 * folder and account from the caller. `running_` is the state shared by all of them: it blocks a
 * second run and disables both commands, and `update` recomputes them when the menu shows or a
 * book opens.
 */
#include "ui/upload/author_catalog_restore.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <memory>

#include "catalog/book_folder.h"
#include "online/curl_transport.h"
#include "online/download/author_catalog.h"
#include "online/server_state.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/login/background_task.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/reader/reader_texts.h"
#include "ui/session/book_session.h"

namespace qk::ui {

AuthorCatalogRestore::AuthorCatalogRestore(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("AuthorCatalogRestore"));
    QMenu* menu = parts_.menu(QStringLiteral("ServerMenu"), QStringLiteral("服务器(&W)"));
    current_ = menu->addAction(readertexts::forceCatalog(), this, [this] { ask(false); });
    current_->setObjectName(QStringLiteral("N82"));
    backup_ = menu->addAction(readertexts::backupCatalog(), this, [this] { ask(true); });
    backup_->setObjectName(QStringLiteral("N148"));
    // The enabled state is refreshed just before the menu shows, so it reflects `running_` and the
    // session at that moment.
    connect(menu, &QMenu::aboutToShow, this, &AuthorCatalogRestore::update);
    connect(parts_.session, &BookSession::bookOpened, this, &AuthorCatalogRestore::update);
    update();
}

void AuthorCatalogRestore::update() {
    // Readers have their own commands of these names.
    const bool author = !parts_.state->readerMode;
    current_->setVisible(author);
    backup_->setVisible(author);
    // Both commands need author mode, no run going and a local session; the backup command copies
    // the state of the current one.
    current_->setEnabled(author && !running_ && parts_.session->isLocal());
    backup_->setEnabled(current_->isEnabled());
}

void AuthorCatalogRestore::ask(bool backup) {
    const QString question =
        backup ? readertexts::backupCatalogQuestion() : readertexts::forceCatalogQuestion();
    // Only Yes starts anything; the result of `restore` is not used here.
    if (askQuestion(parts_.window, readertexts::questionCaption(), question,
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        restore(backup);
}

bool AuthorCatalogRestore::restore(bool backup) {
    BookSession* session = parts_.session;
    // Each of these refusals returns false without a message: a run going on, a session that is
    // not local, a busy session or an empty folder.
    if (running_ || !session->isLocal() || session->busy() || session->folder().empty())
        return false;
    const online::ServerState* account = hooks_.account ? hooks_.account() : nullptr;
    // A missing hook counts the same as a missing account.
    if (!account) return false;
    // The folder is copied before `closeBook`, which closes the session it comes from.
    const std::filesystem::path folder = session->folder();
    if (!closeBook()) return false;
    start(folder, *account, backup, false);
    return true;
}

bool AuthorCatalogRestore::reloadFromServer(const std::filesystem::path& folder,
                                            const online::ServerState& account) {
    if (running_ || parts_.session->busy()) return false;
    // With no open book there is nothing to save, so the run starts straight away.
    if (parts_.session->book() && !closeBook()) return false;
    start(folder, account, false, true);
    return true;
}

bool AuthorCatalogRestore::closeBook() {
    BookSession* session = parts_.session;
    // What is in memory goes to disk first; the restore keeps that file aside.
    ContentArea* content = parts_.content;
    content->flush();
    // The shown entry is flushed and saved only when modified. A failing session save shows its
    // message and leaves the book open.
    if (content->isModified()) content->savedata();
    if (Status st = session->save(); !st) {
        parts_.notices->mymessage(QString::fromStdString(st.message()));
        return false;
    }
    // The content, the catalog commands and the session are closed in that order, and
    // `catalogLoaded` is cleared to match.
    content->closeBook();
    parts_.catalog->commands()->setBook(nullptr);
    session->closeBook();
    parts_.state->catalogLoaded = false;
    return true;
}

void AuthorCatalogRestore::start(const std::filesystem::path& folder,
                                 const online::ServerState& account, bool backup,
                                 bool startNewWhenMissing) {
    running_ = true;
    // Both commands are disabled for the whole run before the work area is disabled.
    update();
    parts_.workArea->setEnabled(false);
    // The account is copied by value so that the background task does not depend on the caller's
    // object.
    const online::ServerState state = account;
    const online::ServerCatalog which =
        backup ? online::ServerCatalog::Backup : online::ServerCatalog::Current;
    runInBackground<Status>(
        this,
        [state, folder, which] {
            // Each run makes its own HTTP client and destroys it when the task ends.
            const std::unique_ptr<online::HttpClient> http = online::makeCurlHttpClient();
            return online::restoreAuthorCatalog(*http, state, folder, which);
        },
        [this, folder, startNewWhenMissing](Status& st) {
            running_ = false;
            parts_.workArea->setEnabled(true);
            bool opened = false;
            // This branch is reached only from `reloadFromServer`: a failed download into a folder
            // without a catalog starts a new book, and `opened` stays false.
            if (!st && startNewWhenMissing && !catalog::BookFolder(folder).hasCatalog()) {
                // A server without a book: the author starts one.
                if (hooks_.newBookFolder) hooks_.newBookFolder(folder);
            } else {
                // Any other failure is shown, and the book is still opened from whatever catalog
                // the folder now holds.
                if (!st) parts_.notices->mymessage(QString::fromStdString(st.message()));
                // The server's catalog, or the local one put back.
                opened = hooks_.openBook && hooks_.openBook(folder);
            }
            update();
            // Reports success only when the download succeeded and the book was opened again.
            emit finished(st.ok() && opened);
        });
}

} // namespace qk::ui
