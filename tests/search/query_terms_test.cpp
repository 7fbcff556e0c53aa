/*
 * Tests getfindstr, which splits a search query into terms at plus signs; the full-width plus
 * splits only when the query has no ASCII plus.
 */
#include <gtest/gtest.h>

#include "search/query_terms.h"
#include "search_test_support.h"

namespace {

using searchtest::G;

TEST(QueryTerms, SplitsAtPlusSigns) {
    struct Case {
        const char* query;
        std::vector<const char*> terms;
    };
    // A plus at either end stays text, a doubled plus keeps one as text, and at most ten terms are
    // made, the tenth taking the rest.
    const Case cases[] = {
        {"中国+北京", {"中国", "北京"}},
        {"中国＋北京", {"中国", "北京"}},
        {"中国＋北京+上海", {"中国＋北京", "上海"}}, // the ASCII plus wins
        {"K+", {"K+"}},
        {"K++", {"K+"}},
        {"+K", {"+K"}},
        {"a++b", {"a+", "b"}},
        {"＋＋中", {"＋＋中"}},
        {"", {""}},
        {"a+b+c+d+e+f+g+h+i+j+k+l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j+k+l"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want;
        for (const char* t : c.terms)
            want.push_back(G(t));
        EXPECT_EQ(qk::search::getfindstr(G(c.query)), want) << c.query;
    }
}

TEST(QueryTerms, LiteralPlusKeepsTheWholeText) {
    EXPECT_EQ(qk::search::getfindstr("a+b", true), std::vector<std::string>{"a+b"});
}

} // namespace
