/*
 * Wires the batch import into the main window: it builds the progress panel and the import panel,
 * and hands the panel hooks that read the open book, the selected catalog node, the import
 * settings and the places file from the shared WindowParts. The File menu action and a tool bar
 * button both call showPanel. The button mirrors the action's enabled state, which update sets
 * from authoring(parts_) whenever the menu opens or a book opens, and which is cleared when a book
 * closes. When a run ends, the panel calls afterImport, which reselects an entry, saves the
 * session and lists failures before emitting finished.
 */
#include "ui/import/import_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>
#include <QToolBar>
#include <algorithm>

#include "import/importer.h"
#include "shell/settings_files.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/import/import_panel.h"
#include "ui/import/import_progress_panel.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "ui/text/menu_texts.h"

namespace qk::ui {

namespace fs = std::filesystem;

// Parented to the window, so Qt deletes this object together with the window; both panels are
// children of the window as well.
ImportArea::ImportArea(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    progress_ = new ImportProgressPanel(parts_.window);
    BookSession* session = parts_.session;
    ImportPanel::Hooks hooks;
    // The hooks are called at each run, not here, so they see the book and the selection of that
    // moment.
    hooks.book = [this] { return bookForEditing(parts_); };
    hooks.currentEntry = [this] { return parts_.catalog->commands()->currentNode(); };
    hooks.settings = [this, session] {
        import::ImportSettings s = importSettingsOf(parts_);
        // The two naming choices come from the open book's folder and override what
        // importSettingsOf filled in.
        s.pageNameFromFile = import::pagesNamedAfterFile(session->folder());
        s.textFirstLineAsName = import::textsNamedByFirstLine(session->folder());
        return s;
    };
    hooks.onFinished = [this](const import::ImportOutcome& o) { afterImport(o); };
    // With no book folder the hook yields an empty path, which the panel takes as having nowhere
    // to remember the dialogs' places.
    hooks.placesFile = [session] {
        return session->folder().empty() ? fs::path()
                                         : settingsfiles::saveinifile(session->folder());
    };
    panel_ = new ImportPanel(std::move(hooks), progress_, parts_.workArea, parts_.window);
    // The panel stays hidden until showPanel places and shows it.
    panel_->hide();

    action_ = new QAction(QString::fromUtf8(menutexts::kImportMenu), this);
    action_->setObjectName(QStringLiteral("N59"));
    action_->setToolTip(QString::fromUtf8(menutexts::kImportHint));
    connect(action_, &QAction::triggered, this, &ImportArea::showPanel);
    QMenu* file = parts_.menu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    file->addAction(action_);
    connect(file, &QMenu::aboutToShow, this, &ImportArea::update);

    // `SpeedButton44` on the catalog's tool bar: the same command, shorter caption.
    auto* button = new QAction(QString::fromUtf8(menutexts::kImportButton), this);
    button->setObjectName(QStringLiteral("SpeedButton44"));
    button->setToolTip(QString::fromUtf8(menutexts::kImportHint));
    connect(button, &QAction::triggered, this, &ImportArea::showPanel);
    // The button follows the action's enabled state, so update and the bookClosing handler need
    // only touch action_.
    connect(action_, &QAction::enabledChanged, button, &QAction::setEnabled);
    QToolBar* bar = parts_.catalog->commands()->toolBar();
    bar->addAction(button);
    // widgetForAction may give null; when a tool button widget exists it gets the same object name
    // as the action.
    if (QWidget* w = bar->widgetForAction(button))
        w->setObjectName(QStringLiteral("SpeedButton44"));

    connect(session, &BookSession::bookOpened, this, &ImportArea::update);
    // Closing disables the commands at once instead of going through update.
    connect(session, &BookSession::bookClosing, this, [this] { action_->setEnabled(false); });
    update();
}

void ImportArea::update() {
    action_->setEnabled(authoring(parts_));
}

void ImportArea::showPanel() {
    // Ignored when not authoring or while an import runs, so the menu cannot start a second run on
    // top of the first.
    if (!authoring(parts_) || panel_->running()) return;
    const QRect work = parts_.workArea->geometry();
    panel_->adjustSize();
    // Centres the panel on the work area's centre: with the centre at (400, 300) and a 200×100
    // panel it moves to (300, 250).
    panel_->move(work.center() - QPoint(panel_->width() / 2, panel_->height() / 2));
    // The progress panel is half the work area wide but never under 320 pixels: a 1000-pixel area
    // gives 500, a 500-pixel area gives 320.
    progress_->resize(std::max(320, work.width() / 2), progress_->sizeHint().height());
    progress_->move(work.center() - QPoint(progress_->width() / 2, progress_->height() / 2));
    panel_->show();
    panel_->raise();
}

void ImportArea::afterImport(const import::ImportOutcome& outcome) {
    catalog::CatalogBook* book = parts_.session->book();
    // With no book there is nothing to reselect or save, and finished is not emitted.
    if (!book) return;
    CatalogCommands* commands = parts_.catalog->commands();
    // Entries put before the selected one moved its index: the catalog and the content area
    // take it afresh; an empty selection becomes the first entry.
    int index = commands->currentEntry();
    // An index of -1 with a non-empty tree becomes 0; with an empty tree it stays -1 and goes to
    // selectEntry.
    if (index < 0 && !book->tree.empty()) index = 0;
    // `navidata` for the selected entry, then `savemldata(0)`.
    if (index >= 0)
        parts_.content->showEntry(index);
    else
        commands->selectEntry(index);
    // A failed save is reported but still lets the failure list and the finished signal follow.
    if (const Status st = parts_.session->save(); !st)
        parts_.notices->reportError(0, toGbk(QString::fromStdString(st.message())));
    if (outcome.failed > 0) {
        QStringList lines;
        // At most the first ten error texts are listed, "..." is added when there are more, and
        // the import log file's path under the home folder comes last.
        for (std::size_t i = 0; i < outcome.errors.size() && i < 10; ++i)
            lines << QString::fromStdString(outcome.errors[i]);
        if (outcome.errors.size() > 10) lines << QStringLiteral("...");
        lines << QString::fromStdString(import::importLogFile(parts_.folders->home).string());
        parts_.notices->mymessage(lines.join(QLatin1Char('\n')));
    }
    emit finished();
}

} // namespace qk::ui
