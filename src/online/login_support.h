#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "online/rights.h"
#include "online/transport.h"
#include "shell/status.h"

// The login window's toolkit-free helpers: server addresses, the remembered login name, the
// proxy settings and the page tests. Texts are GBK unless said otherwise.
namespace qk::online {

// The account service for authors. Its address is a setting ("inifile.ini" [service] address,
// the folder that holds login.asp); the default is the local stack of scripts/server.
inline constexpr const char* kDefaultServiceAddress = "http://127.0.0.1:8631/account/";
std::string serviceAddress(const std::filesystem::path& homeFolder);
std::string serviceLoginAddress(std::string_view service); // service + "login.asp"

// "申请帐号": reader mode "userlogin/usereg.asp" under the online book address, author mode the
// service's "usereg.asp"; both with "?softver=2.4.3&oem=0".
std::string accountApplicationAddress(LoginMode mode, std::string_view bookAddress,
                                      std::string_view service);
// "用户信息": "userlogin/useinfo.asp" (reader) or the service's "useinfo.asp" (author) +
// "?userbh=" + user id + "&oem=0".
std::string userInfoAddress(LoginMode mode, std::string_view bookAddress, std::string_view service,
                            std::string_view userId);
// "审核注册用户": the book folder address + "userlogin/newusersh.asp?oem=0".
std::string approveReadersAddress(std::string_view bookFolderAddress);
// The book's comments page ("评论", "pkebook" links): the book folder address +
// "bookcount/pl.asp"; empty when the book has no server address.
std::string commentsAddress(std::string_view bookFolderAddress);

// The registration result page holds "用户名：(" name ")密码：(" password ")"; false when not.
bool parseRegistrationResult(std::string_view pageText, std::string& name, std::string& password);

// `pdwebright`: false for an empty page or a browser error page.
bool pdwebright(std::string_view pageText);

// "inifile.ini" [logininfo]: the last user name. The password is never written there; a
// remembered password lives in the system keyring (the UI's business). `rememberPassword` keeps
// the "保存密码" box's state ("savepass"). A clear-text password left by an older version is
// handed back once in `legacyPassword` and erased from the file.
struct StoredLogin {
    std::string userName;
    bool rememberPassword = true;
    std::string legacyPassword;
};
StoredLogin loadStoredLogin(const std::filesystem::path& homeFolder);
Status saveStoredLogin(const std::filesystem::path& homeFolder, std::string_view userName,
                       bool rememberPassword);

// "qkProxy.ini" [Proxy]: "ip", "Username", "port" (default "80"). The password is not written
// (keyring). `writedlinifile` refuses a port that is not a number.
ProxySettings loadProxySettings(const std::filesystem::path& homeFolder);
Status writedlinifile(const std::filesystem::path& homeFolder, std::string_view ip,
                      std::string_view user, std::string_view port);

// The system's proxy text: "http=host:port;https=..." takes the "http=" entry, otherwise the
// whole text; split at ":". False when there is no host or the port is not a number above 0.
bool parseSystemProxy(std::string_view text, std::string& host, int& port);
// The same from the environment ($http_proxy / $HTTP_PROXY, "http://host:port/").
bool systemProxyFromEnvironment(std::string& host, int& port);

} // namespace qk::online
