/*
 * Helpers for the login window. They build the service and book page addresses from "inifile.ini"
 * and the book address. They read a registration result page and tell a browser or server error
 * page from a real one. They also store the remembered user name and take proxy settings from
 * "qkProxy.ini", from system proxy text or from the http_proxy environment variable. The functions
 * that write load the ini file, change keys and save it.
 */
#include "online/login_support.h"

#include <array>
#include <cstdlib>

#include "online/param_text.h"
#include "online/url_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/version.h"

namespace qk::online {

namespace {

std::string withSlash(std::string_view s) {
    std::string out(s);
    // An empty string stays empty rather than becoming "/".
    if (!out.empty() && out.back() != '/') out.push_back('/');
    return out;
}

std::string query() {
    // Appended to the account application addresses: the program version and oem=0.
    return std::string("?softver=") + kVersion + "&oem=0";
}

} // namespace

std::string serviceAddress(const std::filesystem::path& homeFolder) {
    IniFile ini = IniFile::load(homeFolder / "inifile.ini");
    std::string a = gbk::trim(ini.value("service", "address", kDefaultServiceAddress));
    // A blank setting falls back to the default address. The result ends with "/", which
    // helpBookAddress relies on when it drops the last character.
    if (a.empty()) a = kDefaultServiceAddress;
    return withSlash(url::withHttpScheme(a));
}

std::string serviceLoginAddress(std::string_view service) {
    return withSlash(service) + "login.asp";
}

std::string accountApplicationAddress(LoginMode mode, std::string_view bookAddress,
                                      std::string_view service) {
    // Readers register on the book's own pages, authors on the account service.
    if (mode == LoginMode::reader) return url::join(bookAddress, "userlogin/usereg.asp") + query();
    return withSlash(service) + "usereg.asp" + query();
}

std::string userInfoAddress(LoginMode mode, std::string_view bookAddress, std::string_view service,
                            std::string_view userId) {
    std::string page = mode == LoginMode::reader ? url::join(bookAddress, "userlogin/useinfo.asp")
                                                 : withSlash(service) + "useinfo.asp";
    // The user id is percent-encoded as a query value.
    return page + "?userbh=" + url::encodeQueryValue(userId) + "&oem=0";
}

std::string approveReadersAddress(std::string_view bookFolderAddress) {
    return url::join(bookFolderAddress, "userlogin/newusersh.asp") + "?oem=0";
}

std::string commentsAddress(std::string_view bookFolderAddress) {
    // With no book folder address the result is empty rather than a bare relative path.
    if (bookFolderAddress.empty()) return {};
    return url::join(bookFolderAddress, "bookcount/pl.asp");
}

bool parseRegistrationResult(std::string_view pageText, std::string& name, std::string& password) {
    // The markers are converted to GBK once, for searching the GBK page text.
    static const std::string nameMark = gbk::fromUtf8("用户名：(");
    static const std::string passMark = gbk::fromUtf8(")密码：(");
    std::size_t a = gbk::find(pageText, nameMark);
    if (a == std::string_view::npos) return false;
    a += nameMark.size();
    // The name lies between the two markers and the password runs from the second marker to the
    // next ')'; e.g. "用户名：(ab)密码：(cd)" gives "ab" and "cd".
    std::size_t b = gbk::find(pageText, passMark, a);
    if (b == std::string_view::npos) return false;
    std::size_t c = pageText.find(')', b + passMark.size());
    if (c == std::string_view::npos) return false;
    name = std::string(pageText.substr(a, b - a));
    password = std::string(pageText.substr(b + passMark.size(), c - b - passMark.size()));
    return true;
}

bool pdwebright(std::string_view pageText) {
    // An empty page counts as not loaded; otherwise any of the error phrases below marks the page
    // as an error page.
    if (pageText.empty()) return false;
    static const std::array<const char*, 13> errors = {"无法找到该网页",     "已取消到该网页的导航",
                                                       "HTTP 404",           "HTTP 400",
                                                       "脱机状态",           "取消操作",
                                                       "无法显示网页",       "无法找到网页",
                                                       "无法找到该页",       "找不到网页",
                                                       "请尝试执行下列操作", "找不到指定",
                                                       "404 - 找不到文件"};
    for (const char* e : errors)
        if (gbk::find(pageText, gbk::fromUtf8(e)) != std::string_view::npos) return false;
    return true;
}

StoredLogin loadStoredLogin(const std::filesystem::path& homeFolder) {
    std::filesystem::path file = homeFolder / "inifile.ini";
    IniFile ini = IniFile::load(file);
    StoredLogin s;
    s.userName = ini.value("logininfo", "username");
    // Remembering the password is on unless savepass is exactly "0".
    s.rememberPassword = ini.value("logininfo", "savepass", "1") != "0";
    s.legacyPassword = ini.value("logininfo", "password");
    if (!s.legacyPassword.empty()) {
        // Hand it over once (the UI moves it to the keyring) and never keep it in clear.
        ini.setValue("logininfo", "password", "");
        ini.save(file);
    }
    return s;
}

Status saveStoredLogin(const std::filesystem::path& homeFolder, std::string_view userName,
                       bool rememberPassword) {
    std::filesystem::path file = homeFolder / "inifile.ini";
    IniFile ini = IniFile::load(file);
    if (!ini.setValue("logininfo", "username", userName))
        return Status::error("the user name cannot be stored");
    // Any password left in the file is blanked on every save.
    ini.setValue("logininfo", "password", "");
    ini.setValue("logininfo", "savepass", rememberPassword ? "1" : "0");
    if (!ini.save(file)) return Status::error("cannot write " + file.string());
    return {};
}

ProxySettings loadProxySettings(const std::filesystem::path& homeFolder) {
    IniFile ini = IniFile::load(homeFolder / "qkProxy.ini");
    ProxySettings p;
    p.host = gbk::trim(ini.value("Proxy", "ip"));
    p.user = ini.value("Proxy", "Username");
    long long port = 0;
    // A missing, unreadable or out-of-range port falls back to 80.
    p.port = parseDecimal(ini.value("Proxy", "port", "80"), port) && port > 0 && port <= 65535
                 ? static_cast<int>(port)
                 : 80;
    return p;
}

Status writedlinifile(const std::filesystem::path& homeFolder, std::string_view ip,
                      std::string_view user, std::string_view port) {
    long long n = 0;
    // The port is checked before anything is written, and a bad port gets the same message as a
    // failed write.
    if (!parseDecimal(port, n) || n <= 0 || n > 65535)
        return Status::error(
            "保存配置文件失败，你的程序可能在不可写的磁盘上运行，请复制到硬盘运行!");
    std::filesystem::path file = homeFolder / "qkProxy.ini";
    IniFile ini = IniFile::load(file);
    ini.setValue("Proxy", "ip", ip);
    ini.setValue("Proxy", "Username", user);
    ini.setValue("Proxy", "port", port);
    ini.removeKey("Proxy", "Password"); // kept in the keyring, never here
    if (!ini.save(file))
        return Status::error(
            "保存配置文件失败，你的程序可能在不可写的磁盘上运行，请复制到硬盘运行!");
    return {};
}

bool parseSystemProxy(std::string_view text, std::string& host, int& port) {
    std::string_view entry = text;
    // Text like "http=h:8080;ftp=f:21" yields the http entry "h:8080"; a plain "h:8080" is used
    // whole.
    std::size_t at = text.find("http=");
    if (at != std::string_view::npos) {
        entry = text.substr(at + 5);
        std::size_t semi = entry.find(';');
        if (semi != std::string_view::npos) entry = entry.substr(0, semi);
    } else if (text.find('=') != std::string_view::npos) {
        return false; // per-protocol entries without one for http
    }
    // The port follows the last ':', so "proxy:3128" gives host "proxy" and port 3128. An empty
    // host or a port outside 1..65535 fails and leaves both outputs untouched.
    std::size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos) return false;
    long long p = 0;
    if (!parseDecimal(entry.substr(colon + 1), p) || p <= 0 || p > 65535) return false;
    std::string h(entry.substr(0, colon));
    if (h.empty()) return false;
    host = h;
    port = static_cast<int>(p);
    return true;
}

bool systemProxyFromEnvironment(std::string& host, int& port) {
    const char* v = std::getenv("http_proxy");
    // The lower-case variable comes first, and an empty value counts as unset.
    if (!v || !*v) v = std::getenv("HTTP_PROXY");
    if (!v || !*v) return false;
    std::string_view text = v;
    std::size_t scheme = text.find("://");
    if (scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
    std::size_t at = text.rfind('@');
    if (at != std::string_view::npos) text.remove_prefix(at + 1); // no credentials from here
    std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) text = text.substr(0, slash);
    return parseSystemProxy(text, host, port);
}

} // namespace qk::online
