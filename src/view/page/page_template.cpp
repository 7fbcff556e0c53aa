/*
 * Fills an entry's page into the book's HTML template at a body marker, using either a plain
 * template or the main frame of a frameset template. findBodyMarker and paragraphTagBefore find
 * where and how the text goes, and fillTemplate builds the filled text. getmaimhtm finds a
 * frameset's main-frame page name. htmlcmodel writes the result and reports which file holds the
 * output and which one is shown.
 */
#include "view/page/page_template.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/gbk_literal.h"
#include "view/page/html_escape.h"
#include "view/page/page_text.h"

namespace qk::view {

namespace fs = std::filesystem;

std::optional<BodyMarker> findBodyMarker(std::string_view text) {
    // The GBK marker is tried before "qkebookhtm"; the match is found without case, and the result
    // carries the marker's own spelling.
    for (const std::string& m : {G("网页模板正文内容"), std::string("qkebookhtm")}) {
        std::size_t at = gbk::findNoCase(text, m);
        if (at != std::string_view::npos) return BodyMarker{at, m};
    }
    return std::nullopt;
}

std::string paragraphTagBefore(std::string_view text, std::size_t markerPos) {
    std::string low = gbk::lower(text.substr(0, markerPos));
    std::size_t p = low.rfind("<p");
    std::size_t td = low.rfind("<td");
    if (p == std::string::npos) return "<p>";
    // A "<td" after the last "<p" means the marker sits in a table cell with no paragraph of its
    // own, so a bare "<p>" is used.
    if (td != std::string::npos && td > p) return "<p>";
    std::string full = gbk::lower(text);
    std::size_t gt = full.find('>', p);
    if (gt == std::string::npos) return "<p>";
    // The tag comes back lowercased, attributes included.
    return full.substr(p, gt - p + 1);
}

std::optional<std::string> fillTemplate(std::string_view tpl, std::string_view pageText,
                                        std::string_view plainText, std::string_view entryName) {
    auto marker = findBodyMarker(tpl);
    if (!marker) return std::nullopt;
    std::string body;
    if (plainText.empty()) {
        auto inner = bodyInner(pageText);
        if (!inner) return std::nullopt;
        body = std::move(*inner);
    } else {
        const std::string tag = paragraphTagBefore(tpl, marker->pos);
        body = tag + htmlEscape(plainText) + "</p>";
        // Each CR LF ends a paragraph and opens a new one with the same tag: "a\r\nb" with "<p>"
        // gives "<p>a</p><p>b</p>".
        body = gbk::replaceAll(body, "\r\n", "</p>" + tag);
    }
    std::string out(tpl);
    // A blank template gives nullopt even when the page has a body.
    if (gbk::trim(out).empty()) return std::nullopt;
    out = gbk::replaceAll(out, G("[文档标题]"), htmlEscape(entryName));
    out = replSubstr(out, marker->text, body);
    return out;
}

std::string getmaimhtm(const fs::path& templatePath) {
    auto text = readText(templatePath);
    if (!text) return {};
    std::string low = gbk::lower(*text);
    // Empty means the template is not a frameset, or could not be read.
    if (low.find("</frameset>") == std::string::npos) return {};
    std::size_t at = low.find("<frame name=\"main\"");
    if (at == std::string::npos) at = low.find("<frame name=main");
    // "error" means a frameset whose main frame, or that frame's page, cannot be used.
    if (at == std::string::npos) return "error";
    std::string_view rest = std::string_view(low).substr(at);
    // File names keep their case: cut them from the original text at the same positions.
    std::string_view orig = std::string_view(*text).substr(at);
    std::string name;
    std::size_t src = rest.find("src=\"");
    if (src != std::string_view::npos) {
        std::size_t b = src + 5;
        std::size_t e = rest.find('"', b);
        // A quoted src runs to the next quote, or to the end of the text when there is none.
        name = std::string(orig.substr(b, e == std::string_view::npos ? e : e - b));
    } else if ((src = rest.find("src=")) != std::string_view::npos) {
        std::size_t b = src + 4;
        std::size_t e = rest.find('"', b);
        // An unquoted src ends at a quote, else at the next space.
        if (e == std::string_view::npos) e = rest.find(' ', b);
        name = std::string(orig.substr(b, e == std::string_view::npos ? e : e - b));
    } else {
        return "error";
    }
    // The frame's page must be a plain name beside the template.
    auto framePath = safepath::resolveInside(templatePath.parent_path(), name);
    if (!framePath) return "error";
    auto frameText = readText(*framePath);
    // The frame page must exist and carry a body marker for the template to be usable.
    if (!frameText || !findBodyMarker(*frameText)) return "error";
    return name;
}

TemplateResult htmlcmodel(const fs::path& page, std::string_view plainText,
                          std::string_view entryName, const TemplateSetup& setup) {
    std::error_code ec;
    // Without a template file the page stays where it is and is also the page shown.
    if (setup.templatePath.empty() || !fs::is_regular_file(setup.templatePath, ec))
        return {page, page};

    TemplateResult result{page, page};
    fs::path toFill = setup.templatePath;
    // A main frame name of "error" is treated like an empty one, so the template is filled
    // directly.
    const bool frame = !setup.mainFrameName.empty() && setup.mainFrameName != "error";
    if (frame) {
        auto frameset = readText(setup.templatePath);
        // From here on, each failure returns a default TemplateResult instead of the page paths.
        if (!frameset) return {};
        auto framePage = safepath::resolveInside(setup.bookDataFolder, setup.mainFrameName);
        if (!framePage) return {};
        fs::path frameset1 = setup.templatePath.parent_path() / "htmlmodel1.htm";
        // htmlmodel1.htm is a copy of the frameset with the main-frame name replaced by the page's
        // file name, so the frameset shows the filled page.
        std::string replaced =
            replSubstr(*frameset, setup.mainFrameName, safepath::toGbk(page.filename()));
        if (!writeText(frameset1, replaced)) return {};
        toFill = *framePage;
        // In frame mode the filled page goes into the book's data folder under the page's name,
        // and the frameset copy is the one displayed.
        result.output = setup.bookDataFolder / page.filename();
        result.displayed = frameset1;
    }

    auto tpl = readText(toFill);
    if (!tpl) return {};
    std::string pageText;
    if (plainText.empty()) {
        auto p = readText(page);
        if (!p) return {};
        pageText = std::move(*p);
    }
    auto filled = fillTemplate(*tpl, pageText, plainText, entryName);
    if (!filled) return {};
    // The page is removed only after its text was read, because in the plain case the output has
    // the same path.
    fileutil::removeQuietly(page);
    if (!writeText(result.output, *filled)) return {};
    return result;
}

} // namespace qk::view
