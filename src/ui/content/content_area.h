#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "catalog/catalog_book.h"
#include "catalog/properties/read_check.h"
#include "catalog/properties/session_rights.h"
#include "store/entry_save.h"
#include "ui/change/asker.h"
#include "ui/change/entry_change_tracker.h"
#include "ui/content/entry_bar_settings.h"
#include "ui/session/book_session.h"
#include "view/display_dispatcher.h"
#include "view/entry_content_loader.h"
#include "view/links/link_history.h"
#include "view/links/link_resolver.h"
#include "view/picture_sizing.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace qk::ui {

class DesktopLauncher;
class MessagePanelWidget;
class OfficeConverter;
class OutsideViewers;
class PictureViewWidget;
class RichTextView;
class WebPageView;

// What the content area needs of the open book. The catalog book is the main window's and
// outlives the content area's use of it (closeBook() before it goes).
struct ContentBook {
    catalog::CatalogBook* book = nullptr;
    view::ContentFolders folders;      // working folder, temp data folder, book id, keys
    std::filesystem::path programTemp; // the run's private temp folder
    catalog::SessionRights rights;     // full rights for a local author
    bool browseOnly = false;
    bool saveWithoutAsking = false; // the book setting: save a modified entry silently
    bool saveAsPlainText = false;   // the book setting: text entries are stored as plain text
    int homeEntry = 0;              // the entry the "首页" links go to
    view::DisplayOptions display;   // folders in it are filled by openBook()
};

