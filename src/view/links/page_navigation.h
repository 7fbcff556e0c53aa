#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// `WebBrowser1BeforeNavigate2`: what a navigation of the page view means. The page view calls
// this with the raw href (caught before the engine rewrites it) and acts on the decision.
namespace qk::view {

struct NavigationContext {
    std::filesystem::path tempContentFolder; // pages inside it must exist
    bool catalogEmpty = false;
    int currentKind = 0;
    int linkKind = 0; // entry record byte 163
    bool browseOnly = false;
    bool surfingWeb = false; // the page view shows an outside site
    std::function<bool(const std::filesystem::path&)> fileExists; // default: the file system
    std::string programPath; // started again for "linebook-" addresses
};

struct NavigationDecision {
    enum class Action {
        Allow,      // let the engine navigate (to `url` when set)
        Cancel,     // drop the navigation (missing local page)
        OpenBook,   // start a second copy with `command` (no shell)
        FileLink,   // "vi-": `target` is the file, `marker` its marker
        EntryLink,  // "ml-": gosuplink(target, key) with `highlight`
        Annotation, // "zs-": gosuplink(target, key)
    };
    Action action = Action::Allow;
    std::string target;               // GBK
    std::string marker;               // file marker
    std::string highlight;            // text to highlight after the display
    std::string key;                  // annotation key / book key
    std::string fileName;             // the address's file name, remembered by the caller
    std::vector<std::string> command; // OpenBook: the argument list
    bool leaveDesignMode = false;     // an edited HTML entry is being left
};

// `address` is GBK (raw href or the engine's URL passed through fromEngineUrl).
NavigationDecision classifyNavigation(std::string_view address, const NavigationContext& ctx);

// UTF-8 script the page view injects (into every frame, after qwebchannel.js): clicks on links
// whose raw href holds a reserved address ("http://ml-", "vi-", "zs-", "linebook-") are taken
// before the engine rewrites the address (punycode host, "##" as a fragment) and handed as
// written to `channelObject`.follow(href).
std::string engineLinkCatchScript(std::string_view channelObject);

} // namespace qk::view
