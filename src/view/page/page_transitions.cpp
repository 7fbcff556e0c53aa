/*
 * Turns the transition settings into two outputs: the revealTrans META text appended to stored
 * pages, and a CSS keyframe animation that the web engine runs. transitionApplies decides whether
 * htmlxgshow runs for an entry, and pageEnterTransition reads the number back out of a page.
 * engineTransitionScript maps that number through effectFor and effectScript to JavaScript.
 * Numbers without a listed effect fall back to a fade, and numbers outside 0-22 pick an effect at
 * random in the browser.
 */
#include "view/page/page_transitions.h"

#include "view/content_kind.h"

#include <system_error>

#include "shell/gbk.h"
#include "view/page/page_text.h"

namespace qk::view {

// Example: an HTML page qualifies under mode 2 or 3 and a GIF under mode 1 or 3. A kind that is
// neither HTML nor one of the five picture kinds never qualifies.
bool transitionApplies(int kind, int mode) {
    if (kind == view::kind::Html) return mode == 2 || mode == 3;
    bool picture = kind == view::kind::Jpeg || kind == view::kind::Gif ||
                   kind == view::kind::Icon || kind == view::kind::Tiff ||
                   kind == view::kind::Bitmap;
    return picture && (mode == 1 || mode == 3);
}

std::string transitionMetaText(int number, int mode) {
    const std::string n = std::to_string(number);
    std::string text =
        "<META http-equiv=\"Page-Enter\" content=revealTrans(Duration=\"3\",Transition=\"" + n +
        "\")>";
    // Only mode 10 adds the exit tag, joined to the enter tag by a lone CR rather than CR LF.
    if (mode == 10)
        text +=
            "\r<META http-equiv=\"Page-Exit\" content=revealTrans(Duration=\"3\",Transition=\"" +
            n + "\")>";
    return text;
}

Status htmlxgshow(const std::filesystem::path& page, int mode, int number) {
    std::error_code ec;
    // A missing page is not an error: nothing is appended and an empty Status comes back.
    if (!std::filesystem::is_regular_file(page, ec)) return {};
    return appendText(page, transitionMetaText(number, mode));
}

std::optional<int> pageEnterTransition(std::string_view page) {
    std::size_t at = gbk::findNoCase(page, "Page-Enter");
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t t = gbk::findNoCase(page, "Transition=", at);
    if (t == std::string_view::npos) return std::nullopt;
    // Skips the 11 characters of "Transition=", then any quotes or spaces before the digits.
    t += 11;
    while (t < page.size() && (page[t] == '"' || page[t] == ' '))
        ++t;
    int v = 0;
    bool any = false;
    // Digits stop being read once the value reaches 1000, so at most four are taken and the int
    // cannot overflow. Example: "12345" yields 1234.
    while (t < page.size() && page[t] >= '0' && page[t] <= '9' && v < 1000) {
        v = v * 10 + (page[t] - '0');
        ++t;
        any = true;
    }
    if (!any) return std::nullopt;
    return v;
}

namespace {

// How each revealTrans number is drawn: a clip of the page growing in ("grow"), a cover over
// the page shrinking away ("cover"), or a plain fade or blur.
struct Effect {
    const char* kind; // "grow", "cover", "fade", "blur"
    const char* from;
    const char* to;
};

// Numbers without a case, for example 8-11 and 21-22, fall through to the fade.
Effect effectFor(int n) {
    switch (n) {
    case 0:
        return {"cover", "inset(0 0 0 0)", "inset(50% 50% 50% 50%)"}; // box in
    case 1:
        return {"grow", "inset(50% 50% 50% 50%)", "inset(0 0 0 0)"}; // box out
    case 2:
        return {"cover", "circle(75% at 50% 50%)", "circle(0% at 50% 50%)"}; // circle in
    case 3:
        return {"grow", "circle(0% at 50% 50%)", "circle(75% at 50% 50%)"}; // circle out
    case 4:
        return {"grow", "inset(100% 0 0 0)", "inset(0 0 0 0)"}; // wipe up
    case 5:
        return {"grow", "inset(0 0 100% 0)", "inset(0 0 0 0)"}; // wipe down
    case 6:
        return {"grow", "inset(0 100% 0 0)", "inset(0 0 0 0)"}; // wipe right
    case 7:
        return {"grow", "inset(0 0 0 100%)", "inset(0 0 0 0)"}; // wipe left
    case 12:
        return {"blur", "", ""}; // dissolve
    case 13:
        return {"cover", "inset(0 0 0 0)", "inset(0 50% 0 50%)"}; // split vertical in
    case 14:
        return {"grow", "inset(0 50% 0 50%)", "inset(0 0 0 0)"}; // split vertical out
    case 15:
        return {"cover", "inset(0 0 0 0)", "inset(50% 0 50% 0)"}; // split horizontal in
    case 16:
        return {"grow", "inset(50% 0 50% 0)", "inset(0 0 0 0)"}; // split horizontal out
    case 17:
        return {"grow", "circle(0% at 100% 0%)", "circle(150% at 100% 0%)"};
    case 18:
        return {"grow", "circle(0% at 100% 100%)", "circle(150% at 100% 100%)"};
    case 19:
        return {"grow", "circle(0% at 100% 0%)", "circle(150% at 100% 0%)"};
    case 20:
        return {"grow", "circle(0% at 0% 100%)", "circle(150% at 0% 100%)"};
    default:
        return {"fade", "", ""}; // blinds, checkerboard, random bars
    }
}

// "grow" animates the body's clip-path, so the page is revealed. "cover" runs the same kind of
// keyframes on a fixed overlay above everything, which clips away and removes itself when its
// animation ends. The overlay takes the body's background colour, or white when that is
// transparent, so it hides the page until it shrinks.
std::string effectScript(int n) {
    Effect e = effectFor(n);
    std::string kf, target;
    std::string k = e.kind;
    if (k == "grow") {
        kf = "@keyframes qktr{from{clip-path:" + std::string(e.from) + ";}to{clip-path:" + e.to +
             ";}}";
        target = "body";
    } else if (k == "cover") {
        kf = "@keyframes qktr{from{clip-path:" + std::string(e.from) + ";}to{clip-path:" + e.to +
             ";}}";
        target = "cover";
    } else if (k == "blur") {
        kf = "@keyframes qktr{from{filter:blur(12px);opacity:0.2;}to{filter:blur(0);opacity:1;}}";
        target = "body";
    } else {
        kf = "@keyframes qktr{from{opacity:0;}to{opacity:1;}}";
        target = "body";
    }
    std::string js = "var st=document.createElement('style');st.textContent='" + kf +
                     "';"
                     "(document.head||document.documentElement).appendChild(st);";
    if (target == "body") {
        js += "document.body.style.animation='qktr 3s ease-out';";
    } else {
        js += "var c=document.createElement('div');"
              "var bg=getComputedStyle(document.body).backgroundColor;"
              "if(!bg||bg==='rgba(0, 0, 0, 0)'||bg==='transparent')bg='#ffffff';"
              "c.style.cssText='position:fixed;left:0;top:0;right:0;bottom:0;z-index:2147483647;"
              "pointer-events:none;animation:qktr 3s ease-out forwards;background:'+bg;"
              "c.addEventListener('animationend',function(){c.remove();});"
              "document.documentElement.appendChild(c);";
    }
    return js;
}

} // namespace

std::string engineTransitionScript(int number) {
    // Returns early when there is no body, because every effect either animates document.body or
    // reads its style.
    std::string js = "(function(){\n'use strict';\nif(!document.body)return;\n";
    if (number >= 0 && number <= 22) {
        js += effectScript(number) + "\n";
    } else {
        // Random choice, as the stored 50 (and revealTrans 23) ask.
        static const int pool[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
        // The random pick is made in the browser each time the script runs. Every pooled effect is
        // emitted behind a check of its index. The 18 pool entries give
        // Math.floor(Math.random()*18), which chooses 0-17.
        js += "var r=Math.floor(Math.random()*" + std::to_string(std::size(pool)) + ");\n";
        for (std::size_t i = 0; i < std::size(pool); ++i)
            js += "if(r===" + std::to_string(i) + "){" + effectScript(pool[i]) + "}\n";
    }
    js += "})();\n";
    return js;
}

} // namespace qk::view
