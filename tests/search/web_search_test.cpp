/*
 * Tests building network search addresses from a book address, and turning address bar input into
 * either an address or a portal search.
 */
#include <gtest/gtest.h>

#include "search/web_search.h"
#include "search_test_support.h"

namespace {

namespace s = qk::search;
using searchtest::G;

TEST(WebSearch, NetworkSearchAddresses) {
    const std::string portal = s::portalSearchAddress("http://host/book");
    EXPECT_EQ(portal, "http://host/book/search/indexsearch.asp");
    // Query bytes are percent-encoded in upper-case hex, and bkid and useid follow even when
    // empty.
    EXPECT_EQ(s::websearchAddress("a&b #c", portal, "bk1", "u1"),
              portal + "?linkcs=a%26b%20%23c&bkid=bk1&useid=u1");
    EXPECT_EQ(s::websearchAddress(G("中"), portal, "bk1", ""),
              portal + "?linkcs=%D6%D0&bkid=bk1&useid=");
    EXPECT_EQ(s::websearchAddress("www.example.org/x", portal, "b", "u"),
              "http://www.example.org/x");
    EXPECT_EQ(s::websearchAddress("HTTPS://a.org", portal, "b", "u"), "HTTPS://a.org");
    EXPECT_EQ(s::websearchAddress("q", "host/search/indexsearch.asp", "b", "u"),
              "http://host/search/indexsearch.asp?linkcs=q&bkid=b&useid=u");
}

TEST(WebSearch, AddressBar) {
    const std::string portal = "http://h/search/indexsearch.asp";
    // Surrounding blanks are trimmed, and a local path is kept as typed.
    EXPECT_EQ(s::addressBarTarget("  example.org ", portal), "http://example.org");
    EXPECT_EQ(s::addressBarTarget("c:\\doc.htm", portal), "c:\\doc.htm");
    EXPECT_EQ(s::addressBarTarget("http://a.b/c", portal), "http://a.b/c");
    // Text that is not an address searches the portal with linkcs only, without bkid or useid; a
    // name ending in .htm counts as such text.
    EXPECT_EQ(s::addressBarTarget("words only", portal), portal + "?linkcs=words%20only");
    EXPECT_EQ(s::addressBarTarget(G("中文.htm"), portal), portal + "?linkcs=%D6%D0%CE%C4.htm");
}

} // namespace
