/*
 * Builds the reader-side scripts in two forms: text appended to page files in the book format, and
 * UTF-8 JavaScript for the web engine. The stored scroll byte passes through scrollInterval,
 * fasterInterval and slowerInterval. readingScript assembles the appended text, and htmlgdcopy
 * writes it only to read-only pages whose path contains ".htm". engineGuardScript and
 * engineScrollScript each set a window flag, so injecting either one twice installs its handlers
 * once.
 */
#include "view/page/reading_scripts.h"

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/page/page_text.h"

namespace qk::view {

// Example: a stored 0 or 250 gives 25, while 120 gives 120.
int scrollInterval(std::uint8_t stored) {
    return (stored >= 1 && stored <= 200) ? stored : 25;
}

// Example: 25 becomes 18, and 5 becomes 1 after clamping, so repeated presses settle at 1.
std::uint8_t fasterInterval(std::uint8_t stored) {
    int v = stored == 0 ? 25 : stored;
    v -= 7;
    return static_cast<std::uint8_t>(v < 1 ? 1 : v);
}

// The clamp keeps the result within uint8_t and within the range scrollInterval accepts. Example:
// 198 becomes 200.
std::uint8_t slowerInterval(std::uint8_t stored) {
    int v = stored == 0 ? 25 : stored;
    v += 7;
    return static_cast<std::uint8_t>(v > 200 ? 200 : v);
}

namespace {

// Lines appended under copy protection. Each one cancels a browser action by setting the event's
// returnValue to false.
const char* const kGuardLines[] = {
    " document.ondragstart=new Function(\"event.returnValue=false;\");",
    " document.onbeforecopy=new Function(\"event.returnValue=false;\");",
    " document.oncontextmenu=new Function(\"event.returnValue=false;\");",
    " document.onkeydown=new Function(\"event.returnValue=false;\");",
};
const char* const kSelectLine =
    " document.onselectstart =new Function(\"event.returnValue=false;\");";

} // namespace

// With auto-scroll on, the guard lines go into the same script block and clearClipboard stays
// false. With auto-scroll off, only copy protection produces text, in its own block that also asks
// for the clipboard to be cleared. With both off, the text is empty.
ReadingScript readingScript(const ReadingScriptOptions& o) {
    ReadingScript r;
    if (!o.autoScrollOff) {
        // The stored byte is checked here, so an out-of-range value becomes 25 in the setInterval
        // call.
        const std::string n = std::to_string(scrollInterval(o.storedInterval));
        const std::string lines[] = {
            "<script language=\"javascript\">",
            "var currentpos,timer;",
            "function initialize()",
            "{",
            "  timer=setInterval(\"scrollwindow()\"," + n + ");",
            "}",
            "function sc(){",
            "if (event.button==1){",
            "  clearInterval(timer);",
            "}",
            "} ",
            "function scrollwindow()",
            " {",
            "   currentpos=document.body.scrollTop;",
            "   window.scroll(0,++currentpos);",
            "   if (currentpos != document.body.scrollTop)",
            "     clearInterval(timer);",
            " }",
            " document.onmousedown=sc",
            " document.ondblclick=initialize",
        };
        for (const auto& l : lines)
            r.text += l + "\n";
        if (o.copyProtected) {
            for (const char* l : kGuardLines)
                r.text += std::string(l) + "\n";
            if (o.catalogTabActive) r.text += std::string(kSelectLine) + "\n";
        }
        r.text += " </script>";
        return r;
    }
    if (o.copyProtected) {
        r.text = "<Script Language=\"javascript\">";
        for (const char* l : kGuardLines)
            r.text += std::string(l) + "\n";
        if (o.catalogTabActive) r.text += std::string(kSelectLine) + "\n";
        r.text += " </Script>";
        r.clearClipboard = true;
    }
    return r;
}

ReadingScript htmlgdcopy(const std::filesystem::path& page, bool readOnlyFlag,
                         bool textViewReadOnly, const ReadingScriptOptions& options,
                         Status* status) {
    std::string path = gbk::lower(safepath::toGbk(page));
    // Both conditions must hold: the lower-cased GBK path contains ".htm", and at least one
    // read-only flag is set. Otherwise nothing is written and an empty result comes back.
    if (path.find(".htm") == std::string::npos || !(readOnlyFlag || textViewReadOnly)) return {};
    ReadingScript r = readingScript(options);
    // An empty script is returned without touching the file or `status`.
    if (r.text.empty()) return r;
    Status s = appendText(page, r.text);
    // `status` may be null. When appending fails, the error goes there and the returned script is
    // emptied, so non-empty text means the bytes were appended.
    if (status) *status = s;
    if (!s) return {};
    return r;
}

std::string engineGuardScript(const PageGuard& g) {
    // With neither guard set, the result is an empty string.
    if (!g.noCopy && !g.noPrint) return {};
    std::string js = "(function(){\n'use strict';\n"
                     "if (window.__qkGuard) return; window.__qkGuard = true;\n"
                     "function stop(e){ e.preventDefault(); e.stopImmediatePropagation(); "
                     "return false; }\n";
    // Every handler is registered in the capture phase (third argument true), so it runs before
    // handlers on the page's own elements.
    if (g.noCopy) {
        js += "['contextmenu','copy','cut','dragstart','beforecopy'].forEach(function(t){"
              "document.addEventListener(t, stop, true); });\n";
        // Selecting is refused even where the appended script allows it: under X11 any
        // selection the engine makes fills the primary selection, which is a copy.
        js += "document.addEventListener('selectstart', stop, true);\n"
              "document.addEventListener('selectionchange', function(){ "
              "var s = window.getSelection(); if (s && s.rangeCount && !s.isCollapsed) "
              "s.removeAllRanges(); }, true);\n"
              "var st = document.createElement('style');\n"
              "st.textContent = '*{-webkit-user-select:none !important;"
              "user-select:none !important;}';\n"
              "(document.head || document.documentElement).appendChild(st);\n";
        // Keys: copy, cut, select all, save and view source are refused; moving keys pass.
        js += "document.addEventListener('keydown', function(e){ var k = (e.key || '')"
              ".toLowerCase(); if ((e.ctrlKey || e.metaKey) && ['c','x','a','s','u','insert']"
              ".indexOf(k) >= 0) return stop(e); if (e.shiftKey && k === 'f10') return stop(e); "
              "if (k === 'contextmenu') return stop(e); }, true);\n"
              "document.addEventListener('auxclick', function(e){ if (e.button === 1) "
              "return stop(e); }, true);\n";
    }
    if (g.noPrint) {
        // Printing is refused three ways: window.print becomes a no-op, Ctrl or Cmd+P is
        // cancelled, and a print stylesheet hides the page if printing still starts.
        js += "window.print = function(){};\n"
              "document.addEventListener('keydown', function(e){ if ((e.ctrlKey || e.metaKey) "
              "&& (e.key || '').toLowerCase() === 'p') return stop(e); }, true);\n"
              "var ps = document.createElement('style');\n"
              "ps.textContent = '@media print{html,body{display:none !important;}}';\n"
              "(document.head || document.documentElement).appendChild(ps);\n";
    }
    js += "})();\n";
    return js;
}

std::string engineScrollScript(int intervalMs) {
    // Uses the same 1-200 range and default of 25 as scrollInterval, applied to the milliseconds
    // passed in.
    if (intervalMs < 1 || intervalMs > 200) intervalMs = 25;
    // A double click clears any running timer before starting a new one, so intervals never stack.
    // A step that leaves scrollTop unchanged means the end was reached and stops the timer.
    return "(function(){\n'use strict';\n"
           "if (window.__qkScroll) return; window.__qkScroll = true;\n"
           "var timer = null;\n"
           "function el(){ return document.scrollingElement || document.documentElement; }\n"
           "function step(){ var e = el(); var before = e.scrollTop; window.scrollBy(0, 1); "
           "if (e.scrollTop === before) { clearInterval(timer); timer = null; } }\n"
           "document.addEventListener('dblclick', function(){ if (timer) clearInterval(timer); "
           "timer = setInterval(step, " +
           std::to_string(intervalMs) +
           "); }, true);\n"
           "document.addEventListener('mousedown', function(e){ if (e.button === 0 && timer) { "
           "clearInterval(timer); timer = null; } }, true);\n"
           "})();\n";
}

} // namespace qk::view
