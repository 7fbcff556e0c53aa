/*
 * Checks how classifyNavigation sorts an address against a NavigationContext. It separates entry
 * links (ml-), file links (vi-), annotations (zs-), links to other books (linebook-…bend), missing
 * content pages and ordinary addresses. Each sort comes back with the target, highlight, marker,
 * key or command it took from the address. The last test checks the script that catches these link
 * forms inside the page engine.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/gbk_literal.h"
#include "view/links/page_navigation.h"

using namespace qk::view;
using Action = NavigationDecision::Action;

TEST(PageNavigation, EntryAddresses) {
    NavigationContext ctx;
    // Each case gives an address, the entry target expected and the highlight expected. The cases
    // cover a /gjz keyword, a trailing slash, "http:" without //, percent-encoded braces, and the
    // " ##" and "%%" highlight separators. A ## at the very start stays part of the target.
    struct Case {
        std::string address;
        std::string target;
        std::string highlight;
    } cases[] = {
        {"http://ml-" + G("某目录") + "/gjz" + G("关键词"), G("某目录"), G("关键词")},
        {"http://ml-" + G("下一页") + "/", G("下一页"), ""},
        {"http:ml-goparent", "goparent", ""},
        {"http://ml-%7B0A1B2C3D-0000-4000-8000-00000000000C%7D",
         "{0A1B2C3D-0000-4000-8000-00000000000C}", ""},
        {"http://ml-{X} ##Mark", "{X}", "Mark"},
        {"http://ml-name%%hit", "name", "hit"},
        {"http://ml-##only", "##only", ""},
    };
    for (const auto& c : cases) {
        auto d = classifyNavigation(c.address, ctx);
        EXPECT_EQ(d.action, Action::EntryLink) << c.address;
        EXPECT_EQ(d.target, c.target) << c.address;
        EXPECT_EQ(d.highlight, c.highlight) << c.address;
    }
    // An ml- address ending in .htm is let through as ordinary navigation, not taken as an entry
    // link.
    EXPECT_EQ(classifyNavigation("http://ml-page.htm", ctx).action, Action::Allow);
}

TEST(PageNavigation, FileAndAnnotationAddresses) {
    NavigationContext ctx;
    // The marker keeps its ## separator, and the target keeps the text before it.
    auto d = classifyNavigation("http://vi-Film.avi##3", ctx);
    EXPECT_EQ(d.action, Action::FileLink);
    EXPECT_EQ(d.target, "Film.avi"); // case kept: file names are case-sensitive here
    EXPECT_EQ(d.marker, "##3");
    // %20 is decoded in the file target, and there is no marker.
    d = classifyNavigation("http://vi-docs/a%20b.pdf", ctx);
    EXPECT_EQ(d.target, "docs/a b.pdf");
    EXPECT_EQ(d.marker, "");
    d = classifyNavigation("http://vi-song.mp3%%3", ctx);
    EXPECT_EQ(d.marker, "%%3");
    // A zs- address becomes an annotation whose key drops the trailing slash.
    d = classifyNavigation("http://zs-note1/", ctx);
    EXPECT_EQ(d.action, Action::Annotation);
    EXPECT_EQ(d.key, "note1");
}

TEST(PageNavigation, OtherBooksAndOrdinaryAddresses) {
    NavigationContext ctx;
    ctx.programPath = "/opt/qkbook/bin/qkbook";
    // The book key is the text between linebook- and bend. The command runs the program path with
    // "linkbook" and the key as its one argument.
    auto d = classifyNavigation("http://host/linebook-http://h/Book1bendb", ctx);
    EXPECT_EQ(d.action, Action::OpenBook);
    EXPECT_EQ(d.key, "http://h/Book1");
    EXPECT_EQ(d.command,
              (std::vector<std::string>{"/opt/qkbook/bin/qkbook", "linkbookhttp://h/Book1"}));
    // Characters no address holds refuse the link.
    EXPECT_EQ(classifyNavigation("http://h/linebook-a\"b`c`bend", ctx).action, Action::Cancel);
    EXPECT_EQ(classifyNavigation("https://example.test/", ctx).action, Action::Allow);
    EXPECT_EQ(classifyNavigation("about:blank", ctx).action, Action::Allow);
    // Text before "http:" is dropped (pages that prefix the address).
    EXPECT_EQ(classifyNavigation("res://x/http://ml-a", ctx).target, "a");
}

TEST(PageNavigation, MissingContentPagesAreNotNavigatedTo) {
    qktest::TempDir dir;
    NavigationContext ctx;
    // Only .htm and .html files inside tempContentFolder are checked for existence; a missing one
    // cancels the navigation.
    ctx.tempContentFolder = dir.path();
    qktest::writeBytes(dir.path() / "Here.htm", "x");
    const std::string base = "file://" + dir.path().string() + "/";
    EXPECT_EQ(classifyNavigation(base + "Here.htm", ctx).action, Action::Allow);
    EXPECT_EQ(classifyNavigation(base + "gone.htm", ctx).action, Action::Cancel);
    EXPECT_EQ(classifyNavigation(base + "gone.html", ctx).action, Action::Cancel);
    // An address with a #fragment is allowed even though the file is missing.
    EXPECT_EQ(classifyNavigation(base + "gone.htm#top", ctx).action, Action::Allow);
    EXPECT_EQ(classifyNavigation("file:///elsewhere/gone.htm", ctx).action, Action::Allow);
    // Current kind 1 allows the missing page. So does kind 10 when the link kind is 2.
    ctx.currentKind = 1;
    EXPECT_EQ(classifyNavigation(base + "gone.htm", ctx).action, Action::Allow);
    ctx.currentKind = 10;
    ctx.linkKind = 2;
    EXPECT_EQ(classifyNavigation(base + "gone.htm", ctx).action, Action::Allow);
}

TEST(PageNavigation, LeavingAnEditedPage) {
    NavigationContext ctx;
    ctx.currentKind = 10;
    // Navigating away while the current kind is 10 asks to leave design mode, unless browseOnly is
    // set.
    EXPECT_TRUE(classifyNavigation("http://ml-x", ctx).leaveDesignMode);
    ctx.browseOnly = true;
    EXPECT_FALSE(classifyNavigation("http://ml-x", ctx).leaveDesignMode);
}

TEST(PageNavigation, EngineLinkCatchScript) {
    std::string js = engineLinkCatchScript("qkLinks");
    // The script reaches the channel object under the given name and matches the ml/vi/zs and
    // linebook- forms, case-insensitively.
    EXPECT_NE(js.find("ch.objects.qkLinks;"), std::string::npos);
    EXPECT_NE(js.find("/http:(\\/\\/)?(ml|vi|zs)-|linebook-/i"), std::string::npos);
    EXPECT_NE(js.find("getAttribute('href')"), std::string::npos);
    // Only a plain identifier reaches the script.
    std::string odd = engineLinkCatchScript("x;alert(1)//");
    // Characters other than letters and digits are stripped from the name, so the name cannot add
    // code to the script.
    EXPECT_NE(odd.find("ch.objects.xalert1;"), std::string::npos);
}
