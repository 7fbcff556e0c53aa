/*
 * Creates the reading actions, keeps them in a name-keyed table, and places them on a reading tool
 * bar, the catalog's tool bar and the page menu's text-size submenu. Each action calls one method
 * here or a ContentArea slot. update re-checks the text-size item that matches the web view's zoom
 * and enables the clipboard action only while authoring; it runs on construction, whenever the
 * page menu opens and whenever the current entry changes. The program action reads the entry's
 * extras file and starts the linked file through the owned DesktopLauncher.
 */
#include "ui/content/reading_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QWebEngineView>

#include "catalog/content_kinds.h"
#include "catalog/editing/entry_extras_file.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/change/asker.h"
#include "ui/content/content_area.h"
#include "ui/content/content_texts.h"
#include "ui/content/desktop_launcher.h"
#include "ui/content/web_page_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/session/book_session.h"
#include "view/entry_name.h"
#include "view/links/linked_file.h"
#include "view/page/reading_controls.h"
#include "view/page/reading_scripts.h"

namespace qk::ui {

namespace {
// Entry names taken from the clipboard stop at 200 characters.
constexpr int kClipboardNameMax = 200;
// Indexed by text size, from 0 for the smallest to 4 for the largest.
const char* const kSizeNames[] = {"最小(&A)", "较小(&S)", "中(&M)", "较大(&L)", "最大(&G)"};
} // namespace

ReadingCommands::ReadingCommands(WindowParts parts)
    : QObject(parts.window), parts_(std::move(parts)),
      launcher_(std::make_unique<DesktopLauncher>()) {
    setObjectName(QStringLiteral("ReadingCommands"));
    ContentArea* content = parts_.content;
    bar_ = new QToolBar(QStringLiteral("阅读"), parts_.window);
    bar_->setObjectName(QStringLiteral("ReadingBar"));
    parts_.window->addToolBar(bar_);
    bar_->addAction(add("SpeedButton61", QStringLiteral("上一页")));
    bar_->addAction(add("SpeedButton62", QStringLiteral("下一页")));
    bar_->addAction(add("ColorButton15", QStringLiteral("运行程序")));
    connect(action(QStringLiteral("SpeedButton61")), &QAction::triggered, content,
            &ContentArea::previousEntry);
    connect(action(QStringLiteral("SpeedButton62")), &QAction::triggered, content,
            &ContentArea::nextEntry);
    connect(action(QStringLiteral("ColorButton15")), &QAction::triggered, this,
            &ReadingCommands::ColorButton15Click);

    QAction* paste = add("SpeedButton90", QStringLiteral("P"));
    paste->setToolTip(QStringLiteral("从剪切板粘贴到目录"));
    connect(paste, &QAction::triggered, this, &ReadingCommands::SpeedButton90Click);
    // The paste action goes on the catalog's tool bar only when that bar exists.
    if (QToolBar* catalogBar = parts_.catalog->commands()->toolBar()) catalogBar->addAction(paste);

    QMenu* page = parts_.menu(QStringLiteral("PageMenu"), QStringLiteral("网页(&W)"));
    page->addSeparator();
    QMenu* size = page->addMenu(QStringLiteral("文字大小"));
    size->setObjectName(QStringLiteral("TextSizeMenu"));
    size->menuAction()->setObjectName(QStringLiteral("TextSizeMenu"));
    sizes_ = new QActionGroup(this);
    // Sizes are added from 4 down to 0, so the largest is listed first. The middle size 2 starts
    // checked, and the group keeps one size checked.
    for (int i = 4; i >= 0; --i) {
        QAction* a =
            add(QStringLiteral("TextSize%1").arg(i).toLatin1().constData(), tr8(kSizeNames[i]));
        a->setCheckable(true);
        a->setChecked(i == 2);
        sizes_->addAction(a);
        size->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { sethtmlfont(i); });
    }
    page->addAction(add("N_faster", QStringLiteral("更快")));
    page->addAction(add("N_slower", QStringLiteral("变慢")));
    connect(action(QStringLiteral("N_faster")), &QAction::triggered, this,
            [this] { changeScrollSpeed(true); });
    connect(action(QStringLiteral("N_slower")), &QAction::triggered, this,
            [this] { changeScrollSpeed(false); });
    connect(page, &QMenu::aboutToShow, this, &ReadingCommands::update);
    connect(parts_.session, &BookSession::currentEntryChanged, this, &ReadingCommands::update);
    // Sets the initial checks and enabled state before any signal arrives.
    update();
}

ReadingCommands::~ReadingCommands() = default;

QAction* ReadingCommands::add(const char* name, const QString& text) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    actions_.insert(a->objectName(), a);
    return a;
}

