/*
 * Hosts the content of the current entry. A title bar carries the breadcrumb and the picture,
 * font, paging and confirm buttons. Below it an outer stack holds a blank view, the rich text view
 * and a page host, which stacks the web page, picture panel, PDF panel and message panel.
 * treeChange selects through the book session, where this area is registered as observer and gate.
 * displayEntry hands the record to the display dispatcher, which fills the views and calls back
 * through the DisplayHost methods. The ChangeSubject methods let EntryChangeTracker reach the page
 * view and the working file, and the saving methods write editor text, a file or an edited page
 * back into the entry. Handlers run their work through guarded, so exceptions are reported instead
 * of leaving the event loop.
 */
#include "ui/content/content_area.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "catalog/properties/read_check.h"
#include "import/localise/page_localiser.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "ui/app/gbk_text.h"
#include "ui/app/program_texts.h"
#include "ui/change/change_texts.h"
#include "ui/content/content_texts.h"
#include "ui/content/desktop_launcher.h"
#include "ui/content/message_panel.h"
#include "ui/content/office_converter.h"
#include "ui/content/outside_viewer_place.h"
#include "ui/content/outside_viewers.h"
#include "ui/content/picture_view.h"
#include "ui/content/text_view.h"
#include "ui/content/viewer_detection.h"
#include "ui/content/web_page_view.h"
#include "ui/links/tree_link_catalog.h"
#include "ui/office/office_job.h"
#include "view/content_kind.h"
#include "view/djvu_convert.h"
#include "view/links/link_resolver.h"
#include "view/links/page_navigation.h"
#include "view/page/html_escape.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Delay between a page reporting its load and runPostLoad. The timer is started only when the
// dispatcher has armed post-load work.
constexpr int kPostLoadMs = 201;
// Up to four ancestors, filling crumb slots 3 down to 0 in front of the entry's own crumb.
constexpr int kBreadcrumbAncestors = 4;

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Without a session passed in, the area creates and owns one. buildWidgets must run before the
// dispatcher is made, because the dispatcher takes references to the built views. The tracker
// starts with the built-in box asker; setAsker can replace it.
ContentArea::ContentArea(QWidget* parent, BookSession* session)
    : QWidget(parent), loader_(tree_, currentEntry_),
      boxAsker_(std::make_unique<BoxAsker>(this, texts::applicationTitle())),
      asker_(boxAsker_.get()), tracker_(*this, *boxAsker_) {
    setObjectName(QStringLiteral("ContentArea"));
    if (!session) {
        ownSession_ = std::make_unique<BookSession>();
        session = ownSession_.get();
    }
    session_ = session;
    session_->addObserver(this);
    session_->setGate(this);
    buildWidgets();
    launcher_ = std::make_unique<DesktopLauncher>();
    // The viewer place is worked out each time the launcher asks for it, not once.
    launcher_->setViewerPlace([this] { return outsideViewerPlace(*this); });
    viewers_ = std::make_unique<OutsideViewers>(*launcher_);
    dispatcher_ = std::make_unique<view::DisplayDispatcher>(
        view::DisplayViews{*page_, *text_, *picture_, *message_, *launcher_, *this}, loader_,
        view::DisplayOptions{});
    // Single shot, so starting it again during a burst of loads only moves the one pending run.
    postLoad_.setSingleShot(true);
    postLoad_.setObjectName(QStringLiteral("Timer9"));
    connect(&postLoad_, &QTimer::timeout, this,
            [this] { guarded(0, "Timer9", [this] { runPostLoad(); }); });
}

// Stops the timer and leaves the session before the dispatcher is destroyed, so neither a timeout
// nor a session callback reaches a half-destroyed area.
ContentArea::~ContentArea() {
    postLoad_.stop();
    if (session_) {
        session_->removeObserver(this);
        session_->setGate(nullptr);
    }
    dispatcher_.reset();
}

