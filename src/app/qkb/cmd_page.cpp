/*
 * Runs the page command, with the subcommand picked by the first argument. kind prints getistxt's
 * kind number and getfileext's extension for a file. text turns a text file into a page, directly
 * or through a template. guard appends reading scripts to an existing page. runPage catches
 * exceptions from all three, such as std::stoi on a non-numeric interval, and turns them into exit
 * code 1.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/content_kind.h"
#include "view/page/entry_pages.h"
#include "view/page/page_template.h"
#include "view/page/page_text.h"
#include "view/page/reading_scripts.h"

// qkb page kind FILE                       content kind and the extension written out
// qkb page text TXT OUT [--template T] [--name NAME]
//                                          a GBK text as a page, through a page template
// qkb page guard PAGE [--no-copy] [--interval N]
//                                          append the reading scripts a reader's page gets
namespace {

namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr, "usage: qkb page kind FILE | text TXT OUT [--template T] [--name NAME]"
                         " | guard PAGE [--no-copy] [--interval N]\n");
    return 2;
}

int runKind(const qkb::Args& a) {
    if (a.size() != 2) return usage();
    int k = qk::view::getistxt(a[1]);
    auto ext = qk::view::getfileext(k);
    // A kind without an extension prints an empty second field after the number.
    std::printf("%d %s\n", k, ext ? ext->c_str() : "");
    return 0;
}

int runText(const qkb::Args& a) {
    if (a.size() < 3) return usage();
    fs::path in = a[1], out = a[2];
    fs::path tpl;
    // The page name defaults to OUT's stem in GBK, so notes.htm gives the name notes.
    std::string name = qk::gbk::fromUtf8(out.stem().string());
    // Options are read in pairs. A last word with no value after it is ignored, and any other
    // unknown option is a usage error.
    for (std::size_t i = 3; i + 1 < a.size(); i += 2) {
        if (a[i] == "--template")
            tpl = a[i + 1];
        else if (a[i] == "--name")
            name = qk::gbk::fromUtf8(a[i + 1]);
        else
            return usage();
    }
    auto text = qk::view::readText(in);
    if (!text) {
        std::fprintf(stderr, "qkb page: cannot read %s\n", in.string().c_str());
        return 1;
    }
    if (tpl.empty()) {
        auto s = qk::view::textToPage(*text, out, {}, name);
        if (!s) {
            std::fprintf(stderr, "qkb page: %s\n", s.message().c_str());
            return 1;
        }
        return 0;
    }
    // The template's main page comes from getmaimhtm.
    qk::view::TemplateSetup setup{tpl, qk::view::getmaimhtm(tpl), {}};
    auto r = qk::view::htmlcmodel(out, *text, name, setup);
    // An empty output is taken to mean the template held no body marker.
    if (r.output.empty()) {
        std::fprintf(stderr, "qkb page: the template has no body marker\n");
        return 1;
    }
    return 0;
}

int runGuard(const qkb::Args& a) {
    if (a.size() < 2) return usage();
    qk::view::ReadingScriptOptions o;
    for (std::size_t i = 2; i < a.size(); ++i) {
        if (a[i] == "--no-copy")
            o.copyProtected = true;
        else if (a[i] == "--interval" && i + 1 < a.size())
            o.storedInterval = static_cast<std::uint8_t>(std::stoi(a[++i]) & 0xFF);
        else
            return usage();
    }
    qk::Status s;
    auto r = qk::view::htmlgdcopy(a[1], true, true, o, &s);
    if (!s) {
        std::fprintf(stderr, "qkb page: %s\n", s.message().c_str());
        return 1;
    }
    // Reports the size of the script text that was appended.
    std::printf("%zu bytes appended\n", r.text.size());
    return 0;
}

int runPage(const qkb::Args& args) {
    if (args.empty()) return usage();
    try {
        if (args[0] == "kind") return runKind(args);
        if (args[0] == "text") return runText(args);
        if (args[0] == "guard") return runGuard(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qkb page: %s\n", e.what());
        return 1;
    }
    // An unknown subcommand falls through to the usage text.
    return usage();
}

} // namespace

QKB_COMMAND("page",
            "page kind FILE | text TXT OUT [--template T] [--name NAME] | guard PAGE "
            "[--no-copy] [--interval N]",
            runPage);
