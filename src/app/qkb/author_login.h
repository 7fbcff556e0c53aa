#pragma once

#include <memory>
#include <string>

#include "online/login.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "shell/folders.h"

// The author's login the online commands share: the password from standard input, the account
// service's answer, the server settings and keys of the account in force, and the logout when
// the command ends.
namespace qkb {

class AuthorLogin {
public:
    AuthorLogin();
    ~AuthorLogin(); // logs out
    AuthorLogin(const AuthorLogin&) = delete;
    AuthorLogin& operator=(const AuthorLogin&) = delete;

    // Reads the password from standard input and logs in; prints why not and answers false.
    bool logIn(const char* cmd, const std::string& user, std::string account);

    qk::FolderSet folders;
    qk::online::ServerState state;
    std::string password; // GBK
    std::unique_ptr<qk::online::HttpClient> http;
    std::unique_ptr<qk::online::FtpConnection> ftp;

private:
    std::string logoutAddress_;
};

} // namespace qkb
