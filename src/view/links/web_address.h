#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Real web addresses built from page links, and the pieces the web engine would otherwise
// rewrite (Chinese host labels, "##" markers).
namespace qk::view {

// RFC 3492 punycode of a label given as Unicode code points; nullopt on overflow.
std::optional<std::string> punycodeEncode(const std::u32string& label);
std::optional<std::u32string> punycodeDecode(std::string_view encoded);

// UTF-8 <-> code points (invalid bytes become U+FFFD).
std::u32string utf8ToCodePoints(std::string_view utf8);
std::string codePointsToUtf8(const std::u32string& cps);

// A host (UTF-8) with each non-ASCII label as "xn--" + punycode, lower-cased ASCII.
std::string hostToAscii(std::string_view hostUtf8);
// The reverse, for addresses the engine already rewrote.
std::string hostToUnicode(std::string_view asciiHost);

// A real address from a raw GBK href: Chinese host labels as punycode, "##" as the fragment
// mark "#", other non-ASCII bytes percent-encoded as UTF-8. The result is ASCII.
std::string toRealUrl(std::string_view rawHrefGbk);

// The raw address (GBK) from one the engine rewrote: "xn--" host labels decoded and "%XX"
// sequences of UTF-8 decoded, so "http://ml-" targets read as written.
std::string fromEngineUrl(std::string_view url);

// `link1Click`: what opening a web link does.
struct WebLinkAction {
    enum class Kind { OpenHomePage, OpenMail, OpenBrowser };
    Kind kind = Kind::OpenBrowser;
    std::string address; // UTF-8 ASCII-safe address for the desktop's opener
};
WebLinkAction webLinkAction(std::string_view targetGbk);

// "linebook-" addresses: the book key after "linebook-" (up to "bend" when present) and the
// argument list that starts a second copy of the program. nullopt when the key is empty or
// holds characters an address cannot hold (blanks, quotes, controls, <>`|\).
std::optional<std::string> linebookKey(std::string_view address);
std::vector<std::string> linebookCommand(std::string_view programPath, std::string_view key);

} // namespace qk::view
