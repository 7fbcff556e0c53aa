#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

#include "appearance/captions.h"
#include "appearance/message_table.h"
#include "catalog/catalog_file.h"
#include "catalog/properties/session_rights.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "online/upload/publisher.h"
#include "shell/command_line.h"
#include "shell/display_settings.h"
#include "shell/folders.h"
#include "shell/start_settings.h"
#include "ui/app/startup_steps.h"
#include "ui/login/login_window.h"
#include "ui/main/main_state.h"

namespace qk::import {
struct ImportOutcome;
}

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QToolBar;
class QShortcut;
class QSessionManager;
class QSplitter;
class QUrl;

namespace qk::ui {

class CatalogPane;
class ContentArea;
class DropWindow;
class ImportPanel;
class ImportProgressPanel;
class LoginAsker;
class LoginWindow;
class PasswordStore;
class ServerPanel;
struct OnlineSession;
class Notices;
class PropertyPanelWidget;
class TextFormatTools;
class TextLinkController;
class ReaderSession;
class StartingSplash;
class UploadPanelWidget;

// The main window (TForm1): a thin facade that assembles the area objects (catalog pane,
// content area) and holds the run's state, folders, message table and captions. Closing it only
// asks the drop window to end the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct StartOptions {
        std::filesystem::path programFile;
        CommandLine commandLine;
    };

    explicit MainWindow(DropWindow* dropWindow, QWidget* parent = nullptr);
    ~MainWindow() override;

    // `FormCreate`: works out the folders, fills the texts, enters the empty state and runs the
    // start-up steps. Anything but Ready means the program is to end.
    StartupResult formCreate(const StartOptions& options);

    // The empty state: no book, nothing shown, flags reset.
    void fileini();
    // Prepares the start record of a new book (a new GUID and notes file name).
    void filestartini();
    // Applies the language file when it exists; true when it was loaded.
    bool loadlang(const std::filesystem::path& file);

    // Steps of the program's end, called by the drop window's close.
    void linkclosewz();
    void deleteallfile();
    void unregisterHotKeys();

    // Shows the window and brings it to the front (a second start handed over).
    void bringToFront();
    // A second start handed over its command line.
    void takeForwardedCommandLine(const CommandLine& commandLine);

    MainState& state() { return state_; }
    const MainState& state() const { return state_; }
    const FolderSet& folders() const { return folders_; }
    const appearance::MessageTable& messages() const { return messages_; }
    const appearance::Captions& captions() const { return captions_; }
    const DisplaySettings& displaySettings() const { return display_; }
    const StartSettings& startSettings() const { return start_; }
    Notices& notices() { return *notices_; }
    CatalogPane* catalogPane() const { return catalog_; }
    ContentArea* contentArea() const { return content_; }
    QLabel* versionPanel() const { return versionPanel_; }
    bool hotKeyRegistered() const { return hotKey_ != nullptr; }

    // Opens a book folder for editing (`iniloadtree`); a failure is reported and false.
    bool openBookFolder(const std::filesystem::path& folder);
    // `savemldata` when the catalog is marked changed; false when saving failed.
    bool saveCatalog();
    catalog::CatalogBook* book() const { return book_.get(); }
    PropertyPanelWidget* propertyPanel() const { return properties_; }

    // The menu bar's menu with this object name, made with the title when it is not there yet.
    // Every area adds its items through it, so the order of wiring does not matter.
    QMenu* menuNamed(const QString& objectName, const QString& title);

    // Runs the close without the window being shown (the failed-start path and tests).
    void requestClose() { close(); }

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void showEvent(QShowEvent* event) override;   // FormShow