void ReadingCommands::update() {
    // The menu shows the size the page has now.
    const int size = view::pageTextSize(parts_.content->pageView()->webView()->zoomFactor());
    // A size outside 0..4 finds no action and leaves the checks as they are.
    if (QAction* a = action(QStringLiteral("TextSize%1").arg(size))) a->setChecked(true);
    // SpeedButton90 is always created in the constructor, so this lookup is never null.
    action(QStringLiteral("SpeedButton90"))->setEnabled(authoring(parts_));
}

void ReadingCommands::ColorButton15Click() {
    BookSession* session = parts_.session;
    const catalog::CatalogNode* node = session->currentNode();
    // Needs a current entry and a book folder to read the extras file.
    if (!node || session->folder().empty()) return;
    const catalog::EntryExtras extras = catalog::readEntryExtras(
        catalog::entryExtrasFile(session->folder()), node->record().entryId());
    // An entry with no program link does nothing.
    if (extras.programLink.empty()) return;
    view::FileLookup lookup;
    // Without known folders, the program folder is an empty path.
    lookup.programFolder = parts_.folders ? parts_.folders->home : std::filesystem::path();
    lookup.bookFileFolder = session->folder();
    lookup.currentFolder = session->folder();
    const std::optional<view::FileAction> a =
        view::runExternalFileAction(extras.programLink, lookup);
    if (!a) return; // a file that is not there runs nothing
    bool started = true;
    switch (a->kind) {
    case view::FileAction::Kind::Play:
        launcher_->play(a->path);
        break;
    case view::FileAction::Kind::ConfirmProgram: {
        // Programs run only when the user says so; they start in their own folder.
        const QString name = QString::fromStdString(a->path.filename().string());
        // A declined question returns without the failure message.
        if (parts_.content->asker().ask(content_texts::askRunBookProgram(name), false) !=
            Answer::Yes)
            return;
        started = launcher_->run({a->path.string()}).has_value();
        break;
    }
    default:
        // Other kinds open the file with its own folder as the working folder.
        started = launcher_->open(a->path, a->path.parent_path()).has_value();
        break;
    }
    // Every kind that fails to start gets the same message, naming the path in GBK.
    if (!started)
        parts_.content->asker().inform(
            fromGbk(view::runExternalFailedMessage(safepath::toGbk(a->path))));
}

void ReadingCommands::SpeedButton90Click() {
    catalog::CatalogBook* book = parts_.session->book();
    catalog::CatalogNode* node = parts_.session->currentNode();
    const QString clip = QApplication::clipboard()->text().trimmed();
    // Does nothing outside authoring, without a book or entry, or when the clipboard text is blank
    // after trimming.
    if (!authoring(parts_) || !book || !node || clip.isEmpty()) return;
    // The cut text is converted to GBK and passed through view::zlmldata; an empty result leaves
    // the name unchanged.
    const std::string name = view::zlmldata(toGbk(clip.left(kClipboardNameMax)));
    if (name.empty()) return;
    book->tree.setName(node, name);
    book->markChanged();
}

void ReadingCommands::sethtmlfont(int size) {
    WebPageView* page = parts_.content->pageView();
    // The menu check moves even when the page is not HTML, but only an address containing `.htm`
    // gets the zoom.
    if (QAction* a = action(QStringLiteral("TextSize%1").arg(size))) a->setChecked(true);
    if (page->currentAddress().find(".htm") == std::string::npos) return;
    page->setZoomFactor(view::pageTextZoom(size));
}

void ReadingCommands::changeScrollSpeed(bool faster) {
    ContentArea* content = parts_.content;
    view::DisplayOptions options = content->dispatcher().settings();
    std::uint8_t now = 0;
    // A local book with a folder steps the interval stored with the book; a failure shows its
    // message and leaves the settings as they were.
    if (parts_.session->isLocal() && !parts_.session->folder().empty()) {
        if (Status st = view::stepScrollInterval(parts_.session->folder(), faster, now); !st) {
            parts_.notices->mymessage(QString::fromStdString(st.message()));
            return;
        }
    } else {
        // A reader's choice lasts for the run.
        const std::uint8_t stored = options.scripts.storedInterval;
        now = faster ? view::fasterInterval(stored) : view::slowerInterval(stored);
    }
    // Either way, the new interval goes into the dispatcher's settings.
    options.scripts.storedInterval = now;
    content->dispatcher().setSettings(options);
    // The faster speed shows at once on a page.
    const int current = content->currentIndex();
    const catalog::CatalogNode* node = parts_.session->currentNode();
    // Only the faster step re-shows the entry, and only when the current entry is an HTML page;
    // showEntry uses the content area's current index.
    if (faster && node && node->record().contentKind() == catalog::kind::Html)
        content->showEntry(current);
}

} // namespace qk::ui
