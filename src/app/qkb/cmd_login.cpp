#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "online/curl_transport.h"
#include "online/login.h"
#include "online/param_text.h"
#include "online/url_util.h"
#include "shell/gbk.h"

// qkb login URL USER [--author]: reads the password from stdin, logs in and prints the rights
// in force as key=value lines. URL is the online book address (its parameter page names the
// login script) or a login script address ending in ".asp".
namespace {

using namespace qk::online;

int usage() {
    std::fprintf(stderr, "usage: qkb login URL USER [--author] < password\n");
    return 2;
}

void print(const std::string& key, const std::string& gbkValue) {
    std::printf("%s=%s\n", key.c_str(), qk::gbk::toUtf8(gbkValue).c_str());
}

bool endsWithAsp(const std::string& s) {
    return s.size() > 4 && qk::gbk::lower(s.substr(s.size() - 4)) == ".asp";
}

int runLogin(const qkb::Args& args) {
    std::vector<std::string> positional;
    LoginMode mode = LoginMode::reader;
    for (const auto& a : args) {
        if (a == "--author")
            mode = LoginMode::author;
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            positional.push_back(a);
    }
    if (positional.size() != 2) return usage();
    std::string address = url::withHttpScheme(positional[0]);
    std::string user = qk::gbk::fromUtf8(positional[1]);
    std::string password;
    if (!std::getline(std::cin, password)) password.clear();
    if (!password.empty() && password.back() == '\r') password.pop_back();
    password = qk::gbk::fromUtf8(password);

    auto http = makeCurlHttpClient();
    std::string loginAddress = address;
    if (!endsWithAsp(address)) {
        // Reader start: the book's parameter page names the owner, whose script logs readers in.
        if (address.back() != '/') address.push_back('/');
        HttpReply page;
        if (!http->get(url::join(address, "userlogin/qkwebpath.asp"), page) &&
            !http->get(url::join(address, "userlogin/qkwebpath.htm"), page)) {
            std::fprintf(stderr, "登录失败，请稍候再试\n");
            return 1;
        }
        std::string owner = getparams(paramMarker("userid"), page.body);
        if (owner.empty() || owner.find_first_of("/\\?#") != std::string::npos) {
            std::fprintf(stderr, "the book's parameter page names no owner\n");
            return 1;
        }
        loginAddress = readerLoginAddress(address, owner);
    }

    LoginResult r = logIn({mode, user, password, {loginAddress}}, *http);
    std::printf("reply=%s\n", replyClassName(r.replyClass));
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.status.message().c_str());
        return 1;
    }
    print("userid", r.userId);
    for (const auto& [k, v] : rightsAsPairs(r.rights)) {
        if (mode == LoginMode::author && (k == "mljbs" || k == "totaljf")) continue;
        print(k, v);
    }
    if (mode == LoginMode::author) {
        print("useset", r.account.useset);
        if (r.account.useset != "1") {
            print("kjnum", std::to_string(r.account.spaceLimitMb));
            print("webname", r.account.webname);
            print("webport", std::to_string(r.account.webport));
            print("username", r.account.ftpUser);
            print("datapath", r.account.datapath);
            print("ftppath", r.account.ftppath);
        }
    }
    // The program's end: the logout address is requested once.
    sendLogout(*http, r.logoutAddress);
    return 0;
}

} // namespace

QKB_COMMAND("login", "login URL USER [--author] < password", runLogin);