private:
    void buildWindow();
    void wireCatalog();      // the catalog pane's commands, menus and property panel
    void chooseBookFolder(); // "打开电子书目录"
    void Forminia();
    void registerHotKey();
    void applyBookFonts();
    void answerShutdownQuery(QSessionManager& manager);
    void reportStepFailure(int step, const std::string& text);

    // Hooks of work that comes with later parts of the program. Each does nothing yet.
    bool openLinkedBook();       // reader mode from a linked book address: true to stop
    bool openAttachedBook();     // a book program with an attached book: true to stop
    void hookActivationEvents(); // external viewers follow the application's activation
    void detectViewers();        // which outside programs open which document types
    void showStartSplash();      // the book's start splash
    void loadTitlePicture();     // the window-title picture of the program
    void loadToolButtonPictures(const std::filesystem::path& folder);
    void showLoginWindow();         // the login window
    void initMenus();               // menus and, in reader mode, the book's window picture
    void flushEditorIntoEntry();    // FormClose 1
    void askSaveModifiedEntry();    // FormClose 2
    bool askUploadPendingChanges(); // FormClose 3: true cancels the close
    bool closeOpenDocument();       // FormClose 4: true closes only the document
    void closeStartingSplash();     // FormShow
    void releaseRunResources();     // deleteallfile 2-4: lists, export folder, viewers

    QPointer<DropWindow> drop_;
    MainState state_;
    FolderSet folders_;
    appearance::MessageTable messages_;
    appearance::Captions captions_;
    DisplaySettings display_;
    StartSettings start_;
    std::unique_ptr<Notices> notices_;

    QSplitter* splitter_ = nullptr;
    CatalogPane* catalog_ = nullptr;
    ContentArea* content_ = nullptr;
    QLabel* versionPanel_ = nullptr;
    QShortcut* hotKey_ = nullptr;
    std::unique_ptr<catalog::CatalogBook> book_;
    catalog::CatalogLocation bookLocation_;
    PropertyPanelWidget* properties_ = nullptr;

    // Each area below keeps its own members here; its code lives in the file named.
    // --- Entry content and properties (main_window_book.cpp) ---
    // What an added entry holds: the file or "mlmodefile" template, nothing, or the editor's.
    void storeNewEntryContent(int index);
    // After "确定" in the property panel: link data, program link and music of the entry.
    void afterPropertiesApplied();
    // "属性(&S)": the panel filled from the current entry with what it keeps outside the record.
    void showPropertyPanel();
    // "设为默认": the book's default display (or selected) icon for new entries.
    void setDefaultIcon(bool selectedIcon, int number);
    void applyAddSettings();
    std::filesystem::path bookFolder_;
    DisplaySettings bookDisplay_; // the open book's "booksoftinis" (default icons)
    // --- Menus: text tools, links, import, reader context menu (main_window_menus.cpp) ---
public:
    // The text commands, `Panel20`, `Panel33`, `Panel36` and `PopupMenu2`.
    TextFormatTools* textTools() const { return textTools_; }
    QToolBar* textToolBar() const { return textToolBar_; }
    ImportPanel* importPanel() const { return importPanel_; }
    ImportProgressPanel* importProgressPanel() const { return importProgress_; }
    QMenu* textContextMenu() const { return textContextMenu_; }
    // Enables the text commands for the view in front and the run's mode.
    void updateTextTools();
    // `N59Click` / `SpeedButton44Click`: the batch import panel in front.
    void showImportPanel();
    // `N131Click`: the shown text entry becomes a page; false when it could not be stored.
    bool convertTextToPage(int index);
    // `N132Click` after its question: every text entry becomes a page.
    void convertAllTextToPages();

private:
    void wireMenus(); // the menus, tool bars and context menus of this area (constructor)
    void wireTextTools();
    void wireImport();
    void wireContextMenus();
    void afterImport(const import::ImportOutcome& outcome);
    TextLinkController* textLinks(); // found, or made once for the text view
    QAction* forwardedLinkAction(const char* name, const char* caption);
    void showTextContextMenu(const QPoint& pos);
    void showCatalogReaderMenu(const QPoint& pos);
    TextFormatTools* textTools_ = nullptr;
    QToolBar* textToolBar_ = nullptr;
    QMenu* textContextMenu_ = nullptr;
    QMenu* catalogReaderMenu_ = nullptr;
    ImportPanel* importPanel_ = nullptr;
    ImportProgressPanel* importProgress_ = nullptr;
    QAction* importAction_ = nullptr;
    QAction* wordWrapAction_ = nullptr;
    QList<QAction*> textEditActions_; // need an editable text view in front
    QList<QAction*> textReadActions_; // the font, for readers too
    QList<QAction*> textZoomActions_; // rich-text entries only
    QPointer<TextLinkController> linkController_;
    // --- Server: login, server settings, logout (main_window_online.cpp) ---
