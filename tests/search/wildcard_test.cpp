#include <gtest/gtest.h>

#include "search/wildcard.h"
#include "search_test_support.h"

namespace {

using searchtest::G;

TEST(Wildcard, MatchesLines) {
    struct Case {
        const char* pattern;
        const char* line;
        bool match;
    };
    const Case cases[] = {
        {"年*月*日*周", "2008年5月12日星期一周记", true},
        {"年*月*日*周", "2008年5月12日", false},
        {"年*月", "这一年的三月", true},
        {"年*月", "三月一年", false},
        {"*年", "2008年", false}, // a leading wildcard never matches
        {"?年", "2008年", false},
        {"", "anything", false},
        {"ab?d", "zzABcDww", true}, // case folded, "?" is one byte
        {"ab?d", "abcxd", false},   // after "?" the next piece must follow at once
        {"年??日", "年十日", true}, // a Chinese character is two bytes
        {"年??日", "年1日", false},
        {"ab*", "xxabyy", true}, // whatever follows the last piece is ignored
        {"ab???", "ab", true},   // a run past the end just empties the rest
        {"ab?c", "ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qk::search::WildcardPattern(G(c.pattern)).matches(G(c.line)), c.match)
            << c.pattern << " / " << c.line;
}

TEST(Wildcard, CompilesPiecesAndGaps) {
    const qk::search::WildcardPattern p("AB??c*?d*");
    ASSERT_EQ(p.pieces().size(), 3u);
    EXPECT_EQ(p.pieces()[0].text, "ab");
    EXPECT_EQ(p.pieces()[0].gap, 2u);
    EXPECT_EQ(p.pieces()[1].text, "c");
    EXPECT_EQ(p.pieces()[1].gap, 0u); // a "*" in the run
    EXPECT_EQ(p.pieces()[2].text, "d");
}

} // namespace
