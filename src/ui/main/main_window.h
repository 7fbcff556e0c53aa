#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

#include "appearance/captions.h"
#include "appearance/message_table.h"
#include "catalog/catalog_book.h"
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

class QLabel;
class QMenu;
class QMenuBar;
class QShortcut;
class QSessionManager;
class QSplitter;
class QToolBar;
class QUrl;

namespace qk::online {
struct LoginResult;
}

namespace qk::ui {

class BookArea;
class BookSession;
class CatalogPane;
class ContentArea;
class DropWindow;
class ImportArea;
class ImportPanel;
class ImportProgressPanel;
class Notices;
class PageArea;
class PageCommands;
class PropertyPanelWidget;
class PublishController;
class ReaderController;
class ReaderSession;
class ServerPanel;
class SessionController;
class StatusPanels;
class TextFormatTools;
class TextToolsArea;
class UploadPanelWidget;
struct OnlineSession;

// The main window (TForm1). It builds the window, owns the book session and the run's state,
// folders, message table and captions, runs the start-up steps and the close protocol, and
// assembles the areas: the catalog pane and content area, the local book, the text tools,
// import, the page commands, the author's session, reader mode and publishing. Closing it only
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
    BookSession* session() const { return session_; }
    CatalogPane* catalogPane() const { return catalog_; }
    ContentArea* contentArea() const { return content_; }
    QLabel* versionPanel() const { return versionPanel_; }
    bool hotKeyRegistered() const { return hotKey_ != nullptr; }

    // The menu bar's menu with this object name, made with the title when it is not there yet.
    // Every area adds its items through it, so the order of wiring does not matter.
    QMenu* menuNamed(const QString& objectName, const QString& title);

    // Runs the close without the window being shown (the failed-start path and tests).
    void requestClose() { close(); }

    // --- The areas, as the tests reach them ----------------------------------------------
    // The author's local book (nullptr in reader mode or without a book).
    catalog::CatalogBook* book() const;
    bool openBookFolder(const std::filesystem::path& folder);
    bool saveCatalog();
    PropertyPanelWidget* propertyPanel() const;
    TextFormatTools* textTools() const;
    QToolBar* textToolBar() const;
    QMenu* textContextMenu() const;
    void updateTextTools();
    bool convertTextToPage(int index);
    void convertAllTextToPages();
    ImportPanel* importPanel() const;
    ImportProgressPanel* importProgressPanel() const;
    void showImportPanel();
    PageCommands* pageCommands() const;

    void setLoginAtStart(bool login);
    bool loginAtStart() const;
    bool loginPending() const;
    LoginWindow* loginWindow() const;
    ServerPanel* serverPanel() const;
    OnlineSession* onlineSession() const;
    void adoptSession(std::shared_ptr<OnlineSession> session);
    catalog::SessionRights rightsInForce() const;
    void N38Click(bool required = false);
    void logoutAtEnd();
    void setUrlOpener(std::function<void(const QUrl&)> opener);

    ReaderSession* readerSession() const;
    LoginWindow::Options readerLoginOptions() const;
    bool takeReaderLogin(const online::LoginResult& login);
    LoginWindow* readerLoginWindow() const;
    void N48Click();

    void setPublishServer(online::ServerState state, std::unique_ptr<online::FtpConnection> ftp);
    bool publishServerSet() const;
    bool upalldataClick();
    bool publishing() const;
    UploadPanelWidget* uploadPanel() const;
    const online::PublishReport& lastPublishReport() const;

signals:
    void loggedIn(); // the main window took a login and is shown
    void readerCatalogShown();
    void publishFinished();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void showEvent(QShowEvent* event) override;   // FormShow

private:
    void buildWindow();
    void buildAreas();
    void Forminia();
    void registerHotKey();
    void applyBookFonts();
    void answerShutdownQuery(QSessionManager& manager);
    void reportStepFailure(int step, const std::string& text);

    // Hooks of work that comes with later parts of the program. Each does nothing yet.
    bool openAttachedBook();     // a book program with an attached book: true to stop
    void hookActivationEvents(); // external viewers follow the application's activation
    void detectViewers();        // which outside programs open which document types
    void showStartSplash();      // the book's start splash
    void loadTitlePicture();     // the window-title picture of the program
    void loadToolButtonPictures(const std::filesystem::path& folder);
    void initMenus();            // menus and, in reader mode, the book's window picture
    void flushEditorIntoEntry(); // FormClose 1
    void askSaveModifiedEntry(); // FormClose 2
    bool closeOpenDocument();    // FormClose 4: true closes only the document
    void releaseRunResources();  // deleteallfile 2-4: lists, export folder, viewers

    QPointer<DropWindow> drop_;
    MainState state_;
    FolderSet folders_;
    appearance::MessageTable messages_;
    appearance::Captions captions_;
    DisplaySettings display_;
    StartSettings start_;
    std::unique_ptr<Notices> notices_;

    BookSession* session_ = nullptr; // a child of the window
    QSplitter* splitter_ = nullptr;
    CatalogPane* catalog_ = nullptr;
    ContentArea* content_ = nullptr;
    StatusPanels* status_ = nullptr;
    QLabel* versionPanel_ = nullptr;
    QShortcut* hotKey_ = nullptr;

    // The areas; children of the window.
    BookArea* bookArea_ = nullptr;
    TextToolsArea* textArea_ = nullptr;
    ImportArea* importArea_ = nullptr;
    PageArea* pageArea_ = nullptr;
    SessionController* sessionArea_ = nullptr;
    ReaderController* readerArea_ = nullptr;
    PublishController* publishArea_ = nullptr;
};

} // namespace qk::ui
