#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "online/param_page.h"
#include "online/server_config.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "shell/status.h"

// The confirming procedure of the server panel ("确定") without the panel:
// checks the typed configuration, creates the book folder's folders by FTP, sends a test page
// up by FTP and fetches it back by HTTP, adopts the book the folder holds or makes a new book
// id, and puts the configuration in force.
namespace qk::online {

// What lies outside the online core is reached through this observer (the main window's façade
// implements it; qkb prints the steps).
class ConfirmObserver {
public:
    virtual ~ConfirmObserver() = default;
    // Each step as it starts: its number (12..44) and a short English description.
    virtual void step(int number, std::string_view what) {
        (void)number;
        (void)what;
    }
    // Step 14: the book start settings and the book settings of the adopted book were fetched
    // into these files (a missing file was not on the server); apply them in author mode.
    virtual void applyBookSettings(const std::filesystem::path& bookStart,
                                   const std::filesystem::path& bookSettings) {
        (void)bookStart;
        (void)bookSettings;
    }
    // Step 15: prepare the book's local folders for the book id in force.
    virtual void prepareLocalFolders() {}
    // Step 16: the FTP path changed: drop the cached catalog, set the working folder's catalog
    // aside, clear the catalog and load it from the new server.
    virtual void serverChanged() {}
};

inline constexpr const char* kConfirmedMessage =
    "配置成功，请进行 导出 对配置进行备份，在需要使用时进行导入!";

struct ConfirmInput {
    ServerForm form;
    BookParams book; // the book's values for the test page (webname and datapath are set here)
    int connectTimeoutMs = 8000;
    int reconnectTimeoutMs = 5000;
};

struct ConfirmResult {
    enum class Outcome {
        confirmed,       // configuration stored and in force
        closedUnchanged, // the test page came back with 10 bytes or fewer: panel closes
        failed,          // message shown, panel stays open
    };
    Outcome outcome = Outcome::failed;
    Status status;       // failed: the message to show (UTF-8)
    std::string message; // the message box text: the failure, or the success message
    int step = 0;        // the step number reached
    bool focusWebAddress = false;
    ServerForm shown; // the panel's boxes after the clean-up
    bool ftpPathChanged = false;
    bool adoptedBookId = false; // the book id came from the server's parameter page
    bool newBookId = false;     // a new book id was made
    std::string testAddress;    // the address the test page was fetched from
};

// `testFtp` is the panel's test connection, `work` the working connection
// (reconnected with the new settings on success). The state's record may hold the typed values
// after a failure from step 7 on, but nothing is written to the configuration file and the
// paths in force stay as they were, unless no web host was in force yet.
ConfirmResult confirmServer(const ConfirmInput& input, ServerState& state, FtpConnection& testFtp,
                            FtpConnection& work, HttpClient& http,
                            const std::filesystem::path& configFile,
                            ConfirmObserver* observer = nullptr);

} // namespace qk::online
