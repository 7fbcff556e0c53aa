/*
 * Tests for the login module: sorting server replies into ReplyClass, building the encoded login
 * and logout addresses, rejecting certain characters in names and passwords, reading the disguised
 * key pair from a reply, and the logIn and sendLogout flow over a FakeHttp that answers by address
 * prefix. logIn tries each login address in turn and fails with a fixed message and no logout
 * address on any refusal.
 */
#include "online/login.h"

#include <gtest/gtest.h>

#include <map>

#include "online/book_keys.h"
#include "online/url_util.h"
#include "shell/gbk.h"

namespace qk::online {
namespace {

TEST(LoginReply, ClassesInOrder) {
    // Expiry wins over "alread login", and "yesno" still counts as expired. A nine-digit reply is
    // wrong credentials but a ten-byte one is success, so length is part of the test.
    const std::pair<std::string, ReplyClass> cases[] = {
        {"1", ReplyClass::noAnswer},
        {"0", ReplyClass::wrongCredentials},
        {"error", ReplyClass::wrongCredentials},
        {"123456789", ReplyClass::wrongCredentials},
        {"=!isout!=!yes", ReplyClass::expired},
        {"!=!isout!=!yes!=!", ReplyClass::expired},
        {"!=!isout!=!yesno!=!", ReplyClass::expired},
        {"xx alread login", ReplyClass::inUse},
        {"!=!isout!=!yes alread login", ReplyClass::expired},
        {"1234567890", ReplyClass::success}, // a ten-byte page is a success with no rights
        {"!=!isread!=!3!=!", ReplyClass::success},
    };
    for (const auto& [reply, cls] : cases)
        EXPECT_EQ(classifyLoginReply(reply), cls) << reply;
}

TEST(LoginRequest, QueryIsEncodedAndLogoutKept) {
    std::string user = gbk::fromUtf8("读者 1");
    LoginRequest r = buildLoginRequest("127.0.0.1:8631/books/a/userlogin/a.asp", user, "p+w#?",
                                       LoginMode::reader);
    // The GBK user name is percent-encoded byte by byte, and '+', '#' and '?' in the password are
    // escaped.
    EXPECT_EQ(r.address, "http://127.0.0.1:8631/books/a/userlogin/a.asp?usrname=%B6%C1%D5%DF%201"
                         "&psdw=p%2Bw%23%3F&softver=2.4.3&isuser=1&softexit=0");
    // The logout address is the login address with its last character changed, softexit=0 to
    // softexit=1.
    EXPECT_EQ(r.logoutAddress.substr(0, r.logoutAddress.size() - 1),
              r.address.substr(0, r.address.size() - 1));
    EXPECT_EQ(r.logoutAddress.back(), '1');
    EXPECT_EQ(
        buildLoginRequest("https://h/l.asp", "a", "b", LoginMode::author).address.substr(0, 36),
        "https://h/l.asp?usrname=a&psdw=b&sof");
    // Author mode sends isuser=0; reader mode sends isuser=1.
    EXPECT_NE(buildLoginRequest("h/l.asp", "a", "b", LoginMode::author).address.find("isuser=0"),
              std::string::npos);
    // The password never shows in a redacted form of the address.
    EXPECT_EQ(url::redact(r.address).find("p%2Bw"), std::string::npos);
}

TEST(LoginRequest, ForbiddenCharacters) {
    for (const char* s : {"a!b", "a=b", "o'k", "a&b", "50%"})
        EXPECT_TRUE(hasForbiddenLoginChars(s));
    for (const char* s : {"author", "a.b-c_d", "\xB6\xC1"})
        EXPECT_FALSE(hasForbiddenLoginChars(s));
}

TEST(BookKeys, DisguiseAndFallbacks) {
    for (int pack : {0, 1, 200, 255})
        for (int unpack : {0, 93, 255}) {
            // The reply carries the pack key plainly and the unpack key disguised; every pair in
            // the grid must come back intact.
            std::string reply = "!=!dajm!=!" + std::to_string(pack) + "!=!readdajm!=!" +
                                std::to_string(disguiseUnpackKey(pack, unpack)) + "!=!";
            pack::Keys k = getdatajm(reply);
            EXPECT_EQ(k.pack, pack);
            EXPECT_EQ(k.unpack, unpack);
        }
    EXPECT_EQ(disguiseUnpackKey(3, 10), 79); // the site kit's 7 * unpack + 3 * pack
    // An empty reply falls back to pack 0 and the default unpack key.
    EXPECT_EQ(getdatajm("").pack, 0);
    EXPECT_EQ(getdatajm("").unpack, pack::kDefaultUnpackKey);
    EXPECT_EQ(getdatajm("!=!dajm!=!5!=!readdajm!=!abc!=!").unpack, pack::kDefaultUnpackKey);
    // 16 with pack 5 leaves 7 * unpack = 1, which has no integer solution, so the default unpack
    // key is used.
    EXPECT_EQ(getdatajm("!=!dajm!=!5!=!readdajm!=!16!=!").unpack, pack::kDefaultUnpackKey);
    // A non-numeric pack key reads as 0.
    EXPECT_EQ(getdatajm("!=!dajm!=!x!=!readdajm!=!7!=!").pack, 0);
}

// Answers by address prefix; anything else gets no reply.
class FakeHttp : public HttpClient {
public:
    std::map<std::string, std::string> replies;
    std::vector<std::string> asked;
    void setProxy(const ProxySettings&) override {}
    void setTimeoutMs(int, int) override {}
    Status get(std::string_view url, HttpReply& reply, std::optional<ByteRange>) override {
        asked.emplace_back(url);
        // Keys are tried in map order and the first matching prefix answers; with no match the
        // request fails as if the host were unreachable.
        for (const auto& [prefix, body] : replies)
            if (url.substr(0, prefix.size()) == prefix) {
                reply.status = 200;
                reply.body = body;
                return {};
            }
        return Status::error("connection refused");
    }
    Status getToFile(std::string_view, const std::filesystem::path&, std::optional<ByteRange>,
                     bool) override {
        return Status::error("no");
    }
    Status head(std::string_view, HttpReply&) override { return Status::error("no"); }
};

TEST(LoginFlow, AuthorTriesTheNextAddressAndTakesTheAccount) {
    FakeHttp http;
    // Only the second host answers; the first request fails and logIn moves on to the next
    // address.
    http.replies["http://second/"] =
        "!=!usedtime!=!2000-01-01!=!loginname!=!Au!=!isread!=!255!=!isedit!=!255!=!copyjb!=!1"
        "!=!printjb!=!2!=!dajm!=!4!=!readdajm!=!" +
        std::to_string(disguiseUnpackKey(4, 99)) +
        "!=!useset!=!0!=!kjnum!=!0!=!webname!=!127.0.0.1:8631!=!webport!=!abc!=!username!=!ftpu"
        "!=!userps!=!ftpp!=!datapath!=!books/a!=!ftppath!=!books/a!=!softname!=!S!=!";
    // The user name " au " is trimmed to "au".
    LoginInput in{LoginMode::author, " au ", "pw", {"http://first/l.asp", "http://second/l.asp"}};
    LoginResult r = logIn(in, http);
    ASSERT_TRUE(r.ok()) << r.status.message();
    EXPECT_EQ(http.asked.size(), 2u);
    EXPECT_EQ(r.userId, "au");
    EXPECT_EQ(r.loginAddress, "http://second/l.asp");
    EXPECT_NE(r.logoutAddress.find("softexit=1"), std::string::npos);
    EXPECT_TRUE(r.rights.noExpiry());
    EXPECT_EQ(r.rights.readLevel, 255);
    EXPECT_EQ(r.keys.pack, 4);
    EXPECT_EQ(r.keys.unpack, 99);
    EXPECT_EQ(r.account.useset, "0");
    EXPECT_EQ(r.account.spaceLimitMb, 1); // 0 counts as 1
    EXPECT_EQ(r.account.webport, 21);     // unreadable
    EXPECT_EQ(r.account.ftpUser, "ftpu");
    EXPECT_EQ(r.account.ftppath, "books/a");
    EXPECT_EQ(r.account.softname, "S");
}

TEST(LoginFlow, RefusalsAndTheirMessages) {
    struct Case {
        std::string user, password, reply;
        ReplyClass cls;
        std::string message;
        std::size_t requests;
    };
    // The first three cases fail before any request: a blank name, and forbidden characters in the
    // name or password. Refusals that come from a server reply end in '!', local ones do not.
    const Case cases[] = {
        {"  ", "x", "", ReplyClass::wrongCredentials, "请点击 申请帐号 进行注册后，再登录", 0},
        {"a'b", "x", "", ReplyClass::wrongCredentials, "用户名或密码错误，请重新输入", 0},
        {"ab", "x%", "", ReplyClass::wrongCredentials, "用户名或密码错误，请重新输入", 0},
        {"ab", "x", "error", ReplyClass::wrongCredentials, "用户名或密码错误，请重新输入!", 1},
        {"ab", "x", "!=!isout!=!yes!=!", ReplyClass::expired, "用户名已经过期，请与作者联系!", 1},
        {"ab", "x", "alread login", ReplyClass::inUse, "此用户名已经登录，不能再次登录!", 1},
        {"ab", "x", "1", ReplyClass::noAnswer, "登录失败，请稍候再试", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FakeHttp http;
        // With no reply set, any request fails as unreachable.
        if (!c.reply.empty()) http.replies["http://h/"] = c.reply;
        LoginResult r =
            logIn({LoginMode::reader, c.user, c.password, {"http://h/x.asp"}}, http);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.replyClass, c.cls);
        EXPECT_EQ(r.status.message(), c.message);
        EXPECT_EQ(http.asked.size(), c.requests);
        EXPECT_TRUE(r.logoutAddress.empty());
    }
}

TEST(LoginFlow, LogoutIsSentOnce) {
    FakeHttp http;
    // An empty logout address sends nothing; a real one sends exactly one request.
    sendLogout(http, "");
    EXPECT_TRUE(http.asked.empty());
    sendLogout(http, "http://h/x.asp?softexit=1");
    EXPECT_EQ(http.asked.size(), 1u);
}

} // namespace
} // namespace qk::online
