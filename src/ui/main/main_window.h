#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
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
#include "ui/bookexe/exe_area.h"
#include "ui/bookexe/program_update_controller.h"
#include "ui/catalog/book_area.h"
#include "ui/export/export_area.h"
#include "ui/export/print_area.h"
#include "ui/import/import_area.h"
#include "ui/links/page_area.h"
#include "ui/login/login_window.h"
#include "ui/login/session_controller.h"
#include "ui/main/main_state.h"
#include "ui/reader/reader_controller.h"
#include "ui/search/search_area.h"
#include "ui/session/book_session.h"
#include "ui/text/text_tools_area.h"
#include "ui/upload/publish_controller.h"

class QLabel;
class QMenu;
class QMenuBar;
class QShortcut;
class QSessionManager;
class QSplitter;
class QToolBar;
class QUrl;

namespace qk::online {}

namespace qk::ui {

class CatalogAutosave;
class CatalogPane;
class ContentArea;
class DropWindow;
class ImportPanel;
class ImportProgressPanel;
class Notices;
class PageCommands;
class PropertyPanelWidget;
class ReaderSession;
class ServerPanel;
class StatusPanels;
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

    // The program is made to end (a signal, the session's end): the shown entry and the
    // catalog are saved without questions.
    void saveBeforeEnd();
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
    catalog::CatalogBook* book() const { return session_->isLocal() ? session_->book() : nullptr; }
    BookArea* bookArea() const { return bookArea_; }
    bool openBookFolder(const std::filesystem::path& f) { return bookArea_->openBookFolder(f); }
    bool saveCatalog() { return bookArea_->saveCatalog(); }
    PropertyPanelWidget* propertyPanel() const { return bookArea_->propertyPanel(); }
    QToolBar* textToolBar() const { return textArea_->toolBar(); }
    QMenu* textContextMenu() const { return textArea_->contextMenu(); }
    ImportPanel* importPanel() const { return importArea_->panel(); }
    ImportProgressPanel* importProgressPanel() const { return importArea_->progressPanel(); }
    PageCommands* pageCommands() const { return pageArea_->commands(); }
    SearchArea* searchArea() const { return searchArea_; }

    void setLoginAtStart(bool login) { sessionArea_->setLoginAtStart(login); }
    bool loginPending() const { return sessionArea_->loginPending(); }
    LoginWindow* loginWindow() const { return sessionArea_->loginWindow(); }
    ServerPanel* serverPanel() const { return sessionArea_->serverPanel(); }
    OnlineSession* onlineSession() const { return sessionArea_->onlineSession(); }
    catalog::SessionRights rightsInForce() const { return sessionArea_->rightsInForce(); }
    void logoutAtEnd() { sessionArea_->logoutAtEnd(); }
    void setUrlOpener(std::function<void(const QUrl&)> f) { sessionArea_->setUrlOpener(f); }

    ReaderSession* readerSession() const { return readerArea_->readerSession(); }
    LoginWindow* readerLoginWindow() const { return readerArea_->loginWindow(); }

    void setPublishServer(online::ServerState state, std::unique_ptr<online::FtpConnection> ftp) {
        publishArea_->setPublishServer(std::move(state), std::move(ftp));
    }
    bool publishing() const { return publishArea_->publishing(); }
    UploadPanelWidget* uploadPanel() const { return publishArea_->uploadPanel(); }
    const online::PublishReport& lastPublishReport() const { return publishArea_->lastReport(); }

    ExportArea* exportArea() const { return exportArea_; }
    PrintArea* printArea() const { return printArea_; }
    ExeArea* exeArea() const { return exeArea_; }
    ProgramUpdateController* programArea() const { return programArea_; }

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
    void initMenus();            // menus and, in reader mode, the book's window picture
    void flushEditorIntoEntry(); // FormClose 1
    void askSaveModifiedEntry(); // FormClose 2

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
    std::map<QString, QPointer<QMenu>> menus_; // by object name

    // The areas; children of the window.
    BookArea* bookArea_ = nullptr;
    TextToolsArea* textArea_ = nullptr;
    ImportArea* importArea_ = nullptr;
    PageArea* pageArea_ = nullptr;
    SessionController* sessionArea_ = nullptr;
    ReaderController* readerArea_ = nullptr;
    PublishController* publishArea_ = nullptr;
    CatalogAutosave* autosave_ = nullptr;
    ExportArea* exportArea_ = nullptr;
    PrintArea* printArea_ = nullptr;
    ExeArea* exeArea_ = nullptr;
    ProgramUpdateController* programArea_ = nullptr;
    SearchArea* searchArea_ = nullptr;
};

} // namespace qk::ui
