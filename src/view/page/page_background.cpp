/*
 * Gives a book's background picture to HTML pages, either by rewriting the page file's "<body" tag
 * or, for a page already loaded, by a script built from a BackgroundRepair. getbackfile and
 * backgroundFileExists decide whether a background value already names a real file under the
 * page's folder, and only then is the page's own background kept. sethtmlbak reads the file and
 * goes through sethtmlbakText and setbodyfile, while savebkimageDecision and
 * backgroundRepairScript make the same choice for the page on screen.
 */
#include "view/page/page_background.h"

#include <system_error>

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/page/html_escape.h"
#include "view/page/page_text.h"

namespace qk::view {

namespace fs = std::filesystem;

std::optional<std::string> getbackfile(std::string_view value) {
    std::string low = gbk::lower(value);
    // Either test rejects the value; the "files" test runs on the lowercased copy, so "A.FILES"
    // passes too.
    if (low.find("files") == std::string::npos || value.find("..") != std::string_view::npos)
        return std::nullopt;
    // Example: "a.files/b%20c.jpg" becomes "a.files\b c.jpg".
    std::string v = gbk::replaceAll(value, "/", "\\");
    v = gbk::replaceAll(v, "%20", " ");
    return v;
}

bool backgroundFileExists(const fs::path& folder, std::string_view relative) {
    auto p = safepath::resolveInside(folder, relative);
    std::error_code ec;
    // The error_code form keeps a missing or unreadable path from throwing; such a path just
    // counts as absent.
    return p && fs::is_regular_file(*p, ec);
}

std::string setbodyfile(std::string_view tag, std::string_view picture, const fs::path& folder,
                        bool fixedBackground) {
    const std::string pic = htmlEscape(picture);
    std::string out;
    std::size_t at = gbk::findNoCase(tag, "background=");
    if (at != std::string_view::npos) {
        // 11 is the length of "background=", so v is the first character of the value.
        std::size_t v = at + 11;
        auto keeps = [&](std::string_view value) {
            auto rel = getbackfile(value);
            return rel && backgroundFileExists(folder, *rel);
        };
        if (v < tag.size() && tag[v] == '"') {
            std::size_t e = tag.find('"', v + 1);
            // Without a closing quote, the last character (normally the tag's '>') ends the value.
            if (e == std::string_view::npos) e = tag.size() - 1;
            std::string_view value = tag.substr(v + 1, e - v - 1);
            if (keeps(value))
                out = std::string(tag);
            else
                out = std::string(tag.substr(0, v + 1)) + pic + std::string(tag.substr(e));
        } else {
            std::size_t sp = tag.find(' ', v);
            // The value runs to the next space, else up to the last character, which is taken to
            // be '>'.
            std::size_t e = sp != std::string_view::npos ? sp : (tag.empty() ? 0 : tag.size() - 1);
            std::string_view value = tag.substr(v, e > v ? e - v : 0);
            if (keeps(value))
                out = std::string(tag);
            else
                out = std::string(tag.substr(0, v)) + "\"" + pic + "\">";
        }
    } else {
        // The attribute goes just after the five characters of "<body": "<body bgcolor=red>"
        // becomes "<body background="p" bgcolor=red>".
        out = "<body background=\"" + pic + "\"" + std::string(tag.size() > 5 ? tag.substr(5) : "");
    }
    if (fixedBackground && gbk::findNoCase(out, "bgproperties") == std::string::npos &&
        !out.empty()) {
        // Drops the last character, expected to be the closing '>', so the new attribute lands
        // inside the tag.
        out.pop_back();
        out += " bgproperties=\"fixed\">";
    }
    return out;
}

std::optional<std::string> sethtmlbakText(std::string_view page, std::string_view picture,
                                          const fs::path& folder, bool fixedBackground) {
    std::size_t b = gbk::findNoCase(page, "<body");
    if (b == std::string_view::npos) {
        std::size_t h = gbk::findNoCase(page, "</head>");
        if (h == std::string_view::npos) return std::nullopt;
        // 7 is the length of "</head>"; a new body tag goes right after it, and the rest of the
        // page is trimmed.
        std::string out(page.substr(0, h + 7));
        out += "<body background=\"" + htmlEscape(picture) + "\"";
        if (fixedBackground) out += " bgproperties=\"fixed\"";
        out += ">";
        out += gbk::trim(page.substr(h + 7));
        return out;
    }
    std::size_t gt = page.find('>', b);
    if (gt == std::string_view::npos) return std::nullopt;
    std::string out(page.substr(0, b));
    // The tag handed on includes its '>', which setbodyfile relies on when it edits the end of the
    // tag.
    out += setbodyfile(page.substr(b, gt - b + 1), picture, folder, fixedBackground);
    out.append(page.substr(gt + 1));
    return out;
}

Status sethtmlbak(const fs::path& page, const fs::path& picture, bool force, bool fixedBackground) {
    std::error_code ec;
    // A missing picture without force, or a missing page, leaves the file untouched and still
    // returns a default status.
    if (!(force || fs::is_regular_file(picture, ec)) || !fs::is_regular_file(page, ec)) return {};
    auto text = readText(page);
    if (!text) return Status::error("cannot read page: " + page.string());
    auto changed =
        sethtmlbakText(*text, safepath::toGbk(picture), page.parent_path(), fixedBackground);
    if (!changed) return {};
    return writeText(page, *changed);
}

BackgroundRepair savebkimageDecision(std::string_view current, const fs::path& displayedFolder,
                                     const fs::path& picture, bool force, bool fixedBackground) {
    BackgroundRepair r;
    std::error_code ec;
    if (!fs::is_regular_file(picture, ec)) return r;
    r.setFixed = fixedBackground;
    // With no current background only the fixed flag is applied; force alone does not set a
    // picture.
    if (current.empty()) return r;
    std::string_view value = current;
    std::size_t slashes = value.find("///");
    if (slashes != std::string_view::npos) value = value.substr(slashes + 3);
    auto rel = getbackfile(value);
    bool exists = rel && backgroundFileExists(displayedFolder, *rel);
    if (force || !exists) r.newBackground = safepath::toGbk(picture);
    return r;
}

std::string bodyBackgroundValue(std::string_view page) {
    const std::size_t b = gbk::findNoCase(page, "<body");
    if (b == std::string_view::npos) return {};
    const std::size_t gt = page.find('>', b);
    // Without a '>', the tag runs to the end of the page.
    const std::string_view tag = page.substr(b, gt == std::string_view::npos ? gt : gt - b);
    const std::size_t at = gbk::findNoCase(tag, "background=");
    if (at == std::string_view::npos) return {};
    std::string_view v = tag.substr(at + 11);
    if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
        const std::size_t e = v.find(v[0], 1);
        // Keeps the text between matching quotes; an unclosed quote takes the rest of the tag.
        return std::string(v.substr(1, e == std::string_view::npos ? e : e - 1));
    }
    return std::string(v.substr(0, v.find(' ')));
}

std::string backgroundRepairScript(const BackgroundRepair& r) {
    if (!r.setFixed && !r.newBackground) return {};
    std::string js = "(function(){var b=document.body;if(!b||b.tagName!=='BODY')return;";
    if (r.setFixed)
        js += "b.setAttribute('bgproperties','fixed');b.style.backgroundAttachment='fixed';";
    if (r.newBackground) {
        // The script is UTF-8, so the GBK path is converted before it becomes a file URL.
        std::string url = "file://" + gbk::toUtf8(*r.newBackground);
        js += "b.setAttribute('background'," + jsStringLiteral(url) + ");";
        // JSON.stringify quotes the URL at run time, so spaces or parentheses in it do not end the
        // CSS url().
        js += "b.style.backgroundImage='url('+JSON.stringify(" + jsStringLiteral(url) + ")+')';";
    }
    js += "})();";
    return js;
}

} // namespace qk::view