void ContentArea::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("Panel13"));
    auto* bar = new QHBoxLayout(titleBar_);
    bar->setContentsMargins(4, 2, 4, 2);
    // Builds five crumbs, bt1 to bt5, with an arrow after each of the first four. bt5 shows the
    // entry and bt1 to bt4 show its ancestors.
    for (int i = 0; i < 5; ++i) {
        auto* crumb = new QLabel(titleBar_);
        crumb->setObjectName(QStringLiteral("bt%1").arg(i + 1));
        crumb->setTextFormat(Qt::PlainText);
        crumb->setVisible(false);
        crumbs_[static_cast<std::size_t>(i)] = crumb;
        bar->addWidget(crumb);
        if (i < 4) {
            auto* arrow = new QLabel(QStringLiteral("->"), titleBar_);
            arrow->setObjectName(QStringLiteral("btl%1").arg(i + 1));
            arrow->setVisible(false);
            arrows_[static_cast<std::size_t>(i)] = arrow;
            bar->addWidget(arrow);
        }
    }
    // Only the four ancestor crumbs react to clicks, through eventFilter; the entry's own crumb
    // does not.
    for (int i = 0; i < 4; ++i) {
        crumbs_[static_cast<std::size_t>(i)]->setCursor(Qt::PointingHandCursor);
        crumbs_[static_cast<std::size_t>(i)]->installEventFilter(this);
    }
    bar->addStretch(1);
    const struct {
        const char* name;
        const char* text;
    } pics[5] = {{"SpeedButton57", "放大图片"},
                 {"SpeedButton58", "缩小图片"},
                 {"SpeedButton59", "图片全部可视"},
                 {"SpeedButton91", "适合高度"},
                 {"SpeedButton92", "适合宽度"}};
    // Index i is cast to view::PictureButton and pictureButtonWidget indexes back the same way, so
    // this order must follow the enum.
    for (int i = 0; i < 5; ++i) {
        auto* b = toolButton(titleBar_, pics[i].name, QString::fromUtf8(pics[i].text));
        b->setVisible(false);
        picButtons_[static_cast<std::size_t>(i)] = b;
        bar->addWidget(b);
        const auto which = static_cast<view::PictureButton>(i);
        connect(b, &QToolButton::clicked, this,
                [this, which] { guarded(0, "pic", [&] { pictureButton(which); }); });
    }
    fontBigger_ = toolButton(titleBar_, "SBfontb", QStringLiteral("放大字体"));
    fontSmaller_ = toolButton(titleBar_, "SBfontm", QStringLiteral("缩小字体"));
    fontBigger_->setVisible(false);
    fontSmaller_->setVisible(false);
    // These zoom the editor by one step directly, without going through the dispatcher.
    connect(fontBigger_, &QToolButton::clicked, this, [this] { text_->editor()->zoomIn(1); });
    connect(fontSmaller_, &QToolButton::clicked, this, [this] { text_->editor()->zoomOut(1); });
    bar->addWidget(fontBigger_);
    bar->addWidget(fontSmaller_);
    previous_ = toolButton(titleBar_, "SpeedButton46", QStringLiteral("上一页"));
    next_ = toolButton(titleBar_, "SpeedButton47", QStringLiteral("下一页"));
    confirm_ = toolButton(titleBar_, "ColorButton3", QStringLiteral("确认修改"));
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addWidget(confirm_);
    connect(previous_, &QToolButton::clicked, this,
            [this] { guarded(0, "prev", [&] { previousEntry(); }); });
    connect(next_, &QToolButton::clicked, this,
            [this] { guarded(0, "next", [&] { nextEntry(); }); });
    connect(confirm_, &QToolButton::clicked, this,
            [this] { guarded(0, "qrxg", [&] { confirmEdit(); }); });
    layout->addWidget(titleBar_);

    // The outer stack holds the blank view, the text view and the page host. The inner stack holds
    // the web view, picture panel, PDF panel and message panel, and any widgets added later by
    // addPageWidget.
    outer_ = new QStackedWidget(this);
    outer_->setObjectName(QStringLiteral("ContentViews"));
    blank_ = new QWidget(outer_);
    blank_->setObjectName(QStringLiteral("BlankView"));
    outer_->addWidget(blank_);
    text_ = new RichTextView(outer_);
    outer_->addWidget(text_);
    pageHost_ = new QWidget(outer_);
    pageHost_->setObjectName(QStringLiteral("Panel5"));
    auto* hostLayout = new QVBoxLayout(pageHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    pageStack_ = new QStackedWidget(pageHost_);
    hostLayout->addWidget(pageStack_);
    outer_->addWidget(pageHost_);
    layout->addWidget(outer_, 1);

    page_ = std::make_unique<WebPageView>(pageStack_);
    pageStack_->addWidget(page_->webView());
    picPanel_ = new QWidget(pageStack_);
    picPanel_->setObjectName(QStringLiteral("Panelpic"));
    auto* picLayout = new QVBoxLayout(picPanel_);
    picLayout->setContentsMargins(0, 0, 0, 0);
    picture_ = new PictureViewWidget(picPanel_);
    picLayout->addWidget(picture_);
    pageStack_->addWidget(picPanel_);
    pageStack_->addWidget(page_->pdfPanel());
    message_ = new MessagePanelWidget(pageStack_);
    pageStack_->addWidget(message_);

    connect(text_, &RichTextView::shown, this, [this] { raiseOuter(text_); });
    // A hidden view falls back to blank only if it was on top, so hiding a view that is already
    // covered does not disturb the one shown.
    connect(text_, &RichTextView::hidden, this, [this] {
        if (outer_->currentWidget() == text_) raiseOuter(blank_);
    });
    // Edits count only while there is a current entry, and only for the kinds and editor state the
    // tracker accepts.
    connect(text_, &RichTextView::edited, this, [this] {
        if (current() >= 0) tracker_.noteEdited(currentKind(), text_->isReadOnly());
    });
    connect(page_.get(), &WebPageView::raised, this, [this](QWidget* w) { raiseInPage(w); });
    connect(page_.get(), &WebPageView::visibilityRequested, this, [this](bool on) {
        if (on)
            raiseOuter(pageHost_);
        else if (outer_->currentWidget() == pageHost_)
            raiseOuter(blank_);
    });
    connect(page_.get(), &WebPageView::loadReported, this,
            [this](const QString& a) { guarded(0, "load", [&] { onLoadReported(a); }); });
    connect(page_.get(), &WebPageView::linkRequested, this,
            [this](const std::string& h) { guarded(0, "link", [&] { onLink(h); }); });
    connect(picture_, &PictureViewWidget::shown, this, [this] { raiseInPage(picPanel_); });
    connect(picture_, &PictureViewWidget::hidden, this, [this] {
        if (pageStack_->currentWidget() == picPanel_) raiseInPage(page_->webView());
    });
    // The message panel lives in the page host, so both stacks must be raised for it to show.
    connect(message_, &MessagePanelWidget::shown, this, [this] {
        raiseOuter(pageHost_);
        raiseInPage(message_);
    });
    connect(message_, &MessagePanelWidget::hidden, this, [this] {
        if (pageStack_->currentWidget() == message_) raiseInPage(page_->webView());
    });
    connect(message_, &MessagePanelWidget::confirmInstalled, this, [this](const std::string& t) {
        guarded(0, "Button35", [&] {
            // `Button35Click`: the user says the viewer is there; show the entry again.
            dispatcher_->confirmInstalled(t);
            if (current() >= 0) displayEntry(current());
        });
    });
}

