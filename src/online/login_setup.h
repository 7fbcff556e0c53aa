#pragma once

#include <string>
#include <string_view>

#include "online/login.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "shell/status.h"

// What a successful login puts in force besides the rights: the keys, the server settings (the
// author's configuration file, the account service's settings, or the book's parameter page for
// a reader), the paths in force and, for authors, a checked FTP connection.
namespace qk::online {

struct LoginSetupResult {
    Status status;                 // a refusal that ends the login (reader: no parameter page)
    bool needServerConfig = false; // author with useset "1" and no configuration in force
    bool showServerMenu = false;   // "服务器设置" is shown when useset is "1"
    bool askReconfigure = false;   // the FTP check failed: ask "是否重新配置服务器？"
    std::string notice;            // a message to show before going on (UTF-8)
    std::string downmlpath;        // author: from the book's parameter page, when it answered
    std::string dataVersion;       // author: "version" of the parameter page
    bool bookIdMade = false;       // a new book id was given to the configuration and saved
};

inline constexpr const char* kQuestionReconfigure = "是否重新配置服务器？";

// Steps 13-18 of the login. The state's userId, settingsFolder and (reader) bookId are set by the
// caller; `bookAddress` is the online book address in reader mode. Author mode with useset "1"
// reads the configuration file "web" + user id from the settings folder.
LoginSetupResult setupAfterLogin(const LoginResult& login, LoginMode mode,
                                 std::string_view bookAddress, ServerState& state,
                                 FtpConnection& work, HttpClient& http);

} // namespace qk::online