// The right-hand side of the main window: the title line with the breadcrumb and the display
// tools, the text view (`Panel19`), and `Panel5` holding the page view, the picture view, the
// PDF view and the message panel. Binds the core's display dispatcher to these views and
// keeps the change tracking of the current entry.
//
// The area follows the book session's current entry and is its gate: the reading check of the
// new entry and the question about the edits of the one being left. Its own moves (previous,
// next, breadcrumb, links) go through the session, which the catalog follows. Without a session
// of the window's, the area keeps one of its own.
class ContentArea : public QWidget,
                    private view::DisplayHost,
                    private ChangeSubject,
                    private EntryObserver,
                    private EntryGate {
    Q_OBJECT
public:
    explicit ContentArea(QWidget* parent = nullptr, BookSession* session = nullptr);
    ~ContentArea() override;

    BookSession* session() const { return session_; }

    void openBook(ContentBook book);
    // Leaves the book: nothing shown, temporary content removed, flags reset.
    void closeBook();
    // The book was repacked with other keys (publishing with the account's keys).
    void setBookKeys(const pack::Keys& keys);
    // Empty state (no entry shown).
    void clear();
    bool isEmpty() const;

    using SwitchResult = BookSession::SelectResult;
    // `TreeChange`: reading check, flush, the save question, then the display; the session
    // and the catalog follow.
    SwitchResult treeChange(int index);
    // `navidata` for an entry without asking (after imports, "确认已安装", links); the session
    // and the catalog follow.
    bool showEntry(int index);
    // `contentchange`: takes back design-mode page edits.
    void flush();
    bool isModified() const { return tracker_.modified(); }
    // `saveotherfile` mode 0 for the shown entry: `file` (with its resource folder, when one
    // is given) becomes its content of `kind`; then the entry is shown again. False, after a
    // message, on failure.
    bool storeFileAsContent(const std::filesystem::path& file, std::uint8_t kind,
                            const std::filesystem::path& resourceFolder = {});
    // `ColorButton3Click` ("确认修改").
    bool confirmEdit();
    // The page editing's part of "确认修改" (source view, rich text shown as a page, hosted
    // documents): a value when it handled the confirm, nothing to let the area store the page.
    void setConfirmHandler(std::function<std::optional<bool>()> f) {
        confirmHandler_ = std::move(f);
    }
    // `savedata` from the text view (or the page saver when the page view is active).
    bool savedata() override;
    // Closing the main window: flush and the Yes/No/Cancel question.
    void askSaveAtClose();
    // `SpeedButton46Click` / `SpeedButton47Click`.
    void previousEntry();
    void nextEntry();
    // `B1Click` "后退(&B)" / `QJClick` "前进(&F)": the entries reached through links; false
    // when there is none to go to.
    bool historyBack();
    bool historyForward();
    // Carries out what `gosuplink` decided for a page or text link: showing an entry (a visit
    // for back and forward), back, forward, the no-right message, the comments page (as a
    // signal). False for the actions that are the caller's (annotations, the caret).
    bool followLinkAction(const view::LinkAction& action);
    const view::LinkHistory& history() const { return history_; }
    // What `gosuplink` needs of the shown entry and the reader, for links in every view.
    view::LinkState linkState() const;
    // A picture button ("放大图片" ...): the picture view zooms, a page resizes its picture.
    void pictureButton(view::PictureButton button);
    // Which programs open which documents (`getexeexists` for every viewer); LibreOffice
    // stands for the Office viewers.
    void detectViewers();

    int currentIndex() const { return session_ ? session_->current() : -1; }
    void setAsker(Asker* asker); // nullptr: the message boxes
    Asker& asker() const { return *asker_; }
    void setErrorReporter(std::function<void(int, const std::string&)> f) {
        reportError_ = std::move(f);
    }
    void setDeferredMessagePoster(std::function<void(int)> f) { postMessage_ = std::move(f); }
    void setMessageText(std::function<std::string(int)> f) { messageText_ = std::move(f); }
    // The entry password step of the reading check (it may ask the reader).
    void setPasswordCheck(catalog::PasswordCheck f) { passwordCheck_ = std::move(f); }
    // The current-entry bar's settings; openBook() reads them from the book folder.
    void setEntryBarSettings(EntryBarSettings s);
    const EntryBarSettings& entryBar() const { return entryBar_; }

    // Views and state for the main window and tests.
    RichTextView* textView() const { return text_; }
    WebPageView* pageView() const { return page_.get(); }
    PictureViewWidget* pictureView() const { return picture_; }
    MessagePanelWidget* messagePanel() const { return message_; }
    QWidget* activeView() const;       // Panel19, Panel5 or the blank view
    QWidget* activePageWidget() const; // WebBrowser1, Panelpic, Panel29 or Panel7
    view::DisplayDispatcher& dispatcher() { return *dispatcher_; }
    const view::EntryContentLoader& loader() const { return loader_; }
    QLabel* breadcrumb(int n) const { return crumbs_[static_cast<std::size_t>(n - 1)]; } // bt1..bt5
    QToolButton* pictureButtonWidget(view::PictureButton b) const;
    QToolButton* confirmEditButton() const { return confirm_; }
    const ContentBook& book() const { return book_; }
    // `Panel5` and its stack: the page tool bar goes above the views, the source view joins
    // them.
    QWidget* pageHost() const { return pageHost_; }
    void addPageWidget(QWidget* w);
    void showPageWidget(QWidget* w);
    // The text view (`Panel19`) or the page view (`Panel5`) in front.
    void showTextView();
    void showPageView();
    // Displays finished since the area was made (a display ends when `enableclick` runs).
    int displaysFinished() const { return displays_; }

signals:
    void catalogReadOnlyChanged(bool readOnly);
    // Another view came to the front (text, page views, blank).
    void activeViewChanged();
    void displayFinished();
    void closeRequested();
    // Addresses the page view caught that are not entry links (files, annotations, books).
    void linkRequested(const std::string& gbkHref);
    // A "pkebook" link: the book's comments page.
    void commentsRequested();
    // A load report of a browser state that belongs to other work (13, 15, 50-53).
    void browserStateLoaded(int browserState, const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void raiseOuter(QWidget* w);
    void raiseInPage(QWidget* w);
    void onLoadReported(const QString& address);
    void runPostLoad();
    void onLink(const std::string& gbkHref);
    void highlightPending();
    void updateBreadcrumb(int index);
    void showUnreadable(const std::string& why);
    void afterDisplay(int index);
    catalog::CatalogNode* node(int index) const;
    int current() const { return currentIndex(); }
    // The display of `index` without moving the session (the old `navidata` body).
    bool displayEntry(int index);
    // Moves to `index` on the area's own initiative: true when it is shown.
    bool moveTo(int index);
    template <class F> void guarded(int step, const char* text, F&& f);

    // EntryObserver: the catalog or the program moved the session.
    void currentEntryChanged(int previous, int current) override;
    // EntryGate
    bool mayRead(int index) override;
    bool mayLeave(int current) override;

    // view::DisplayHost
    void messageBox(const std::string& gbkText) override;
    void setPictureButtonsVisible(bool visible) override;
    void setFontZoomButtonsVisible(bool visible) override;
    void enableCatalog() override;
    void setConfirmEditEnabled(bool enabled) override;
    void confirmProgramRun(const std::filesystem::path& program) override;
    void closeMainWindow() override;
    void redisplaySelected() override;
    void clearClipboard() override;
    // Load reports of other work (Word conversions, outside edits) go out as a signal.
    void stateLoaded(int browserState, const std::string& address) override;

    // ChangeSubject
    bool hasCurrentEntry() const override;
    std::string currentEntryName() const override;
    int currentKind() const override;
    bool designPageShown() const override;
    std::optional<std::uintmax_t> workingFileLength() const override;
    bool savePageToWorkingFile() override;
    void dropWorkingFile() override;
    bool takeBackWorkingFile() override;

    ContentBook book_;
    const catalog::CatalogTree* tree_ = nullptr;
    store::CurrentEntry currentEntry_;
    view::EntryContentLoader loader_;
    std::unique_ptr<BoxAsker> boxAsker_;
    Asker* asker_ = nullptr;
    EntryChangeTracker tracker_;
    std::function<void(int, const std::string&)> reportError_;
    std::function<void(int)> postMessage_;
    std::function<std::string(int)> messageText_;
    catalog::PasswordCheck passwordCheck_;

    QWidget* titleBar_ = nullptr; // Panel13
    EntryBarSettings entryBar_;
    std::array<QLabel*, 5> crumbs_{};
    std::array<QLabel*, 4> arrows_{};
    std::array<QToolButton*, 5> picButtons_{};
    QToolButton* fontBigger_ = nullptr;
    QToolButton* fontSmaller_ = nullptr;
    QToolButton* confirm_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QStackedWidget* outer_ = nullptr;
    QWidget* blank_ = nullptr;
    RichTextView* text_ = nullptr;
    QWidget* pageHost_ = nullptr; // Panel5
    QStackedWidget* pageStack_ = nullptr;
    QWidget* picPanel_ = nullptr; // Panelpic
    PictureViewWidget* picture_ = nullptr;
    MessagePanelWidget* message_ = nullptr;
    std::unique_ptr<WebPageView> page_;
    std::unique_ptr<DesktopLauncher> launcher_;
    std::unique_ptr<OutsideViewers> viewers_;
    std::unique_ptr<OfficeConverter> converter_;
    std::unique_ptr<view::DisplayDispatcher> dispatcher_;
    std::function<std::optional<bool>()> confirmHandler_;
    view::LinkHistory history_;    // entries reached through links (`fbpo`)
    std::string pendingHighlight_; // a link's keyword (GBK), marked once the entry is shown
    QTimer postLoad_;              // Timer9
    std::unique_ptr<BookSession> ownSession_;
    QPointer<BookSession> session_;
    int displays_ = 0;
    bool showing_ = false;
};

} // namespace qk::ui
