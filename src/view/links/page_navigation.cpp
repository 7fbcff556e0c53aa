/*
 * Decides what a page-view navigation means and builds the script that catches reserved links.
 * classifyNavigation un-escapes the address and keeps a case-kept copy and a lower-cased copy at
 * the same positions. It checks, in order: "linebook-" addresses, missing local pages in the
 * content folder, and then the "ml-", "vi-" and "zs-" prefixes. Each match returns a decision;
 * other addresses are allowed. The script sends hrefs through the web channel object that the page
 * view exposes.
 */
#include "view/links/page_navigation.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/links/web_address.h"

namespace qk::view {

namespace fs = std::filesystem;

namespace {

// Decodes the three escapes the links rely on; ASCII case is kept (a lower-cased copy, whose
// positions are the same, drives the matching).
std::string normalise(std::string_view address) {
    // Example: "a%20b%7Bc" becomes "a b{c". Other escapes such as "%25" stay as written.
    std::string a = gbk::trim(address);
    for (auto [from, to] : {std::pair<const char*, const char*>{"%20", " "},
                            {"%7b", "{"},
                            {"%7B", "{"},
                            {"%7d", "}"},
                            {"%7D", "}"}})
        a = gbk::replaceAll(a, from, to);
    return a;
}

// Local path of a "file:" address, empty for others.
std::string localPath(const std::string& a) {
    if (a.rfind("file://", 0) == 0) return a.substr(7);
    if (a.rfind("file:", 0) == 0) return a.substr(5);
    if (!a.empty() && a.front() == '/') return a;
    return {};
}

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Cuts `text` at the first of `markers` (tested in order); returns the marker's length.
std::size_t cutAt(std::string_view text, std::initializer_list<std::string_view> markers,
                  std::size_t& at) {
    // The first marker in list order that occurs anywhere wins, not the earliest position. In
    // "a/gjz##b" with "##" listed first, the cut is at "##".
    for (auto m : markers) {
        at = gbk::find(text, m);
        if (at != std::string_view::npos) return m.size();
    }
    at = std::string_view::npos;
    return 0;
}

} // namespace

NavigationDecision classifyNavigation(std::string_view address, const NavigationContext& ctx) {
    NavigationDecision d;
    std::string o = normalise(address); // case kept: file paths and highlight texts
    std::string a = gbk::lower(o);      // same positions, for matching

    std::size_t book = gbk::find(a, "linebook-");
    if (book != std::string::npos) {
        // The key becomes a command-line argument: only address characters pass.
        auto key = linebookKey(o);
        if (!key) {
            d.action = NavigationDecision::Action::Cancel;
            return d;
        }
        d.action = NavigationDecision::Action::OpenBook;
        d.key = *key;
        d.command = linebookCommand(ctx.programPath, *key);
        return d;
    }

    // The file name is taken before any text in front of "http:" is dropped. Both copies are cut
    // at the same offset so their positions stay aligned.
    std::size_t slash = a.find_last_of("/\\");
    d.fileName = slash == std::string::npos ? o : o.substr(slash + 1);
    std::size_t http = gbk::find(a, "http:");
    if (http != std::string::npos && http > 0) {
        a = a.substr(http);
        o = o.substr(http);
    }

    // A missing page of the content folder is not navigated to.
    std::string local = localPath(o);
    if (!local.empty() && !ctx.catalogEmpty && ctx.currentKind != 1 && ctx.linkKind != 2) {
        std::string folder = safepath::toGbk(ctx.tempContentFolder);
        std::string lowLocal = gbk::lower(local);
        std::size_t htm = gbk::find(lowLocal, ".htm");
        // The folder prefix and ".htm" are matched without regard to case. ".html" is covered by
        // also stepping over an "l".
        if (!folder.empty() && startsWith(lowLocal, gbk::lower(folder)) &&
            htm != std::string::npos) {
            std::size_t after = htm + 4;
            if (after < lowLocal.size() && lowLocal[after] == 'l') ++after;
            bool fragment = after < lowLocal.size() && lowLocal[after] == '#';
            fs::path p = safepath::fromGbk(local.substr(0, after));
            std::error_code ec;
            bool exists = ctx.fileExists ? ctx.fileExists(p) : fs::exists(p, ec);
            // A fragment skips the check. For example, "/tmp/c/p.html#x" is allowed even when
            // p.html is missing.
            if (!fragment && !exists) {
                d.action = NavigationDecision::Action::Cancel;
                return d;
            }
        }
    }

    // This is set for every address that reaches this point, including ones that end up as a plain
    // Allow.
    d.leaveDesignMode = !ctx.browseOnly && ctx.currentKind == 10 && !ctx.surfingWeb;

    std::size_t from = 0;
    enum { None, Entry, File, Note } kind = None;
    bool longForm = false;
    if (startsWith(a, "http://ml-") || startsWith(a, "http://vi-")) {
        kind = a[7] == 'm' ? Entry : File;
        from = 10;
        longForm = true;
    } else if (startsWith(a, "http:ml-") || startsWith(a, "http:vi-")) {
        kind = a[5] == 'm' ? Entry : File;
        from = 8;
    } else if (startsWith(a, "http://zs-") || startsWith(a, "http:zs-")) {
        kind = Note;
        from = gbk::find(a, "zs-");
        d.key = o.substr(from + 3);
        if (!d.key.empty() && d.key.back() == '/') d.key.pop_back();
    }
    // An address without a reserved prefix is allowed, with only fileName and leaveDesignMode set.
    if (kind == None) return d;
    std::string target = o.substr(from);
    if ((longForm || kind == Note) && !target.empty() && target.back() == '/') target.pop_back();

    if (kind == File) {
        std::size_t at = 0;
        std::size_t len = cutAt(target, {"##", "%%3", "/gjz"}, at);
        if (at == std::string::npos) {
            std::string low = gbk::lower(target);
            len = cutAt(low, {"/gjz"}, at);
        }
        if (at != std::string::npos) {
            if (len == 2) len = std::min<std::size_t>(3, target.size() - at);
            d.marker = gbk::lower(target.substr(at, len));
            target = gbk::trim(target.substr(0, at));
        }
        d.action = NavigationDecision::Action::FileLink;
        d.target = target;
        return d;
    }
    // An entry or annotation target that names an .htm page falls through to Allow, so the engine
    // loads it.
    if (a != "about:blank" && gbk::find(gbk::lower(target), ".htm") == std::string::npos) {
        std::string low = gbk::lower(target);
        std::size_t at = 0;
        std::size_t len = cutAt(low, {"/gjz", "##", "%%"}, at);
        // A marker at position 0 is not cut. The highlight is whatever follows the marker.
        if (at != std::string::npos && at > 0) {
            d.highlight = target.substr(at + len);
            target = gbk::trim(target.substr(0, at));
        }
        d.action = kind == Entry ? NavigationDecision::Action::EntryLink
                                 : NavigationDecision::Action::Annotation;
        d.target = target;
        return d;
    }
    return d;
}

std::string engineLinkCatchScript(std::string_view channelObject) {
    std::string obj;
    // Only identifier characters are kept, so the name can be spliced into the script as a
    // property name.
    for (char c : channelObject)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            obj += c;
    if (obj.empty()) obj = "qkLinks";
    // The window flag stops a second injection from adding a second listener. Hrefs clicked before
    // the channel connects are queued and sent once it does. The listener runs in the capture
    // phase and reads getAttribute, so it gets the href as written before the page can act on the
    // click.
    return "(function(){\n'use strict';\n"
           "if (window.__qkLinkCatch) return; window.__qkLinkCatch = true;\n"
           "var reserved = /http:(\\/\\/)?(ml|vi|zs)-|linebook-/i;\n"
           "var target = null, pending = [];\n"
           "function send(h){ if (target) target.follow(h); else pending.push(h); }\n"
           "if (typeof QWebChannel !== 'undefined' && window.qt && qt.webChannelTransport) {\n"
           "  new QWebChannel(qt.webChannelTransport, function(ch){ target = ch.objects." +
           obj +
           "; var p = pending; pending = []; p.forEach(send); });\n"
           "}\n"
           "document.addEventListener('click', function(e){\n"
           "  if (e.button !== 0) return;\n"
           "  var a = e.target && e.target.closest ? e.target.closest('a[href],area[href]') : "
           "null;\n"
           "  if (!a) return;\n"
           "  var h = a.getAttribute('href');\n"
           "  if (!h || !reserved.test(h)) return;\n"
           "  e.preventDefault(); e.stopImmediatePropagation();\n"
           "  send(h);\n"
           "}, true);\n"
           "})();\n";
}

} // namespace qk::view
