/*
 * Checks Punycode encoding and decoding on fixed samples, and the rewriting of addresses into the
 * engine's form and back: hosts become xn-- labels, the host is lowercased, non-ASCII path text is
 * percent-encoded and "##" collapses to "#". It also checks how typed text is sorted into home
 * page, mail or browser actions, and how a linebook key is pulled from an address and turned into
 * an argument list.
 */
#include <gtest/gtest.h>

#include "view/gbk_literal.h"
#include "view/links/web_address.h"

using namespace qk::view;

TEST(Punycode, KnownSamples) {
    struct Case {
        const char* utf8;
        const char* ascii;
    } cases[] = {
        {"中国", "fiqs8s"},
        {"例子", "fsqu00a"},
        {"bücher", "bcher-kva"},
        {"他们为什么不说中文", "ihqwcrb4cv8a8dqg056pqjye"},
    };
    // Each pair is run both ways, so encoder and decoder must agree on every sample.
    for (const auto& c : cases) {
        auto enc = punycodeEncode(utf8ToCodePoints(c.utf8));
        ASSERT_TRUE(enc) << c.utf8;
        EXPECT_EQ(*enc, c.ascii);
        auto dec = punycodeDecode(c.ascii);
        ASSERT_TRUE(dec);
        EXPECT_EQ(codePointsToUtf8(*dec), c.utf8);
    }
    // Characters outside the Punycode alphabet make decoding fail.
    EXPECT_FALSE(punycodeDecode("!!"));
}

TEST(RealUrls, HostsAndFragments) {
    EXPECT_EQ(toRealUrl("http://" + G("例子") + ".test/a##b"), "http://xn--fsqu00a.test/a#b");
    EXPECT_EQ(toRealUrl("http://WWW.Example.test:8080/" + G("路径") + "?q=1"),
              "http://www.example.test:8080/%E8%B7%AF%E5%BE%84?q=1");
    EXPECT_EQ(hostToUnicode("xn--fsqu00a.test"), "例子.test");
    // Round trip: a host made ASCII here must come back unchanged through fromEngineUrl.
    std::string rewritten = "http://" + hostToAscii("ml-某目录") + "/";
    EXPECT_EQ(fromEngineUrl(rewritten), "http://" + G("ml-某目录") + "/");
    EXPECT_EQ(fromEngineUrl("http://ml-x/%E5%85%B3"), "http://ml-x/" + G("关"));
}

TEST(RealUrls, WebLinkActions) {
    EXPECT_EQ(webLinkAction("  ").kind, WebLinkAction::Kind::OpenHomePage);
    auto m = webLinkAction("mailto:a@b.test");
    EXPECT_EQ(m.kind, WebLinkAction::Kind::OpenMail);
    auto w = webLinkAction("example.test/x");
    EXPECT_EQ(w.kind, WebLinkAction::Kind::OpenBrowser);
    EXPECT_EQ(w.address, "http://example.test/x");
}

TEST(LineBook, KeyAndArgumentList) {
    // The key is the text after "linebook-" up to "bend"; whatever follows "bend" is dropped.
    EXPECT_EQ(linebookKey("http://x/linebook-http://h/book1bendb"), "http://h/book1");
    EXPECT_EQ(linebookKey("linebook-abc"), "abc");
    // An empty key, or one containing spaces, quotes or backticks, is rejected.
    EXPECT_FALSE(linebookKey("linebook-bend"));
    EXPECT_FALSE(linebookKey("linebook-a b"));
    EXPECT_FALSE(linebookKey("linebook-a\"b"));
    EXPECT_FALSE(linebookKey("linebook-a`rm`"));
    EXPECT_FALSE(linebookKey("no book here"));
    // The key travels as one argument prefixed with "linkbook", not as a shell string.
    EXPECT_EQ(linebookCommand("/opt/qkbook/qkbook", "http://h/b"),
              (std::vector<std::string>{"/opt/qkbook/qkbook", "linkbookhttp://h/b"}));
}
