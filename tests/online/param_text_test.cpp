/*
 * Tests for the "!=!" marker text format. getparams finds "!=!key!=!" and returns what follows up
 * to the next marker or the end of the text, optionally with a default; getparamInt reads integers
 * strictly; ParamWriter builds such text and refuses values that would break the markers.
 */
#include "online/param_text.h"

#include <gtest/gtest.h>

namespace qk::online {
namespace {

struct LookupCase {
    const char* name;
    std::string text;
    std::string key;
    // This value is returned both when the key is present and, as an empty string, when it is
    // absent; the present flag decides whether the "DEF" default should be returned instead.
    std::string expected; // login variant (missing key: "")
    bool present;
};

TEST(ParamText, LookupTable) {
    const LookupCase cases[] = {
        {"simple", "!=!a!=!1!=!b!=!2!=!", "b", "2", true},
        {"first occurrence wins", "!=!k!=!first!=!k!=!second!=!", "k", "first", true},
        {"tail of another key", "!=!webname!=!host!=!name!=!me!=!", "name", "me", true},
        {"other key only", "!=!webname!=!host!=!", "name", "", false},
        {"no closing marker", "<p>!=!a!=!x!=!b!=!last value", "b", "last value", true},
        {"empty value", "!=!a!=!!=!b!=!2!=!", "a", "", true},
        {"wrapped in html", "<body>\r\n!=!bookid!=!u1{x}!=!\r\n</body>", "bookid", "u1{x}", true},
        {"no trimming", "!=!a!=! spaced !=!", "a", " spaced ", true},
        {"case sensitive", "!=!MLVERSION!=!3!=!mlversion!=!4!=!", "mlversion", "4", true},
        {"marker at the very end", "!=!a!=!", "a", "", true},
        {"empty text", "", "a", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getparams(paramMarker(c.key), c.text), c.expected);
        EXPECT_EQ(getparams(paramMarker(c.key), c.text, "DEF"), c.present ? c.expected : "DEF");
    }
}

TEST(ParamText, ExpiredMarkerIsASearchNotALookup) {
    // "!=!isout!=!yesno" holds "=!isout!=!yes": the login counts it as expired, while the key
    // itself reads "yesno".
    std::string reply = "!=!isout!=!yesno!=!";
    EXPECT_NE(reply.find("=!isout!=!yes"), std::string::npos);
    EXPECT_EQ(getparams(paramMarker("isout"), reply), "yesno");
}

TEST(ParamText, IntegerFallbacks) {
    std::string t = "!=!a!=!12!=!b!=!abc!=!c!=! 5!=!d!=!-3!=!e!=!!=!";
    // getparamInt takes the bare key, not a marker. Any value that is not a plain signed decimal,
    // including " 5" with its leading space and the empty value, gives the fallback.
    EXPECT_EQ(getparamInt("a", t, 7), 12);
    EXPECT_EQ(getparamInt("b", t, 7), 7);
    EXPECT_EQ(getparamInt("c", t, 7), 7); // no trimming
    EXPECT_EQ(getparamInt("d", t, 7), -3);
    EXPECT_EQ(getparamInt("e", t, 7), 7);
    EXPECT_EQ(getparamInt("missing", t, 7), 7);
    long long v = 0;
    // parseDecimal fails on overflow, on a sign with no digits, and on exponent notation.
    EXPECT_FALSE(parseDecimal("99999999999999999999999", v));
    EXPECT_FALSE(parseDecimal("+", v));
    EXPECT_FALSE(parseDecimal("1e3", v));
}

TEST(ParamText, WriterClosesAndReadsBack) {
    ParamWriter w;
    ASSERT_TRUE(w.add("webname", "127.0.0.1:8631"));
    ASSERT_TRUE(w.add("datapath", "book/"));
    ASSERT_TRUE(w.add("empty", ""));
    std::string t = w.text();
    // Each entry is written as "!=!key!=!value", and one final "!=!" closes the last value.
    EXPECT_EQ(t, "!=!webname!=!127.0.0.1:8631!=!datapath!=!book/!=!empty!=!!=!");
    EXPECT_EQ(getparams(paramMarker("datapath"), t), "book/");
    EXPECT_EQ(getparams(paramMarker("empty"), t, "x"), "");
}

TEST(ParamText, WriterRefusesValuesThatFormMarkers) {
    // Each of these, placed next to the surrounding "!=!" delimiters, would form an extra marker.
    // For example, "=!x" after "!=!k!=!" gives "!=!=!x", which contains a second "!=!" starting
    // inside the first.
    const char* bad[] = {"a!=!b", "!=!", "=!x", "x!=", "!=!=!"};
    for (const char* v : bad) {
        SCOPED_TRACE(v);
        ParamWriter w;
        EXPECT_FALSE(w.add("k", v));
        // A refused value leaves the writer unchanged, so earlier entries are not partly written.
        EXPECT_TRUE(w.items().empty());
    }
    const char* good[] = {"a!b", "x=y", "!", "!x", "x!", "a=b=c"};
    for (const char* v : good) {
        SCOPED_TRACE(v);
        ParamWriter w;
        ASSERT_TRUE(w.add("k", v));
        ASSERT_TRUE(w.add("next", "n"));
        EXPECT_EQ(getparams(paramMarker("k"), w.text()), v);
        EXPECT_EQ(getparams(paramMarker("next"), w.text()), "n");
    }
    ParamWriter w;
    // Empty keys and keys containing a marker are refused as well.
    EXPECT_FALSE(w.add("", "v"));
    EXPECT_FALSE(w.add("a!=!b", "v"));
}

} // namespace
} // namespace qk::online
