#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The book's page template ("htmlmodel.htm") wrapping an entry's page or text.
namespace qk::view {

// Where the body marker sits and which of the two it is.
struct BodyMarker {
    std::size_t pos = 0;
    std::string text; // GBK "网页模板正文内容" or "qkebookhtm"
};

// The first marker form wins: "网页模板正文内容", else "qkebookhtm".
std::optional<BodyMarker> findBodyMarker(std::string_view templateText);

// Opening paragraph tag taken from the template before the marker: the last "<p..>" when it
// comes after the last "<td", else "<p>". Lower-cased, like the template scan.
std::string paragraphTagBefore(std::string_view templateText, std::size_t markerPos);

// Fills a template's text. `pageText` is used when `plainText` is empty (its body is taken);
// otherwise each line of `plainText` becomes a paragraph with the template's paragraph tag.
// The plain text and the entry name are HTML-escaped (both become markup). nullopt when the
// template has no marker, the page has no body, or the result is blank.
std::optional<std::string> fillTemplate(std::string_view templateText, std::string_view pageText,
                                        std::string_view plainText, std::string_view entryNameGbk);

// `getmaimhtm`: "" for an ordinary (or missing) template, the main frame's file name (GBK)
// for a frame template, "error" when that frame is missing or has no body marker.
std::string getmaimhtm(const std::filesystem::path& templatePath);

struct TemplateSetup {
    std::filesystem::path templatePath;   // "htmlmodel.htm"; a template is present when it exists
    std::string mainFrameName;            // from getmaimhtm
    std::filesystem::path bookDataFolder; // book data path + book id (frame templates)
};

struct TemplateResult {
    std::filesystem::path output;    // empty: nothing was written, nothing to show
    std::filesystem::path displayed; // what the page view should navigate to
};

// `htmlcmodel`: passes `page` (or, when `plainText` is given, that text) through the template.
// Without a template the result is `page` itself.
TemplateResult htmlcmodel(const std::filesystem::path& page, std::string_view plainText,
                          std::string_view entryNameGbk, const TemplateSetup& setup);

} // namespace qk::view
