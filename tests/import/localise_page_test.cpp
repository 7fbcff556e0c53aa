/*
 * Checks savehtml, which writes a page to a target path and copies what it references into a
 * resource folder beside the target (doc.htm next to doc.files), rewriting each reference to
 * "doc.files\name" with a "qkN" number. Each kind of marker is a separate pass that keeps its own
 * list file in the resource folder. Localising a page again in place reads those lists and prunes
 * files it no longer uses. Web references go only through the options' fetch hook, and
 * gifnamestojpg renames copied GIF files to .jpg names and updates the page and the lists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import/localise/gif_names.h"
#include "import/localise/page_localiser.h"
#include "shell/gbk.h"
#include "shell/line_list_file.h"
#include "temp_env.h"

namespace fs = std::filesystem;
namespace lc = qk::import::localise;
using qktest::readBytes;
using qktest::writeBytes;

namespace {

std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Counts regular files only, so subfolders are ignored; an unreadable folder counts as 0 because
// the error code stops the loop instead of throwing.
std::size_t countFiles(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) ++n;
    return n;
}

// The search restarts one byte after each hit, so overlapping matches are counted too.
std::size_t occurrences(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        ++n;
    return n;
}

class LocalisePage : public ::testing::Test {
protected:
    qktest::TempDir tmp;
    fs::path src() const { return tmp.path() / "site"; }
    fs::path out() const { return tmp.path() / "out"; }
    fs::path page(const std::string& html) {
        writeBytes(src() / "page.htm", html);
        return src() / "page.htm";
    }
    // Every run targets out()/doc.htm, which is why the resource folder is always out()/doc.files.
    lc::LocaliseResult run(const fs::path& source, const lc::LocaliseOptions& o = {}) {
        return lc::savehtml(source, out() / "doc.htm", o);
    }
    fs::path res() const { return out() / "doc.files"; }
};

// Three spellings, "./pic.gif" among them, name one file. It is copied once, all three references
// are rewritten, and the pass's list names it once.
TEST_F(LocalisePage, SamePictureTwiceIsCopiedOnce) {
    writeBytes(src() / "pic.gif", "GIF-A");
    auto r = run(page("<img src=\"pic.gif\"><p><img src=\"pic.gif\"><img src='./pic.gif'>"));
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_EQ(countFiles(res()), 2u); // the picture and the pass's list file
    EXPECT_EQ(readBytes(res() / "picqk1.gif"), "GIF-A");
    EXPECT_EQ(occurrences(r.text, "doc.files\\picqk1.gif"), 3u);
    EXPECT_EQ(r.copied, 1u);
    EXPECT_EQ(readBytes(out() / "doc.htm"), r.text);
    EXPECT_EQ(qk::readLineList(res() / "qkimagelist.txt"), std::vector<std::string>{"picqk1.gif"});
}

// The second picture called a.gif gets the next number, aqk2. The backslash path "b\a.gif"
// resolves like a slash.
TEST_F(LocalisePage, TwoDifferentPicturesOfOneNameGetTheirOwnNumbers) {
    writeBytes(src() / "a" / "a.gif", "FIRST");
    writeBytes(src() / "b" / "a.gif", "SECOND");
    auto r = run(page("<img src=\"a/a.gif\"><img src=\"b\\a.gif\">"));
    EXPECT_EQ(readBytes(res() / "aqk1.gif"), "FIRST");
    EXPECT_EQ(readBytes(res() / "aqk2.gif"), "SECOND");
    EXPECT_NE(r.text.find("src=\"doc.files\\aqk1.gif\""), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("src=\"doc.files\\aqk2.gif\""), std::string::npos) << r.text;
}

// An unquoted value ends at the space, so " border=0" survives. The number counts copies within a
// pass: pic.gif is the first copy and b.gif the second, giving bqk2 even though the names differ.
TEST_F(LocalisePage, UnquotedReferenceEndsAtTheFirstSpace) {
    writeBytes(src() / "pic.gif", "P");
    writeBytes(src() / "b.gif", "B");
    auto r = run(page("<img src=pic.gif border=0><img\nsrc=b.gif>"));
    EXPECT_NE(r.text.find("<img src=doc.files\\picqk1.gif border=0>"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(" src=doc.files\\bqk2.gif>"), std::string::npos) << r.text;
}

// The references are decoded before the file is looked up. The copy on disk carries the name as
// the test wrote it, while the rewritten reference in the page is in GBK.
TEST_F(LocalisePage, NumericCharacterReferenceNamesAreDecodedBeforeLookup) {
    writeBytes(src() / "中文.gif", "ZW");
    auto r = run(page("<img src=\"&#20013;&#25991;.gif\">"));
    EXPECT_EQ(readBytes(res() / "中文qk1.gif"), "ZW");
    EXPECT_NE(r.text.find(G("doc.files\\中文qk1.gif")), std::string::npos);
}

// "%20" and a real space both find "my pic.png". The copy keeps the space in its name, while every
// rewritten reference spells it "%20".
TEST_F(LocalisePage, SpacesBecomePercentTwentyInRewrittenReferences) {
    writeBytes(src() / "my pic.png", "S");
    auto r = run(page("<img src=\"my%20pic.png\"> <img src=\"my pic.png\">"));
    EXPECT_EQ(readBytes(res() / "my picqk1.png"), "S");
    EXPECT_EQ(occurrences(r.text, "doc.files\\my%20picqk1.png"), 2u);
    EXPECT_EQ(r.copied, 1u); // the two spellings name one file
}

// Each marker has its own pass and list: quoted and unquoted param values use different lists.
// Style sheets and page links share qklinklist, so other.htm is that pass's second copy and gets
// qk2 after s.css. A url() inside a style block skips the comment and is rewritten with a forward
// slash.
TEST_F(LocalisePage, EveryMarkerKindIsLocalised) {
    for (const char* f : {"i.gif", "m.swf", "m1.swf", "p.gif", "p2.gif", "bg.jpg", "s.css",
                          "load.png", "other.htm"})
        writeBytes(src() / f, f);
    auto r = run(page("<img src=\"i.gif\">"
                      "<param name=\"movie\" value=\"m.swf\">"
                      "<param name=movie value=m1.swf>"
                      "<param name=\"src\" value=\"p.gif\">"
                      "<param name=src value=p2.gif>"
                      "<body background=\"bg.jpg\">"
                      "<link href=\"s.css\"> <a href=\"other.htm\">o</a> <a href=\"gone.htm\">g</a>"
                      "<style>x{background:url(/*url*/'load.png')}</style>"));
    const std::pair<const char*, const char*> want[] = {
        {"doc.files\\iqk1.gif", "qkimagelist.txt"},   {"doc.files\\mqk1.swf", "qkmovielist.txt"},
        {"doc.files\\m1qk1.swf", "qkmovielist1.txt"}, {"doc.files\\pqk1.gif", "qkimagelist1.txt"},
        {"doc.files\\p2qk1.gif", "qkimagelist2.txt"}, {"doc.files\\bgqk1.jpg", "qkbackimglist.txt"},
        {"doc.files\\sqk1.css", "qklinklist.txt"},    {"doc.files\\otherqk2.htm", "qklinklist.txt"},
        {"doc.files/loadqk1.png", "qkloadlist.txt"},
    };
    for (auto& [ref, list] : want) {
        EXPECT_NE(r.text.find(ref), std::string::npos) << ref << "\n" << r.text;
        EXPECT_TRUE(fs::exists(res() / list)) << list;
    }
    // A page that does not exist stays a link as written.
    EXPECT_NE(r.text.find("href=\"gone.htm\""), std::string::npos);
}

