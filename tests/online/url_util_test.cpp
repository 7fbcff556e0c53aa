/*
 * Tests pin down the URL helpers and the book path builder by exact expected strings. Path
 * segments escape braces, '#', space, '%', '?', '/' and bytes above 0x7F as uppercase hex, while
 * letters, digits, "-_.~" and "+=;" pass unchanged. join glues a base and a relative path with one
 * slash and encodes the path. redact masks password-like query values and FTP user info. webpathcl
 * and ftpHostOf derive the folder, data paths and FTP host from a host and path pair.
 */
#include "online/url_util.h"

#include <gtest/gtest.h>

#include "online/paths_in_force.h"

namespace qk::online {
namespace {

TEST(UrlEncode, PathSegments) {
    const std::pair<std::string, std::string> cases[] = {
        {"{1A2B-3C}", "%7B1A2B-3C%7D"},
        {"#softup.asp", "%23softup.asp"},
        {"a b", "a%20b"},
        {"50%", "50%25"},
        {"q?x", "q%3Fx"},
        {"a/b", "a%2Fb"},
        {"\xB6\xC1.txt", "%B6%C1.txt"},
        {"plain-name_1.~ok", "plain-name_1.~ok"},
        {"a+b=c;d", "a+b=c;d"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(url::encodePathSegment(in), out) << in;
    EXPECT_EQ(url::encodePath("data/{G}/#x.asp"), "data/%7BG%7D/%23x.asp");
    // encodePath only encodes between slashes, so leading, doubled and trailing slashes survive
    // exactly.
    EXPECT_EQ(url::encodePath("/a//b/"), "/a//b/");
    EXPECT_EQ(url::decode(url::encodePath("data/{G} #%/x")), "data/{G} #%/x");
    // Escapes that are not two hex digits ("%zz", the cut-off "%4") are kept literally rather than
    // failing the decode.
    EXPECT_EQ(url::decode("bad%zz%4"), "bad%zz%4");
}

TEST(UrlEncode, JoinAndScheme) {
    EXPECT_EQ(url::join("http://h/book", "data/{id}"), "http://h/book/data/%7Bid%7D");
    // A trailing slash on the base and a leading slash on the path collapse into a single slash.
    EXPECT_EQ(url::join("http://h/book/", "/userlogin/#a.asp"), "http://h/book/userlogin/%23a.asp");
    EXPECT_EQ(url::withHttpScheme("h/x"), "http://h/x");
    EXPECT_EQ(url::withHttpScheme("https://h/x"), "https://h/x");
    EXPECT_EQ(url::encodeQueryValue("a b&c=d"), "a%20b%26c%3Dd");
}

TEST(UrlEncode, RedactHidesSecrets) {
    EXPECT_EQ(url::redact("http://h/l.asp?usrname=a&psdw=secret&softver=2.4.3"),
              "http://h/l.asp?usrname=a&psdw=***&softver=2.4.3");
    // The whole "user:pw" user-info part is masked, not only the password.
    EXPECT_EQ(url::redact("ftp://user:pw@h/x"), "ftp://***@h/x");
    // Key matching ignores case, and the key keeps its original spelling.
    EXPECT_EQ(url::redact("http://h/x?PSDW=s"), "http://h/x?PSDW=***");
    EXPECT_EQ(url::redact("http://h/x?userps=s&a=1&password=t"),
              "http://h/x?userps=***&a=1&password=***");
    EXPECT_EQ(url::redact("http://h/x"), "http://h/x");
}

TEST(PathsInForce, Webpathcl) {
    PathsInForce p = webpathcl("127.0.0.1:8631", "books/a", "books/a/");
    EXPECT_EQ(p.ftpPath, "books/a/");
    EXPECT_EQ(p.httpPath, "books/a/");
    EXPECT_EQ(p.ftpDataPath, "books/a/data/");
    EXPECT_EQ(p.httpDataPath, "books/a/data/");
    EXPECT_EQ(p.bookFolderAddress(), "http://127.0.0.1:8631/books/a/");
    // A full https address given as the HTTP path becomes the folder address as is, without the
    // host prefix.
    PathsInForce s = webpathcl("h", "x", "https://cdn.example/book/");
    EXPECT_EQ(s.bookFolderAddress(), "https://cdn.example/book/");
    EXPECT_EQ(ftpHostOf("127.0.0.1:8631"), "127.0.0.1");
    EXPECT_EQ(ftpHostOf("ftp://h/"), "h");
    EXPECT_EQ(ftpHostOf("https://h.example"), "h.example");
    // A bracketed IPv6 host keeps its ":21", unlike the plain host:port above, which loses its
    // port.
    EXPECT_EQ(ftpHostOf("[::1]:21"), "[::1]:21");
}

} // namespace
} // namespace qk::online
