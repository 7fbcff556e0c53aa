#pragma once

#include <string>
#include <string_view>

// Addresses of the network search and of the address bar. The book portal's search page is
// "search/indexsearch.asp" on the server base. Query texts are GBK and are percent-encoded
// where they go into an address, so "&", "#" and blanks stay part of the query.
namespace qk::search {

inline constexpr std::string_view kPortalSearchPage = "search/indexsearch.asp";

// The portal search address of a server base ("http://host/path/"): base + the search page.
std::string portalSearchAddress(std::string_view serverBase);

// `websearch`: a query holding "https:", "http:" or "www." (any case) is itself the address;
// any other goes to the portal search with the book and the user. "http://" is put before an
// address that does not start with "http".
std::string websearchAddress(std::string_view queryGbk, std::string_view portalSearch,
                             std::string_view bookId, std::string_view userId);

// `urlbClick`: the trimmed text is a search when it holds no "." or any byte above 128; else
// an address, "http://" put before it unless it starts so or its second character is ":".
std::string addressBarTarget(std::string_view textGbk, std::string_view portalSearch);

} // namespace qk::search
