#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// An entry's page (HTML as browsers forgive it) made into a strict XHTML document for an
// e-book: scripts, frames, objects and forms dropped, elements kept to a small set and nested
// as XHTML requires, named entities made numeric, pictures and links mapped through the
// caller. Everything here is UTF-8.
namespace qk::exports {

struct XhtmlLinks {
    // The book's href for a picture written `src` on the page; empty drops the picture.
    std::function<std::string(const std::string& src)> picture;
    // The document for an internal link target (the text after "http://ml-"); empty: no link.
    std::function<std::string(const std::string& target)> internal;
    // A linked stylesheet's text; nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::string& href)> stylesheet;
};

struct XhtmlContent {
    std::string body;  // well-formed XHTML content of <body>
    std::string css;   // style sheets of the page, pictures in them dropped
    std::string title; // the page's <title> text
};

// The page's bytes as UTF-8: kept when its charset or its bytes say UTF-8, else read as GBK.
std::string pageTextAsUtf8(std::string_view page);

XhtmlContent cleanPage(std::string_view pageUtf8, const XhtmlLinks& links);

// Text escaped for XML content and attribute values; characters XML forbids dropped.
std::string xmlEscape(std::string_view utf8);

// A complete XHTML 5 document in Chinese.
std::string xhtmlDocument(std::string_view titleUtf8, std::string_view css, std::string_view body);

} // namespace qk::exports