public:
    // Start with the login window (the program's own start); without it the author works on
    // local books with full rights (set before formCreate).
    void setLoginAtStart(bool login) { loginAtStart_ = login; }
    bool loginAtStart() const { return loginAtStart_; }
    // The login window is up and nobody has logged in yet: the main window stays hidden.
    bool loginPending() const;
    LoginWindow* loginWindow() const { return login_; }
    ServerPanel* serverPanel() const { return serverPanel_.get(); }
    // The session in force (nullptr when working locally). Reader mode hands its own login over
    // with adoptSession().
    OnlineSession* onlineSession() const { return session_.get(); }
    void adoptSession(std::shared_ptr<OnlineSession> session);
    // The rights as the catalog and the content area take them; full rights without a login.
    catalog::SessionRights rightsInForce() const;
    // `N38Click` ("服务器设置"); `required`: no configuration in force, the work area waits.
    void N38Click(bool required = false);
    // The logout at the program's end: once, bounded by a short time-out.
    void logoutAtEnd();
    // Opens addresses in the system browser (the help book); tests put a recorder here.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

signals:
    void loggedIn(); // the main window took a login and is shown

private:
    void show1form(); // the login window's session into force, the main window shown
    void initServerMenu();
    void endProgramFromLogin();
    void Button3Click(); // the login window's "帮助"
    bool loginAtStart_ = false;
    std::shared_ptr<LoginAsker> loginAsker_;
    std::shared_ptr<PasswordStore> passwords_;
    QPointer<LoginWindow> login_;
    std::shared_ptr<OnlineSession> session_;
    std::shared_ptr<ServerPanel> serverPanel_; // goes before the session it points into
    QAction* serverSettingsAction_ = nullptr;  // N38
    QLabel* userPanel_ = nullptr;
    QLabel* expiryPanel_ = nullptr;
    QLabel* pointsPanel_ = nullptr;
    std::function<void(const QUrl&)> openUrl_;
    // --- Reader mode and publishing: linked book, upload panel (main_window_reader.cpp) ---
public:
    // Reader mode: the open online book (nullptr when none) and what the login window needs.
    ReaderSession* readerSession() const { return reader_.get(); }
    LoginWindow::Options readerLoginOptions() const;
    // A reader login made by the login window: its rights come into force, the catalog loads
    // and the first entry shows. False when the catalog could not be loaded.
    bool takeReaderLogin(const online::LoginResult& login);
    LoginWindow* readerLoginWindow() const { return readerLogin_; }
    // The author's server for publishing (handed over by the login; tests give their own).
    void setPublishServer(online::ServerState state, std::unique_ptr<online::FtpConnection> ftp);
    bool publishServerSet() const { return publishFtp_ != nullptr; }
    // "保存并上传数据": saves, then publishes off the UI thread under the upload panel. False
    // when it could not start.
    bool upalldataClick();
    bool publishing() const { return publishing_; }
    UploadPanelWidget* uploadPanel() const { return uploadPanel_; }
    const online::PublishReport& lastPublishReport() const { return publishReport_; }
    // "下载更新数据" (reader mode, offline reading allowed): every readable entry ahead of time.
    void N48Click();
    // A close while publishing is refused; otherwise the not-uploaded flag follows the book.
    bool keepOpenForUpload();

signals:
    void readerCatalogShown();
    void publishFinished();

private:
    void wireReader(); // the upload panel and its menu item (constructor)
    bool startReading();
    void showReaderEntry(int index);
    void initReaderMenus();
    void initPublishMenu();
    void finishPublish(online::PublishReport& report);
    void readerStatus(const QString& text);

    // Shared pointers: the types stay incomplete where the window is destroyed.
    QPointer<StartingSplash> splash_;
    std::shared_ptr<ReaderSession> reader_;
    std::unique_ptr<online::FtpConnection> publishFtp_;
    std::unique_ptr<online::ServerState> publishState_;
    UploadPanelWidget* uploadPanel_ = nullptr;
    online::PublishReport publishReport_;
    bool publishing_ = false;
    bool readerWired_ = false;
    // The reader's login window and what it needs (reader mode without a direct login).
    void showReaderLogin();
    QPointer<LoginWindow> readerLogin_;
    std::shared_ptr<LoginAsker> readerAsker_;
    std::shared_ptr<PasswordStore> readerPasswords_;
    std::shared_ptr<OnlineSession> readerSession_;
    // --- Pages and links: page link editor, page capture (main_window_pages.cpp) ---
public:
    class PageCommands* pageCommands() const {
        return pageCommands_;
    }

private:
    void wirePages();
    class PageCommands* pageCommands_ = nullptr;
};

} // namespace qk::ui
