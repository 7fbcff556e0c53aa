#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

#include "catalog/properties/session_rights.h"
#include "online/server_state.h"
#include "packing/pack_keys.h"
#include "ui/main/window_parts.h"

class QAction;
class QUrl;

namespace qk::ui {

class LoginAsker;
class LoginWindow;
class PasswordStore;
class ServerPanel;
struct OnlineSession;

// The author's session in the window: the login window at start, the session and rights in
// force with their status panels, the server settings menu and panel (`N38`), the help book
// and the logout at the program's end.
class SessionController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> bringToFront; // the main window shown and raised
        std::function<void()> requestClose; // the program's end
        std::function<bool(const std::filesystem::path&)> openBook;      // the author's book folder
        std::function<void(const std::filesystem::path&)> newBookFolder; // where "新建" starts
        std::function<void(const QString&)> setDropCaption; // the drop window's caption
        // The book folder of the server now in force, whose catalog comes from that server
        // (another FTP path confirmed, or a configuration imported).
        std::function<void(const std::filesystem::path&, const online::ServerState&)>
            reloadFromServer;
    };

    SessionController(WindowParts parts, Hooks hooks);
    ~SessionController() override;

    void setLoginAtStart(bool login) { loginAtStart_ = login; }
    bool loginAtStart() const { return loginAtStart_; }
    // The login window is up and nobody has logged in yet: the main window stays hidden.
    bool loginPending() const;
    // Start-up: the login window (author mode with a login at start only).
    void showLoginWindow();
    LoginWindow* loginWindow() const { return login_; }
    ServerPanel* serverPanel() const { return serverPanel_.get(); }
    OnlineSession* onlineSession() const { return session_.get(); }
    // A session comes into force (the login window's, or one handed over).
    void adoptSession(std::shared_ptr<OnlineSession> session);
    // The keys a new book of the author is packed with: the account's, the defaults without.
    pack::Keys bookKeys() const;
    // The rights as the catalog and the content area take them; full rights without a login.
    catalog::SessionRights rightsInForce() const;
    // `N38Click` ("服务器设置"); `required`: no configuration in force, the work area waits.
    void showServerPanel(bool required = false);
    // The logout at the program's end: once, bounded by a short time-out.
    void logoutAtEnd();
    // Opens addresses in the system browser (the help book); tests put a recorder here.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

signals:
    void loggedIn(); // a login came into force and the main window is shown

private:
    void show1form(); // the login window's session into force, the main window shown
    void initServerMenu();
    // The FTP path changed or a configuration was imported: the book of the new server.
    void serverChanged();
    // Step 14 fetched the adopted book's settings records.
    void takeFetchedSettings(const QString& bookStart, const QString& bookSettings);
    void endProgramFromLogin();
    void openHelpBook(); // the login window's "帮助"
    void openAuthorBook();
    std::shared_ptr<LoginAsker> frontAsker();

    WindowParts parts_;
    Hooks hooks_;
    bool loginAtStart_ = false;
    std::shared_ptr<LoginAsker> loginAsker_;
    std::shared_ptr<PasswordStore> passwords_;
    QPointer<LoginWindow> login_;
    std::shared_ptr<OnlineSession> session_;
    std::shared_ptr<ServerPanel> serverPanel_; // goes before the session it points into
    QAction* serverSettingsAction_ = nullptr;  // N38
    std::function<void(const QUrl&)> openUrl_;
    // Settings records of an adopted book, until its folder is known.
    std::filesystem::path fetchedStart_, fetchedSettings_;
};

} // namespace qk::ui