// Internal "ml-" links, mailto, javascript and fragments are kept. An unquoted "http:ml-" gains
// "//". With no fetch hook the remote picture stays, nothing is copied and no resource folder is
// made.
TEST_F(LocalisePage, InternalLinksAndOtherAddressesStayAsWritten) {
    const std::string html =
        "<a href=\"http://ml-{0A1B}\">x</a><a href=http:ml-{22}>y</a>"
        "<a href=\"mailto:A@B.test\">m</a><a href=\"javaScript:Go(1, 2)\">j</a>"
        "<a href=\"#Top\">t</a><img src=\"http://Example.test/Pic.GIF\">";
    auto r = run(page(html));
    EXPECT_NE(r.text.find("href=\"http://ml-{0A1B}\""), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("href=http://ml-{22}>"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("javaScript:Go(1, 2)"), std::string::npos);
    EXPECT_NE(r.text.find("mailto:A@B.test"), std::string::npos);
    EXPECT_NE(r.text.find("http://Example.test/Pic.GIF"), std::string::npos);
    EXPECT_EQ(r.copied, 0u);
    EXPECT_FALSE(fs::exists(res()));
}

// The base element is dropped, so a.gif resolves against the source folder instead of the far
// address.
TEST_F(LocalisePage, BaseElementsAreRemoved) {
    writeBytes(src() / "a.gif", "A");
    auto r = run(page("<head><BASE href=\"http://far.test/\"></head><img src=a.gif>"));
    EXPECT_EQ(r.text.find("far.test"), std::string::npos);
    EXPECT_NE(r.text.find("doc.files\\aqk1.gif"), std::string::npos);
}

TEST_F(LocalisePage, MissingSourceGivesEmptyResultAndWritesNothing) {
    auto r = run(src() / "none.htm");
    EXPECT_TRUE(r.sourceMissing);
    EXPECT_TRUE(r.text.empty());
    EXPECT_FALSE(fs::exists(out() / "doc.htm"));
}

// The source's page_files folder is copied whole, subfolders and original names included, and its
// files do not count as copied. References into it are rewritten with backslashes.
TEST_F(LocalisePage, SourceResourceFolderComesAlongAndKeepsItsNames) {
    writeBytes(src() / "page_files" / "logo.png", "LOGO");
    writeBytes(src() / "page_files" / "sub" / "x.gif", "X");
    auto r = run(page("<img src=\"page_files/logo.png\"><img src=\"page_files/sub/x.gif\">"));
    EXPECT_EQ(readBytes(res() / "logo.png"), "LOGO");
    EXPECT_EQ(readBytes(res() / "sub" / "x.gif"), "X");
    EXPECT_NE(r.text.find("doc.files\\logo.png"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("doc.files\\sub\\x.gif"), std::string::npos) << r.text;
    EXPECT_EQ(r.copied, 0u);
}

// The first run names p2.gif's copy p2qk2. The second run, in place, reads the lists the first run
// left and removes p2qk2, which the page no longer references.
TEST_F(LocalisePage, LocalisingAgainPrunesWhatThePageNoLongerUses) {
    writeBytes(src() / "p1.gif", "1");
    writeBytes(src() / "p2.gif", "2");
    fs::path doc = out() / "doc.htm";
    lc::savehtml(page("<img src=p1.gif><img src=p2.gif>"), doc);
    ASSERT_TRUE(fs::exists(res() / "p2qk2.gif"));
    // The page loses its second picture and is localised in place.
    writeBytes(doc, "<img src=doc.files\\p1qk1.gif>");
    auto r = lc::savehtml(doc, doc);
    EXPECT_TRUE(fs::exists(res() / "p1qk1.gif")) << "the folder of a page localised in place";
    EXPECT_FALSE(fs::exists(res() / "p2qk2.gif"));
    EXPECT_EQ(r.pruned, std::vector<std::string>{"p2qk2.gif"});
    EXPECT_NE(r.text.find("doc.files\\p1qk1.gif"), std::string::npos) << r.text;
}

// Of all the listed names, only "stale.gif" is a plain file name directly inside the resource
// folder. Relative and absolute paths, a subfolder path, a folder, another list file and ".." are
// all left alone.
TEST_F(LocalisePage, PruningTakesOnlyPlainNamesFromTheLists) {
    writeBytes(out() / "keep.txt", "outside the folder");
    writeBytes(res() / "inner" / "deep.gif", "D");
    writeBytes(res() / "stale.gif", "S");
    qk::writeLineList(res() / "qkimagelist.txt",
                      {"../keep.txt", (out() / "keep.txt").string(), "inner/deep.gif", "inner",
                       "qklinklist.txt", "stale.gif", ".."});
    writeBytes(res() / "qklinklist.txt", "");
    fs::path doc = out() / "doc.htm";
    writeBytes(doc, "<p>no pictures</p>");
    auto r = lc::savehtml(doc, doc);
    EXPECT_TRUE(fs::exists(out() / "keep.txt"));
    EXPECT_TRUE(fs::exists(res() / "inner" / "deep.gif"));
    EXPECT_FALSE(fs::exists(res() / "stale.gif"));
    EXPECT_EQ(r.pruned, std::vector<std::string>{"stale.gif"});
}

// A numbered extra image list in the source's page.files is merged into the first list and not
// copied across.
TEST_F(LocalisePage, ExtraImageListIsMergedIntoTheFirstList) {
    writeBytes(src() / "page.files" / "qkimagelist3.txt", "old3.gif\r\n");
    writeBytes(src() / "page.files" / "old3.gif", "O");
    auto r = run(page("<p>text</p>"));
    EXPECT_FALSE(fs::exists(res() / "qkimagelist3.txt"));
    // Merged into the first list, then pruned since the page does not use it.
    EXPECT_FALSE(fs::exists(res() / "old3.gif"));
    EXPECT_EQ(r.pruned, std::vector<std::string>{"old3.gif"});
}

TEST_F(LocalisePage, NamesAcrossPassesDoNotOverwriteEachOther) {
    writeBytes(src() / "a" / "x.gif", "IMG");
    writeBytes(src() / "b" / "x.gif", "BACK");
    auto r = run(page("<img src=\"a/x.gif\"><td background=\"b/x.gif\">"));
    EXPECT_EQ(readBytes(res() / "xqk1.gif"), "IMG");
    EXPECT_EQ(readBytes(res() / "xqk2.gif"), "BACK");
    EXPECT_NE(r.text.find("background=\"doc.files\\xqk2.gif\""), std::string::npos) << r.text;
}

// The reference resolves to the book's own background picture, so it is neither copied nor
// rewritten.
TEST_F(LocalisePage, BackgroundPictureOfTheBookIsNotCopied) {
    writeBytes(src() / "qkbkimage.jpg", "BK");
    lc::LocaliseOptions o;
    o.backgroundPicture = src() / "qkbkimage.jpg";
    auto r = run(page("<body background=\"qkbkimage.jpg\">"), o);
    EXPECT_EQ(r.copied, 0u);
    EXPECT_NE(r.text.find("background=\"qkbkimage.jpg\""), std::string::npos);
}

// References resolve against capturedAddress, and the hook is asked in page order with absolute
// URLs. A returned path is copied like a local file; nullopt leaves the reference as written.
TEST_F(LocalisePage, WebReferencesAreFetchedOnlyThroughTheHook) {
    std::vector<std::string> asked;
    writeBytes(tmp.path() / "cache" / "1", "FETCHED");
    lc::LocaliseOptions o;
    o.capturedAddress = "http://h.test/d/page.html";
    o.fetch = [&](const std::string& url) -> std::optional<fs::path> {
        asked.push_back(url);
        if (url == "http://h.test/d/img/a.png") return tmp.path() / "cache" / "1";
        return std::nullopt;
    };
    auto r = run(page("<img src=\"img/a.png\"><a href=\"next.html\">n</a>"
                      "<img src=\"/missing.gif\">"),
                 o);
    EXPECT_EQ(readBytes(res() / "aqk1.png"), "FETCHED");
    EXPECT_NE(r.text.find("src=\"doc.files\\aqk1.png\""), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("href=\"next.html\""), std::string::npos); // pages are not fetched
    // "/missing.gif" resolves to the host root, and the page link next.html is never asked for.
    EXPECT_EQ(asked,
              (std::vector<std::string>{"http://h.test/d/img/a.png", "http://h.test/missing.gif"}));
}

TEST_F(LocalisePage, PicturesUsedThroughStyleSheetsComeAlong) {
    // Pictures reached only through style: a linked sheet in a subfolder (its references are
    // relative to it) importing another, an inline sheet, and a style attribute.
    writeBytes(src() / "css" / "look.css",
               "@import \"more/extra.css\";\nbody { background: url(../img/back.png) }\n"
               "h1 { background-image: url( 'icons/h.gif' ) } p { background: url(data:x) }");
    writeBytes(src() / "css" / "more" / "extra.css",
               "div { background: url(\"../../img/e.png\") }");
    writeBytes(src() / "css" / "icons" / "h.gif", "H");
    writeBytes(src() / "img" / "back.png", "BACK");
    writeBytes(src() / "img" / "e.png", "E");
    writeBytes(src() / "img" / "inline.png", "INLINE");
    writeBytes(src() / "img" / "dot.png", "DOT");
    auto r = run(page("<link rel=stylesheet href=\"css/look.css\">"
                      "<style>b { background: url(img/inline.png) }</style>"
                      "<div style=\"background-image:url(img/dot.png)\">x</div>"));
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    // The linked sheet is copied as lookqk1.css. The inline block and the style attribute share
    // one counter (inlineqk1, then dotqk2), and both are rewritten with forward slashes.
    EXPECT_NE(r.text.find("href=\"doc.files\\lookqk1.css\""), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("url(doc.files/inlineqk1.png)"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("url(doc.files/dotqk2.png)"), std::string::npos) << r.text;
    EXPECT_EQ(readBytes(res() / "inlineqk1.png"), "INLINE");
    EXPECT_EQ(readBytes(res() / "dotqk2.png"), "DOT");

    // The copied sheet names what it uses beside it in the resource folder.
    const std::string sheet = readBytes(res() / "lookqk1.css");
    // Takes the name after a marker up to a closing bracket, space, quote or semicolon, skipping
    // leading spaces and quotes. When the marker is missing it returns empty after a failed
    // expectation, so the read that follows also fails instead of throwing.
    auto named = [&](const std::string& text, const std::string& marker) {
        std::size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker << " in " << text;
        if (at == std::string::npos) return std::string();
        at += marker.size();
        while (text[at] == ' ' || text[at] == '\'' || text[at] == '"')
            ++at;
        return text.substr(at, text.find_first_of(") '\";", at) - at);
    };
    EXPECT_EQ(readBytes(res() / named(sheet, "body { background: url(")), "BACK");
    EXPECT_EQ(readBytes(res() / named(sheet, "h1 { background-image: url(")), "H");
    // A data: URL is left as written.
    EXPECT_NE(sheet.find("url(data:x)"), std::string::npos) << sheet;
    // The imported sheet is copied too, and its own url() is rewritten to a file beside it.
    const std::string extra = readBytes(res() / named(sheet, "@import "));
    EXPECT_EQ(readBytes(res() / named(extra, "url(")), "E");

    // Localised again in place, nothing the sheets still use is pruned.
    const auto before = countFiles(res());
    // The copied sheets' pictures are in the lists, so running again in place must keep every
    // file.
    auto again = lc::savehtml(out() / "doc.htm", out() / "doc.htm");
    EXPECT_TRUE(again.pruned.empty()) << again.pruned.front();
    EXPECT_EQ(countFiles(res()), before);
    EXPECT_EQ(readBytes(res() / named(sheet, "body { background: url(")), "BACK");
}

// A local page that is linked to is copied into the resource folder and localised in turn.
TEST_F(LocalisePage, CopiedLocalPagesAreLocalisedToo) {
    writeBytes(src() / "sub" / "next.htm",
               "<img src=\"pics/n.png\"><a href=\"../page.htm\">back</a><a href=\"far.htm\">f</a>");
    writeBytes(src() / "sub" / "pics" / "n.png", "NEXT");
    writeBytes(src() / "sub" / "far.htm", "far");
    auto r = run(page("<a href=\"sub/next.htm\">next</a>"));
    ASSERT_NE(r.text.find("href=\"doc.files\\nextqk1.htm\""), std::string::npos) << r.text;
    const std::string next = readBytes(res() / "nextqk1.htm");
    // Its picture sits beside it; a link to a page that was not copied stays as written.
    EXPECT_NE(next.find("src=\"nqk1.png\""), std::string::npos) << next;
    EXPECT_EQ(readBytes(res() / "nqk1.png"), "NEXT");
    EXPECT_NE(next.find("href=\"far.htm\""), std::string::npos) << next;
    // far.htm exists but is linked only from the copied page, so it is not copied.
    EXPECT_FALSE(fs::exists(res() / "farqk1.htm"));
}

// Only GIF copies are renamed, keeping their bytes. No "aqk1.gif" reference remains in the page,
// and the image list is updated with the png left as it was.
TEST_F(LocalisePage, GifNamesBecomeJpgNames) {
    writeBytes(src() / "a.gif", "GIFDATA");
    writeBytes(src() / "b.png", "PNG");
    auto r = run(page("<img src=a.gif><img src=b.png><a href=a.gif>big</a>"));
    ASSERT_TRUE(fs::exists(res() / "aqk1.gif"));
    auto g = lc::gifnamestojpg(out() / "doc.htm");
    ASSERT_TRUE(g.status.ok()) << g.status.message();
    EXPECT_EQ(g.renamed, std::vector<std::string>{"aqk1.jpg"});
    EXPECT_FALSE(fs::exists(res() / "aqk1.gif"));
    EXPECT_EQ(readBytes(res() / "aqk1.jpg"), "GIFDATA");
    std::string text = readBytes(out() / "doc.htm");
    EXPECT_NE(text.find("doc.files\\aqk1.jpg"), std::string::npos);
    EXPECT_EQ(text.find("aqk1.gif"), std::string::npos);
    EXPECT_EQ(qk::readLineList(res() / "qkimagelist.txt"),
              (std::vector<std::string>{"aqk1.jpg", "bqk2.png"}));
}

} // namespace
