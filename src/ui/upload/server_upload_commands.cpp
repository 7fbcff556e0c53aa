/*
 * Builds the "更新服务器数据" menu, whose commands each run one `PublishJob` command, full job or
 * statistic through the `PublishController`. `add` creates each action and files it in `actions_`
 * by object name. `update` hides the menu from readers and enables the actions for authoring; the
 * two current-entry commands also need an entry. It runs when the menu shows, when a book opens
 * and when the entry changes. Each handler checks authoring again when it is triggered and does
 * nothing without it.
 */
#include "ui/upload/server_upload_commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "ui/upload/publish_controller.h"

namespace qk::ui {

namespace {
constexpr const char* kMenu = "更新服务器数据";
constexpr const char* kNotUploaded = "没有上传成功，请重新上传";
} // namespace

ServerUploadCommands::ServerUploadCommands(WindowParts parts, PublishController* publisher)
    : QObject(parts.window), parts_(std::move(parts)), publisher_(publisher) {
    setObjectName(QStringLiteral("ServerUploadCommands"));
    // `menu_` is kept so that `update` can hide the whole menu for readers.
    QMenu* menu = menu_ = parts_.menu(QStringLiteral("UpdateServerMenu"), tr8(kMenu));
    menu->addAction(add("N206", "上传当前目录数据", &ServerUploadCommands::N206Click));
    menu->addAction(add("N5", "上传当前目录及子目录数据", &ServerUploadCommands::N5Click));
    menu->addSeparator();
    menu->addAction(add("N7", "更新配置数据到服务器", &ServerUploadCommands::N7Click));
    menu->addAction(add("N200", "上传更新网页模板数据", &ServerUploadCommands::N200Click));
    menu->addAction(add("N150", "上传搜索索引数据", &ServerUploadCommands::N150Click));
    menu->addSeparator();
    menu->addAction(add("N136", "统计使用空间", &ServerUploadCommands::N136Click));
    connect(menu, &QMenu::aboutToShow, this, &ServerUploadCommands::update);
    connect(parts_.session, &BookSession::bookOpened, this, &ServerUploadCommands::update);
    connect(parts_.session, &BookSession::currentEntryChanged, this, &ServerUploadCommands::update);
    update();
}

QAction* ServerUploadCommands::add(const char* name, const char* caption,
                                   void (ServerUploadCommands::*slot)()) {
    // Each action is owned by this object.
    auto* a = new QAction(tr8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    // The object name is the key used by `update` to find `N206` and `N5`; a second action with
    // the same name would replace the first in the map.
    actions_.insert(a->objectName(), a);
    return a;
}

void ServerUploadCommands::update() {
    // Only the author's own book goes up; the current entry commands need an entry.
    const bool author = authoring(parts_);
    // Readers never see it.
    menu_->menuAction()->setVisible(!parts_.state->readerMode);
    const bool entry = author && parts_.session->current() >= 0;
    // Every action follows authoring first; then the two entry commands are narrowed to cases with
    // an entry.
    for (QAction* a : actions_)
        a->setEnabled(author);
    actions_.value(QStringLiteral("N206"))->setEnabled(entry);
    actions_.value(QStringLiteral("N5"))->setEnabled(entry);
}

void ServerUploadCommands::uploadCurrent(bool withDescendants) {
    const int index = parts_.session->current();
    // The same conditions are checked again when the command is triggered; without an author book
    // or an entry, nothing happens.
    if (!authoring(parts_) || index < 0) return;
    using Command = online::PublishJob::Command;
    // `Branch` covers the entry and its descendants, and `Entry` covers the entry alone.
    const Command c = withDescendants ? Command::Branch : Command::Entry;
    // `startJob` may refuse, for example while a run is going on; it shows its own message and the
    // result is ignored here.
    publisher_->startJob([c, index](online::PublishJob& job, catalog::CatalogBook& book,
                                    const online::PublishOptions& o) {
        // The cast is safe because negative indexes were turned away above.
        return job.runCommand(book, o, c, static_cast<std::size_t>(index));
    });
}

void ServerUploadCommands::N206Click() {
    uploadCurrent(false);
}

void ServerUploadCommands::N5Click() {
    uploadCurrent(true);
}

void ServerUploadCommands::N7Click() {
    if (!authoring(parts_)) return;
    // The outcome's message ("更新成功!" ...) reaches the user through the panel's notice.
    publisher_->startJob(
        [](online::PublishJob& job, catalog::CatalogBook& book, const online::PublishOptions& o) {
            return job.runCommand(book, o, online::PublishJob::Command::Settings);
        },
        [](const online::PublishOutcome&) {});
}

void ServerUploadCommands::N200Click() {
    if (!authoring(parts_)) return;
    publisher_->startJob(
        [](online::PublishJob& job, catalog::CatalogBook& book, const online::PublishOptions& o) {
            return job.runCommand(book, o, online::PublishJob::Command::Template);
        },
        [this](const online::PublishOutcome& out) {
            // A failed template upload shows this command's own message instead of the
            // controller's.
            if (!out.report.status) showuppz();
        });
}

void ServerUploadCommands::N150Click() {
    // Goes through the controller's save-then-publish path, like the full upload.
    if (authoring(parts_)) publisher_->uploadSearchData();
}

void ServerUploadCommands::N136Click() {
    if (!authoring(parts_)) return;
    // Runs on the UI thread. An empty result means a run was going on or there was no book or
    // server, so nothing more is shown.
    const std::string text = publisher_->spaceStatistics();
    if (!text.empty()) parts_.notices->mymessage(QString::fromStdString(text));
}

void ServerUploadCommands::showuppz() {
    // The controller has hidden the panel and given the work area back already.
    parts_.notices->mymessage(tr8(kNotUploaded));
}

} // namespace qk::ui
