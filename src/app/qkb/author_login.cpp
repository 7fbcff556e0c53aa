/*
 * Logs the author in for the online commands and logs out again when the object is destroyed. The
 * constructor makes curl HTTP and FTP clients and fills folders through qk::blini from the current
 * program file. logIn reads one password line from standard input, works out the login address,
 * asks the account service, then fills state and runs setupAfterLogin over both clients. The
 * destructor sends a logout only when logoutAddress_ is set, which happens only after the service
 * has accepted the login.
 */
#include "author_login.h"

#include <cstdio>
#include <iostream>

#include "online/curl_transport.h"
#include "online/login_setup.h"
#include "online/login_support.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

namespace qkb {

using namespace qk::online;

AuthorLogin::AuthorLogin() : http(makeCurlHttpClient()), ftp(makeCurlFtpConnection()) {
    qk::blini(qk::currentProgramFile(), folders);
}

AuthorLogin::~AuthorLogin() {
    // The account is "in use" until the logout address is requested.
    if (!logoutAddress_.empty()) sendLogout(*http, logoutAddress_);
}

bool AuthorLogin::logIn(const char* cmd, const std::string& user, std::string account) {
    std::string typed;
    if (!std::getline(std::cin, typed)) typed.clear();
    // A trailing CR is dropped, so a CRLF-ended line gives the same password.
    if (!typed.empty() && typed.back() == '\r') typed.pop_back();
    password = qk::gbk::fromUtf8(typed);

    if (account.empty()) account = serviceAddress(folders.home);
    // A slash is added unless the address already ends in '/' or, in any case, in ".asp"; e.g.
    // "host/qk" becomes "host/qk/". An ".asp" address is used directly as the login address.
    if (!account.empty() && account.back() != '/' &&
        qk::gbk::lower(account.substr(account.size() > 4 ? account.size() - 4 : 0)) != ".asp")
        account.push_back('/');
    const std::string loginAddress =
        qk::gbk::lower(account).ends_with(".asp") ? account : serviceLoginAddress(account);
    LoginInput in{LoginMode::author, qk::gbk::fromUtf8(user), password, {loginAddress}};
    LoginResult login = qk::online::logIn(in, *http);
    if (!login.ok()) {
        std::fprintf(stderr, "qkb %s: %s\n", cmd, login.status.message().c_str());
        return false;
    }
    // This is stored before setup, so a failed setup is still logged out by the destructor.
    logoutAddress_ = login.logoutAddress;
    state.userId = login.userId;
    state.settingsFolder = folders.settings / qk::safepath::fromGbk(login.userId);
    state.homeFolder = folders.home;
    LoginSetupResult setup = setupAfterLogin(login, LoginMode::author, "", state, *ftp, *http);
    // A setup that succeeds but yields no server paths still fails.
    if (!setup.status || state.paths.empty()) {
        std::fprintf(stderr, "qkb %s: %s\n", cmd,
                     setup.status ? "the account names no server" : setup.status.message().c_str());
        return false;
    }
    if (!setup.notice.empty()) std::fprintf(stderr, "qkb %s: %s\n", cmd, setup.notice.c_str());
    return true;
}

} // namespace qkb
