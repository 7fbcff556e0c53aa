#pragma once

#include <memory>
#include <string>

#include "online/login.h"
#include "online/login_setup.h"
#include "online/server_state.h"
#include "online/transport.h"

// What a successful login hands to the main window: the mode, the rights in force, the book id,
// keys and paths in force (in `state`), the working FTP connection and the HTTP client the
// login used (its cookies carry the session), and the logout address for the program's end.
namespace qk::ui {

struct OnlineSession {
    online::LoginMode mode = online::LoginMode::author;
    online::LoginResult login; // rights, reply, account settings
    online::LoginSetupResult setup;
    online::ServerState state;
    std::unique_ptr<online::FtpConnection> work;
    std::unique_ptr<online::HttpClient> http;
    std::string logoutAddress;     // never shown or logged: it carries the password
    std::string bookAddress;       // reader mode: the online book address
    bool needServerConfig = false; // show the server panel with the work area disabled

    const online::Rights& rights() const { return login.rights; }
    // Sends the logout address once (at the program's end); later calls do nothing.
    void logout() {
        if (logoutAddress.empty() || !http) return;
        online::sendLogout(*http, logoutAddress);
        logoutAddress.clear();
    }
};

} // namespace qk::ui
