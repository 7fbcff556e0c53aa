/*
 * Tests for the login support helpers that read inifile.ini from a home folder: service, help and
 * web page addresses, the registration result page, the error-page check pdwebright, the stored
 * login, and proxy settings taken from qkProxy.ini, a proxy text or http_proxy.
 */
#include "online/login_support.h"

#include "online/help_book.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

namespace qk::online {
namespace {

TEST(LoginSupport, Addresses) {
    qktest::TempDir home;
    // With no inifile.ini the built-in default address is returned.
    EXPECT_EQ(serviceAddress(home.path()), kDefaultServiceAddress);
    qktest::writeBytes(home.path() / "inifile.ini",
                       "[service]\r\naddress=https://acc.example/svc\r\n");
    std::string svc = serviceAddress(home.path());
    // A trailing slash is added to the configured address.
    EXPECT_EQ(svc, "https://acc.example/svc/");
    EXPECT_EQ(serviceLoginAddress(svc), "https://acc.example/svc/login.asp");
    // Reader mode builds on the book's address, author mode on the service address.
    EXPECT_EQ(accountApplicationAddress(LoginMode::reader, "http://h/b/", svc),
              "http://h/b/userlogin/usereg.asp?softver=2.4.3&oem=0");
    EXPECT_EQ(accountApplicationAddress(LoginMode::author, "", svc),
              "https://acc.example/svc/usereg.asp?softver=2.4.3&oem=0");
    EXPECT_EQ(userInfoAddress(LoginMode::reader, "http://h/b", svc, "r 1"),
              "http://h/b/userlogin/useinfo.asp?userbh=r%201&oem=0");
    EXPECT_EQ(approveReadersAddress("http://h/b/"), "http://h/b/userlogin/newusersh.asp?oem=0");
    EXPECT_EQ(commentsAddress("http://h/b"), "http://h/b/bookcount/pl.asp");
    // An empty book address gives an empty result instead of a relative path.
    EXPECT_EQ(commentsAddress(""), "");
}

TEST(LoginSupport, HelpBookTopics) {
    qktest::TempDir home;
    qktest::writeBytes(home.path() / "inifile.ini",
                       "[service]\r\naddress=https://acc.example/svc/\r\n");
    // Here the help book address replaces the service address's last folder with help/.
    EXPECT_EQ(helpBookAddress(home.path()), "https://acc.example/help/");
    // The GBK topic text ends up percent-encoded after the '#'.
    EXPECT_EQ(helpTopicAddress(home.path(), gbk::fromUtf8("添加注释")),
              "https://acc.example/help/#%E6%B7%BB%E5%8A%A0%E6%B3%A8%E9%87%8A");
    qktest::writeBytes(home.path() / "inifile.ini",
                       "[service]\r\nhelpbook=http://h/book.htm#old\r\n");
    // A helpbook key wins, and its own fragment is replaced by the topic.
    EXPECT_EQ(helpTopicAddress(home.path(), "top"), "http://h/book.htm#top");
}

TEST(LoginSupport, RegistrationResultAndErrorPages) {
    std::string name, pw;
    std::string page = gbk::fromUtf8("<p>注册成功 用户名：(reader9)密码：(pw123)</p>");
    // Name and password are read from the parentheses after their labels; a missing ')' makes
    // parsing fail.
    ASSERT_TRUE(parseRegistrationResult(page, name, pw));
    EXPECT_EQ(name, "reader9");
    EXPECT_EQ(pw, "pw123");
    EXPECT_FALSE(parseRegistrationResult(gbk::fromUtf8("用户名：(x"), name, pw));

    EXPECT_FALSE(pdwebright(""));
    // An empty page and pages carrying known error texts count as failed; other pages pass.
    EXPECT_FALSE(pdwebright("Error HTTP 404 not found"));
    EXPECT_FALSE(pdwebright(gbk::fromUtf8("抱歉，找不到网页")));
    EXPECT_TRUE(pdwebright(gbk::fromUtf8("<p>欢迎</p>")));
}

TEST(LoginSupport, StoredLoginNeverKeepsAPassword) {
    qktest::TempDir home;
    qktest::writeBytes(home.path() / "inifile.ini",
                       "[logininfo]\r\nusername=old\r\npassword=cleartext\r\n");
    // The legacy password is returned once and removed from the file at that load, so the second
    // load finds none.
    StoredLogin first = loadStoredLogin(home.path());
    EXPECT_EQ(first.userName, "old");
    EXPECT_EQ(first.legacyPassword, "cleartext");
    EXPECT_EQ(qktest::readBytes(home.path() / "inifile.ini").find("cleartext"), std::string::npos);
    EXPECT_TRUE(loadStoredLogin(home.path()).legacyPassword.empty());

    // Only the user name and the remember flag are written.
    ASSERT_TRUE(saveStoredLogin(home.path(), "author", false));
    StoredLogin s = loadStoredLogin(home.path());
    EXPECT_EQ(s.userName, "author");
    EXPECT_FALSE(s.rememberPassword);
    ASSERT_TRUE(saveStoredLogin(home.path(), "author", true));
    EXPECT_TRUE(loadStoredLogin(home.path()).rememberPassword);
}

TEST(LoginSupport, ProxySettings) {
    qktest::TempDir home;
    // A non-numeric port is refused before any file is written.
    EXPECT_FALSE(writedlinifile(home.path(), "10.0.0.1", "u", "abc"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "qkProxy.ini"));
    ASSERT_TRUE(writedlinifile(home.path(), "10.0.0.1", "u", "3128"));
    ProxySettings p = loadProxySettings(home.path());
    EXPECT_EQ(p.host, "10.0.0.1");
    EXPECT_EQ(p.port, 3128);
    EXPECT_EQ(p.user, "u");
    // No password is passed to writedlinifile, so none is loaded.
    EXPECT_TRUE(p.password.empty());

    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Of a per-scheme list only the http entry is used; a bare host:port works, while port 0, no
    // port or an https-only list fail.
    const Case cases[] = {
        {"http=proxy.lan:8080;https=other:443;ftp=f:21", true, "proxy.lan", 8080},
        {"proxy.lan:8080", true, "proxy.lan", 8080},
        {"proxy.lan:0", false, "", 0},
        {"proxy.lan", false, "", 0},
        {"https=only:443", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        int port = 0;
        EXPECT_EQ(parseSystemProxy(c.text, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    // http_proxy is saved and restored so later tests see the original environment.
    const char* saved = std::getenv("http_proxy");
    std::string keep = saved ? saved : "";
    ::setenv("http_proxy", "http://user:pw@cache.lan:8080/", 1);
    std::string host;
    int port = 0;
    // The user info, scheme and trailing path are stripped, leaving host and port.
    EXPECT_TRUE(systemProxyFromEnvironment(host, port));
    EXPECT_EQ(host, "cache.lan");
    EXPECT_EQ(port, 8080);
    if (saved)
        ::setenv("http_proxy", keep.c_str(), 1);
    else
        ::unsetenv("http_proxy");
}

} // namespace
} // namespace qk::online