// A mouse release on one of the four ancestor crumbs moves to the entry index that
// updateBreadcrumb stored on it and consumes the event. Any other event passes on.
bool ContentArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 4; ++i) {
            QLabel* crumb = crumbs_[static_cast<std::size_t>(i)];
            if (watched != crumb) continue;
            const int target = crumb->property("entryIndex").toInt();
            guarded(0, "bt", [&] { moveTo(target); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With no reporter set, failures are swallowed. For example, std::runtime_error("x") thrown in the
// "prev" handler reports step 0 with "prev x".
template <class F> void ContentArea::guarded(int step, const char* text, F&& f) {
    // Nothing leaves an event handler: a failure goes to the error log with its step.
    try {
        f();
    } catch (const std::exception& e) {
        if (reportError_) reportError_(step, std::string(text) + " " + e.what());
    } catch (...) {
        if (reportError_) reportError_(step, text);
    }
}

// activeViewChanged is emitted only when the top widget really changes.
void ContentArea::raiseOuter(QWidget* w) {
    if (outer_->currentWidget() == w) return;
    outer_->setCurrentWidget(w);
    emit activeViewChanged();
}

void ContentArea::raiseInPage(QWidget* w) {
    pageStack_->setCurrentWidget(w);
}

QWidget* ContentArea::activeView() const {
    return outer_->currentWidget();
}

QWidget* ContentArea::activePageWidget() const {
    return pageStack_->currentWidget();
}

QToolButton* ContentArea::pictureButtonWidget(view::PictureButton b) const {
    return picButtons_[static_cast<std::size_t>(b)];
}

// A null asker restores the built-in box asker, and the tracker is pointed at the same one.
void ContentArea::setAsker(Asker* asker) {
    asker_ = asker ? asker : boxAsker_.get();
    tracker_.setAsker(*asker_);
}

void ContentArea::detectViewers() {
    viewers_->detect(*dispatcher_);
}

void ContentArea::openBook(ContentBook book) {
    // The previous book is closed first, which also stops its pending post-load run.
    closeBook();
    // Whoever opened the book opened the session too; a book handed in alone (an area on its
    // own, or tests) is borrowed into it.
    if (book.book && session_->book() != book.book) session_->openBorrowed(book.book);
    book_ = std::move(book);
    tree_ = book_.book ? &book_.book->tree : nullptr;
    // The book's keys win when there is a book; otherwise the keys already in the folders stay.
    book_.folders.keys = book_.book ? book_.book->keys : book_.folders.keys;
    loader_.setFolders(book_.folders);
    view::DisplayOptions d = book_.display;
    d.readerMode = book_.folders.readerMode;
    d.browseOnly = book_.browseOnly;
    d.tempDataFolder = book_.folders.tempData;
    // The temp content folder is the book's subfolder of tempData, or tempData itself when the id
    // cannot be resolved inside it. It is created here, before any display.
    if (auto sub = safepath::resolveInside(book_.folders.tempData, book_.folders.bookIdGbk))
        d.tempContentFolder = *sub;
    else
        d.tempContentFolder = book_.folders.tempData;
    fileutil::ensureDir(d.tempContentFolder);
    d.programTempFolder = book_.programTemp;
    launcher_->setScratchFolder(book_.programTemp);
    // An empty display name falls back to the program name, converted to GBK.
    if (d.displayNameGbk.empty()) d.displayNameGbk = toGbk(texts::programName());
    dispatcher_->setSettings(d);
    view::UserLevels levels;
    levels.read = book_.rights.readLevel;
    levels.edit = book_.rights.editLevel;
    levels.copy = book_.rights.copyLevel;
    levels.print = book_.rights.printLevel;
    dispatcher_->setUserLevels(levels);
    tracker_.setSaveWithoutAsking(book_.saveWithoutAsking);
    // The breadcrumb and the title line follow the book's own settings.
    if (!book_.folders.working.empty()) {
        setEntryBarSettings(
            entryBarSettings(readsoftinis(displaySettingsFile(book_.folders.working))));
        text_->setTitleSettings(
            readTitleLineSettings(settingsfiles::setinifile(book_.folders.working)));
    }
    // Viewers are detected only once per area, when the first book is opened.
    if (!viewers_->detected()) detectViewers();
    const fs::path office = officeProgram();
    // A new converter is made for each book, with its profile under the program temp folder and
    // its output under the book's temp content folder.
    converter_ = std::make_unique<OfficeConverter>(office, book_.programTemp / "lo-profile",
                                                   d.tempContentFolder / "lo-pdf");
    // Conversions run off the UI thread behind a progress panel that can cancel them.
    if (converter_->available())
        dispatcher_->setDocumentConverter([this](const fs::path& file,
                                                 int kind) -> std::optional<fs::path> {
            // Ceb and Gd files get no conversion; the dispatcher receives nullopt.
            if (kind == view::kind::Ceb || kind == view::kind::Gd)
                return std::nullopt; // no converter reads these
            std::optional<fs::path> pdf;
            // The conversion receives OfficeJob's cancel flag; pdf stays empty when toPdf yields
            // nothing.
            OfficeJob::run(this, content_texts::converting(), [&](const std::atomic<bool>& cancel) {
                pdf = converter_->toPdf(file, nullptr, &cancel);
            });
            return pdf;
        });
    else
        dispatcher_->setDocumentConverter({});
    dispatcher_->setDjvuConverter([this](const fs::path& djvu, const fs::path& pdf) {
        // Starts as "cancelled", so a job that never assigns st reports cancellation.
        Status st = Status::error("cancelled");
        OfficeJob::run(this, content_texts::converting(), [&](const std::atomic<bool>& cancel) {
            st = view::convertDjvuToPdf(djvu, pdf, std::chrono::seconds(120), &cancel);
        });
        return st;
    });
}

void ContentArea::closeBook() {
    postLoad_.stop();
    if (converter_) converter_->clear();
    // Only a session this area owns is closed here; a session passed in is left to whoever opened
    // it.
    if (ownSession_) ownSession_->closeBook();
    clear();
    tree_ = nullptr;
    book_ = ContentBook{};
    loader_.setFolders({});
}

void ContentArea::setBookKeys(const pack::Keys& keys) {
    book_.folders.keys = keys;
    loader_.setFolders(book_.folders);
}

void ContentArea::clear() {
    tracker_.clear();
    text_->clear();
    message_->hide();
    setPictureButtonsVisible(false);
    setFontZoomButtonsVisible(false);
    for (auto* c : crumbs_)
        c->setVisible(false);
    for (auto* a : arrows_)
        a->setVisible(false);
    raiseOuter(blank_);
}

bool ContentArea::isEmpty() const {
    return outer_->currentWidget() == blank_;
}

catalog::CatalogNode* ContentArea::node(int index) const {
    if (!tree_ || index < 0) return nullptr;
    return tree_->nodeAt(static_cast<std::size_t>(index));
}

// An unknown index returns Refused. Choosing the current entry again does nothing when something
// is shown. If the view is blank, the read check decides and the entry is shown without the
// session. Other indices go through the session, and only a Shown result is displayed. On an
// exception, step 4 is reported and the result held so far is returned, so a throw inside
// displayEntry after a Shown select still returns Shown.
ContentArea::SwitchResult ContentArea::treeChange(int index) {
    SwitchResult result = SwitchResult::Refused;
    try {
        if (!node(index)) return result;
        if (index == current()) {
            // Already the current entry: shown unless nothing is on screen yet.
            if (!isEmpty()) return SwitchResult::Shown;
            if (!mayRead(index)) return result;
            displayEntry(index);
            emit catalogReadOnlyChanged(text_->isReadOnly());
            return SwitchResult::Shown;
        }
        result = session_->select(index, this);
        if (result != SwitchResult::Shown) return result;
        displayEntry(index);
        emit catalogReadOnlyChanged(text_->isReadOnly());
    } catch (const std::exception& e) {
        if (reportError_) reportError_(4, std::string("tc ") + e.what());
    } catch (...) {
        if (reportError_) reportError_(4, "tc");
    }
    return result;
}

bool ContentArea::moveTo(int index) {
    return treeChange(index) == SwitchResult::Shown;
}

// A refusal with a message code is shown as a notice, and only when messageText_ is set; otherwise
// the refusal is silent.
bool ContentArea::mayRead(int index) {
    catalog::CatalogNode* n = node(index);
    if (!n) return false;
    const catalog::ReadDecision d = catalog::canreaddata(book_.rights, *n, false, passwordCheck_);
    if (d.allowed()) return true;
    if (d.messageCode && messageText_)
        asker_->inform(fromGbk(catalog::readRefusalText(d, messageText_(d.messageCode), {})));
    return false;
}

// The index is not used: whether the entry can be left depends only on the tracker's save
// question.
bool ContentArea::mayLeave(int) {
    return tracker_.leaveCurrentEntry();
}

void ContentArea::currentEntryChanged(int, int now) {
    guarded(4, "tc", [&] {
        // A negative index means no entry, so the area is emptied.
        if (now < 0) {
            clear();
            return;
        }
        displayEntry(now);
        emit catalogReadOnlyChanged(text_->isReadOnly());
    });
}

// Tells the session which entry is shown, then displays it whatever the session does.
bool ContentArea::showEntry(int index) {
    if (!node(index)) return false;
    session_->show(index, this);
    return displayEntry(index);
}

bool ContentArea::displayEntry(int index) {
    catalog::CatalogNode* n = node(index);
    if (!n) return false;
    // Stops post-load work still pending from the previous entry.
    postLoad_.stop();
    const int kind = n->record().contentKind();
    // A kind from a newer program that has content shows its message and counts as a finished
    // display. It returns false and leaves the views showing what they had.
    if (view::viewTargetOf(kind) == view::ViewTarget::NewerVersion &&
        !view::hasNoContent(n->record().dataLength(), kind)) {
        // A kind of a newer program: said once, and the view keeps what it showed.
        tracker_.clear();
        updateBreadcrumb(index);
        messageBox(view::newerVersionMessage(dispatcher_->settings().versionText,
                                             dispatcher_->settings().displayNameGbk));
        enableCatalog();
        return false;
    }
    message_->hide();
    tracker_.clear();
    updateBreadcrumb(index);
    // showing_ is true only while the dispatcher fills the views.
    showing_ = true;
    const bool shown = dispatcher_->navidata(n->record(), index, n->name(), tree_->empty());
    showing_ = false;
    // A load error empties the view; afterDisplay then returns at once because it checks the same
    // error.
    if (!loader_.lastError().empty()) showUnreadable(loader_.lastError());
    afterDisplay(index);
    // Cleared again so that edited signals raised while the views were filled do not count as user
    // edits.
    tracker_.clear();
    return shown;
}

void ContentArea::afterDisplay(int index) {
    catalog::CatalogNode* n = node(index);
    if (!n || !loader_.lastError().empty()) return;
    using O = OutsideViewers::Outcome;
    // Entries opened in an outside viewer leave a notice or a missing-viewer message in the
    // message panel; NotOutside leaves the views as the dispatcher set them.
    switch (viewers_->openAfterDisplay(n->record(), dispatcher_->contentFile())) {
    case O::OpenedOutside:
        message_->showNotice(content_texts::openedOutside());
        break;
    case O::NoFlashViewer:
        message_->showNotice(content_texts::noFlashViewer());
        break;
    case O::MissingViewer:
        message_->showMessage(
            view::missingViewerMessage(n->record().contentKind(), book_.display.downloadSite));
        break;
    case O::NotOutside:
        break;
    }
}

void ContentArea::showUnreadable(const std::string& why) {
    // An empty view and a clear message; the catalog stays usable.
    text_->clear();
    dispatcher_->naviblank(0);
    // Still counts as a finished display through enableCatalog, so the catalog is released.
    message_->showNotice(content_texts::unreadableEntry(QString::fromStdString(why)));
    enableCatalog();
}

void ContentArea::setEntryBarSettings(EntryBarSettings s) {
    entryBar_ = s;
    if (current() >= 0) updateBreadcrumb(current());
}

// Example: an entry E under P under G, with ancestors turned on, gives crumb 5 = E, slot 3 = P and
// slot 2 = G, with arrows 3 and 2 visible. The loop stops at the root or after slot 0.
void ContentArea::updateBreadcrumb(int index) {
    // `gettreeml`: the entry in bt5, up to four ancestors before it when the book asks for them.
    for (auto* c : crumbs_)
        c->setVisible(false);
    for (auto* a : arrows_)
        a->setVisible(false);
    const catalog::CatalogNode* n = node(index);
    if (!n || entryBar_.hidden) return;
    QLabel* last = crumbs_[4];
    last->setText(fromGbk(n->name()));
    last->setVisible(true);
    if (!entryBar_.showAncestors) return;
    const catalog::CatalogNode* p = n->parent();
    for (int slot = 3; p && slot >= 4 - kBreadcrumbAncestors; --slot, p = p->parent()) {
        QLabel* c = crumbs_[static_cast<std::size_t>(slot)];
        c->setText(fromGbk(p->name()));
        c->setProperty("entryIndex", static_cast<int>(tree_->indexOf(p)));
        c->setVisible(true);
        arrows_[static_cast<std::size_t>(slot)]->setVisible(true);
    }
}

void ContentArea::onLoadReported(const QString& address) {
    // Ignored when neither the area nor the dispatcher has an entry.
    if (current() < 0 && dispatcher_->currentIndex() < 0) return;
    const std::string a = address.toStdString();
    dispatcher_->onPageLoaded(a);
    const bool blank = a.empty() || a == "about:blank";
    // Every load reaches the dispatcher, but only a real address starts the timer: "about:blank"
    // or an empty address never does.
    if (!blank && dispatcher_->postLoadArmed()) postLoad_.start(kPostLoadMs);
}

void ContentArea::runPostLoad() {
    // Highlighting comes first. The image measurement is asynchronous and reaches afterLoad in a
    // later callback.
    if (!pendingHighlight_.empty()) highlightPending();
    page_->queryImages([this](WebPageView::ImageInfo info) {
        guarded(0, "Timer9", [&] {
            dispatcher_->afterLoad(info.count, info.width, info.height, page_->viewWidth(),
                                   page_->viewHeight());
        });
    });
}

void ContentArea::onLink(const std::string& href) {
    if (!tree_) return;
    view::NavigationContext ctx;
    ctx.tempContentFolder = dispatcher_->settings().tempContentFolder;
    ctx.catalogEmpty = tree_->empty();
    ctx.currentKind = currentKind();
    ctx.browseOnly = book_.browseOnly;
    const view::NavigationDecision d = view::classifyNavigation(href, ctx);
    // Anything but a link to an entry is passed out through linkRequested.
    if (d.action != view::NavigationDecision::Action::EntryLink) {
        emit linkRequested(href);
        return;
    }
    TreeLinkCatalog links(*tree_);
    view::LinkState state = linkState();
    state.pendingHighlight = d.highlight;
    // Entry links are resolved against the tree with the current entry, reading level and home
    // entry; an action that followLinkAction does not handle is also passed out.
    const view::LinkAction act = view::gosuplink(d.target, d.key, links, state);
    if (!followLinkAction(act)) emit linkRequested(href);
}

view::LinkState ContentArea::linkState() const {
    view::LinkState state;
    state.current = current();
    state.userReadingLevel = book_.rights.readLevel;
    state.homeIndex = book_.homeEntry;
    return state;
}

// Returns false only for action kinds not listed; the caller then passes the link out.
bool ContentArea::followLinkAction(const view::LinkAction& act) {
    using Kind = view::LinkAction::Kind;
    switch (act.kind) {
    case Kind::ShowEntry:
        // `fbpo`: only a display the link really reached is a visit.
        pendingHighlight_ = act.text;
        // Only a display the link really reached is recorded in history. A text view highlights at
        // once; a page keeps the keyword pending for runPostLoad.
        if (act.index >= 0 && moveTo(act.index)) {
            history_.record(act.index);
            // A page marks the text once it has loaded.
            if (outer_->currentWidget() == text_) highlightPending();
        } else {
            pendingHighlight_.clear();
        }
        return true;
    case Kind::HighlightCurrent:
        pendingHighlight_ = act.text;
        highlightPending();
        return true;
    case Kind::HistoryBack:
        historyBack();
        return true;
    case Kind::HistoryForward:
        historyForward();
        return true;
    case Kind::NoReadRight:
        if (!act.text.empty()) asker_->inform(fromGbk(act.text));
        return true;
    case Kind::OpenComments:
        emit commentsRequested();
        return true;
    case Kind::None:
        return true;
    default:
        return false;
    }
}

void ContentArea::highlightPending() {
    // The keyword of a link: the first occurrence from the top is selected, without colours.
    const std::string text = std::move(pendingHighlight_);
    pendingHighlight_.clear();
    if (gbk::trim(text).empty()) return;
    if (outer_->currentWidget() == text_) {
        QTextEdit* e = text_->editor();
        e->moveCursor(QTextCursor::Start);
        if (e->find(fromGbk(text))) {
            e->setFocus();
            // A read-only view only moves its caret there.
            if (e->isReadOnly()) {
                QTextCursor c = e->textCursor();
                c.clearSelection();
                e->setTextCursor(c);
            }
            e->ensureCursorVisible();
        }
        return;
    }
    // In a page, the keyword goes to the browser's window.find after the selection is cleared and
    // the page is scrolled to the top. It is passed as a JS string literal built from UTF-8. Pages
    // without window.find ignore it.
    page_->runScript("(function(t){if(!window.find)return;var s=window.getSelection();"
                     "if(s)s.removeAllRanges();window.scrollTo(0,0);"
                     "window.find(t,false,false,false,false,false,false);})(" +
                     view::jsStringLiteral(gbk::toUtf8(text)) + ");");
}

bool ContentArea::historyBack() {
    // Returns false when history has nothing there or the stored index no longer names an entry.
    const std::optional<int> to = history_.back();
    if (!to || !node(*to)) return false;
    return moveTo(*to);
}

bool ContentArea::historyForward() {
    const std::optional<int> to = history_.forward();
    if (!to || !node(*to)) return false;
    return moveTo(*to);
}

void ContentArea::flush() {
    tracker_.contentchange();
}

void ContentArea::askSaveAtClose() {
    tracker_.askAtClose();
}

void ContentArea::previousEntry() {
    if (!tree_ || tree_->empty() || current() < 0) return;
    // From entry 5 the target is 4; at entry 0 the target is also 0, so nothing happens.
    const int target = std::max(0, current() - 1);
    if (target == current()) return;
    moveTo(target);
}

void ContentArea::nextEntry() {
    if (!tree_ || tree_->empty()) return;
    const int last = static_cast<int>(tree_->size()) - 1;
    // With no current entry (-1) the target is 0, so the first entry is shown. At the last entry
    // nothing happens.
    const int target = std::min(last, current() + 1);
    if (target == current()) return;
    moveTo(target);
}

void ContentArea::pictureButton(view::PictureButton b) {
    const catalog::EntryRecord& s = dispatcher_->snapshot();
    // The picture widget zooms only for a picture kind that is not shown as a page while the
    // picture panel is on top. Otherwise the page's images are measured and resized by script, and
    // nothing happens when the page has no images.
    const bool inPictureView = s.pictureAsPage() == 0 && view::isPictureKind(s.contentKind()) &&
                               pageStack_->currentWidget() == picPanel_;
    if (inPictureView) {
        switch (b) {
        case view::PictureButton::FitWhole:
            picture_->fitWhole();
            break;
        case view::PictureButton::FitHeight:
            picture_->fitHeight();
            break;
        case view::PictureButton::FitWidth:
            picture_->fitWidth();
            break;
        default:
            picture_->zoomBy(view::pictureViewZoom(b));
            break;
        }
        return;
    }
    const auto [type, step] = view::pageSizeCall(b);
    page_->queryImages([this, type = type, step = step](WebPageView::ImageInfo info) {
        guarded(0, "changepicsize", [&] {
            if (info.count < 1) return;
            if (auto size = view::changepicsize(type, step, info.width, info.height,
                                                page_->viewWidth(), page_->viewHeight()))
                page_->runScript(view::pictureSizeScript(*size));
        });
    });
}

// --- Saving ---------------------------------------------------------------------------------

bool ContentArea::savedata() {
    catalog::CatalogNode* n = node(current());
    if (!n || !book_.book) return false;
    // Outside the text view, saving means taking back the page's working file.
    if (outer_->currentWidget() != text_) return takeBackWorkingFile();
    const int kind = n->record().contentKind();
    // A plain-text kind, or the book's plain-text setting, saves the editor's plain text;
    // otherwise the rich text is saved.
    const bool plain = kind == view::kind::PlainText || book_.saveAsPlainText;
    const std::string editorText = plain ? text_->plainText() : text_->richText();
    const auto scratch = safepath::resolveInside(book_.folders.tempData, book_.folders.bookIdGbk);
    std::string why;
    const auto dataFile = store::dataFilePath(book_.folders.working, n->record(), &why);
    // A missing scratch folder and an unresolved data file share one message; why stays empty when
    // only the scratch folder failed.
    if (!scratch || !dataFile) {
        asker_->inform(content_texts::saveFailed(QString::fromStdString(why)));
        return false;
    }
    store::SaveContext ctx{*dataFile, book_.book->keys, 0};
    store::ChangeFlags flags{tracker_.modified(), book_.book->catalogChanged,
                             book_.book->notUploaded};
    const store::SaveOutcome out =
        store::savedata(n->record(), currentEntry_, flags, editorText, plain, *scratch, ctx);
    if (out.tooLarge) {
        asker_->inform(QString::fromUtf8(store::kTextTooLargeText));
        return false;
    }
    if (!out.ok()) {
        // A deferred message goes through postMessage_ when both exist; otherwise the failure is
        // shown in a box at once.
        if (postMessage_ && out.deferredMessage)
            postMessage_(out.deferredMessage);
        else
            asker_->inform(content_texts::saveFailed(QString::fromStdString(out.status.message())));
        return false;
    }
    // The book is marked changed when flags.catalogChanged is set after the store's save.
    if (flags.catalogChanged) book_.book->markChanged();
    book_.book->tree.recordChanged(n);
    tracker_.clear();
    return true;
}

// Saves the file in from-book mode with the given kind and resource folder, then shows the entry
// again with the new content.
bool ContentArea::storeFileAsContent(const fs::path& file, std::uint8_t kind,
                                     const fs::path& resourceFolder) {
    catalog::CatalogNode* n = node(current());
    if (!n || !book_.book) return false;
    std::string why;
    const auto dataFile = store::dataFilePath(book_.folders.working, n->record(), &why);
    if (!dataFile) {
        asker_->inform(content_texts::saveFailed(QString::fromStdString(why)));
        return false;
    }
    store::SaveContext ctx{*dataFile, book_.book->keys, 0};
    store::ChangeFlags flags{tracker_.modified(), book_.book->catalogChanged,
                             book_.book->notUploaded};
    store::OtherFileOptions options;
    options.mode = store::kSaveFromBook;
    options.kind = kind;
    const store::OtherFileOutcome out =
        store::saveotherfile(file, resourceFolder, n->record(), currentEntry_, flags, ctx, options);
    if (!out.save.ok()) {
        asker_->inform(
            content_texts::saveFailed(QString::fromStdString(out.save.status.message())));
        return false;
    }
    // The old working copy would otherwise be shown again.
    const fs::path old = dispatcher_->displayedFile();
    // The source file is kept when it is itself the displayed file.
    if (!old.empty() && old != file) fileutil::removeQuietly(old);
    book_.book->markChanged();
    book_.book->tree.recordChanged(n);
    tracker_.clear();
    displayEntry(current());
    return true;
}

bool ContentArea::confirmEdit() {
    if (!tree_ || tree_->empty()) {
        asker_->inform(QString::fromUtf8(change_texts::kNoEntries));
        return false;
    }
    // A confirmHandler_ that returns a value decides alone; nullopt falls through to the usual
    // save.
    if (current() < 0) return false;
    if (confirmHandler_)
        if (std::optional<bool> handled = confirmHandler_()) return *handled;
    if (outer_->currentWidget() == text_) return savedata();
    return takeBackWorkingFile();
}

bool ContentArea::takeBackWorkingFile() {
    // `ColorButton3Click` for a page: the browser's page goes to the working file, which goes
    // into the entry with its resource folder. Converted documents are read-only views.
    catalog::CatalogNode* n = node(current());
    if (!n || !book_.book) return false;
    const int kind = n->record().contentKind();
    // Only rich text, Html and Mht entries are taken back, and only while the web view is on top.
    if (kind != view::kind::RichText && kind != view::kind::Html && kind != view::kind::Mht)
        return false;
    if (pageStack_->currentWidget() != page_->webView()) return false;
    const fs::path working = dispatcher_->displayedFile();
    if (working.empty()) return false;
    if (!savePageToWorkingFile()) return false;
    // What the edited page now refers to inside its folder joins its resource folder; a
    // failure leaves the page as written.
    import::localise::LocaliseOptions localise;
    localise.scratchRoots = {book_.folders.tempData};
    localise.backgroundPicture = book_.display.backgroundPicture;
    import::localise::savehtml(working, working, localise);
    std::string why;
    const auto dataFile = store::dataFilePath(book_.folders.working, n->record(), &why);
    if (!dataFile) return false;
    fs::path resources = working;
    // The resource folder replaces the extension: "x.htm" gives "x.files".
    resources.replace_extension(".files");
    store::SaveContext ctx{*dataFile, book_.book->keys, 0};
    store::ChangeFlags flags{tracker_.modified(), book_.book->catalogChanged,
                             book_.book->notUploaded};
    // The page is always saved as Html, whatever the record's kind was.
    const store::SaveOutcome out = store::saveMainFile(n->record(), currentEntry_, flags, working,
                                                       resources, view::kind::Html, ctx);
    if (!out.ok()) {
        // The posted message is the store's fixed save error; the outcome's own status is shown
        // only when no poster is set.
        if (postMessage_)
            postMessage_(store::kSaveErrorMessage);
        else
            asker_->inform(content_texts::saveFailed(QString::fromStdString(out.status.message())));
        return false;
    }
    book_.book->markChanged();
    book_.book->tree.recordChanged(n);
    tracker_.clear();
    return true;
}

// --- ChangeSubject --------------------------------------------------------------------------

bool ContentArea::hasCurrentEntry() const {
    return node(current()) != nullptr;
}

std::string ContentArea::currentEntryName() const {
    const catalog::CatalogNode* n = node(current());
    return n ? n->name() : std::string();
}

int ContentArea::currentKind() const {
    const catalog::CatalogNode* n = node(current());
    return n ? n->record().contentKind() : 0;
}

// True only when all five hold: the page host is on top, the web view is on top, design mode is
// on, the editor is writable and the displayed file exists.
bool ContentArea::designPageShown() const {
    std::error_code ec;
    return outer_->currentWidget() == pageHost_ &&
           pageStack_->currentWidget() == page_->webView() && page_->designMode() &&
           !text_->isReadOnly() && fs::is_regular_file(dispatcher_->displayedFile(), ec);
}

std::optional<std::uintmax_t> ContentArea::workingFileLength() const {
    std::error_code ec;
    // A missing file gives no length, which never equals a real length, so the tracker treats it
    // as changed.
    const auto size = fs::file_size(dispatcher_->displayedFile(), ec);
    if (ec) return std::nullopt;
    return size;
}

bool ContentArea::savePageToWorkingFile() {
    const fs::path working = dispatcher_->displayedFile();
    return !working.empty() && page_->savePageTo(working);
}

void ContentArea::dropWorkingFile() {
    // Removes the displayed file, so the next display unpacks the entry again.
    fileutil::removeQuietly(dispatcher_->displayedFile());
}

// --- DisplayHost ----------------------------------------------------------------------------

void ContentArea::messageBox(const std::string& gbkText) {
    asker_->inform(fromGbk(gbkText));
}

void ContentArea::setPictureButtonsVisible(bool visible) {
    for (auto* b : picButtons_)
        b->setVisible(visible);
}

void ContentArea::setFontZoomButtonsVisible(bool visible) {
    fontBigger_->setVisible(visible);
    fontSmaller_->setVisible(visible);
}

void ContentArea::enableCatalog() {
    // `enableclick` ran: a display is complete.
    ++displays_;
    emit displayFinished();
}

void ContentArea::setConfirmEditEnabled(bool enabled) {
    confirm_->setEnabled(enabled);
}

void ContentArea::confirmProgramRun(const fs::path& program) {
    // Asked once the display has returned, so no question runs inside the dispatcher.
    const QString name = QString::fromStdString(program.filename().string());
    // Deferred with a zero-delay timer until the dispatcher has returned. The pending launch runs
    // only on Yes.
    QTimer::singleShot(0, this, [this, name] {
        guarded(0, "run", [&] {
            if (asker_->ask(content_texts::askRunBookProgram(name), false) == Answer::Yes)
                dispatcher_->runPendingLaunch();
        });
    });
}

void ContentArea::closeMainWindow() {
    emit closeRequested();
}

void ContentArea::redisplaySelected() {
    // Deferred the same way; current() is read again when the timer fires.
    if (current() >= 0) QTimer::singleShot(0, this, [this] { displayEntry(current()); });
}

void ContentArea::clearClipboard() {
    QApplication::clipboard()->clear();
}

void ContentArea::stateLoaded(int browserState, const std::string& address) {
    emit browserStateLoaded(browserState, QString::fromStdString(address));
}

void ContentArea::addPageWidget(QWidget* w) {
    pageStack_->addWidget(w);
}

void ContentArea::showPageWidget(QWidget* w) {
    raiseInPage(w);
}

void ContentArea::showTextView() {
    text_->show();
    raiseOuter(text_);
}

void ContentArea::showPageView() {
    raiseOuter(pageHost_);
}

} // namespace qk::ui
