/*
 * Tests the reading aids around a catalog book: favourites held in the book's tree and bookmark
 * list, page bookmarks kept in files and reloaded, catalog bookmarks saved as a small binary list,
 * annotations stored as dotted text records, media type and source rules, and where the annotation
 * tip panel is placed. Each test builds its own state, either a CatalogBook in memory or a
 * TempDir, so no test depends on another. The bookmark tests write through one object and then
 * read through a fresh one or through the file itself, so they check what was stored and not only
 * what the object holds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/catalog_book.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "view/links/link_resolver.h"
#include "view/reading/annotation_store.h"
#include "view/reading/annotation_tip.h"
#include "view/reading/entry_media.h"
#include "view/reading/favourites.h"
#include "view/reading/page_bookmarks.h"

namespace fs = std::filesystem;
namespace cat = qk::catalog;
using namespace qk::view;

namespace {
// Returns a default record with only the entry id set; the favourite tests tell entries apart by
// this id, and two nodes may share one.
cat::EntryRecord recordWithId(const std::string& id) {
    cat::EntryRecord r;
    r.setEntryId(id);
    return r;
}
} // namespace

TEST(Favourites, NoDuplicatesAndTheLastMatchWins) {
    cat::CatalogBook book;
    auto* a = book.tree.insert(nullptr, cat::Attach::Add, "a", recordWithId("{A}"));
    auto* b = book.tree.insert(nullptr, cat::Attach::Add, "b", recordWithId("{B}"));
    // A node in another branch reuses id {A}, so favouriteTarget has two matches to choose
    // between.
    book.tree.insert(b, cat::Attach::AddChild, "a again", recordWithId("{A}"));
    EXPECT_TRUE(addFavourite(book, *a));
    // Adding the same node again is refused, so the list still holds one favourite.
    EXPECT_FALSE(addFavourite(book, *a));
    EXPECT_TRUE(addFavourite(book, *b));
    ASSERT_EQ(book.bookmarks.size(), 2u);
    // New favourites go first.
    EXPECT_EQ(book.bookmarks.nodeAt(0)->name(), "b");
    // The expected 2 and 1 fit a tree order of a, b, then 'a again' under b; {A} giving 2 rather
    // than 0 is the later match winning, and an unknown id gives an empty result.
    EXPECT_EQ(favouriteTarget(book.tree, "{A}"), 2u);
    EXPECT_EQ(favouriteTarget(book.tree, "{B}"), 1u);
    EXPECT_FALSE(favouriteTarget(book.tree, "{C}"));
    // The file name is the directory joined with "sq" and the book id, with no extension.
    EXPECT_EQ(favouritesFile("/s", "{G}"), fs::path("/s/sq{G}"));
}

TEST(PageBookmarks, ListsAfterDeletingAndReloading) {
    qktest::TempDir dir;
    // Both objects get the same directory and book id, so the second one reads back what the first
    // one wrote.
    PageBookmarks marks(dir.path() / "qksq", "{B}");
    marks.load();
    EXPECT_EQ(marks.size(), 0u);
    ASSERT_TRUE(marks.add(3, "120"));
    ASSERT_TRUE(marks.add(5, "some text"));
    ASSERT_TRUE(marks.add(7, "9"));
    // remove takes a slot in the list, not an entry index: slot 1 is the bookmark for entry 5,
    // leaving entries 3 and 7.
    ASSERT_TRUE(marks.remove(1));
    PageBookmarks again(dir.path() / "qksq", "{B}");
    again.load();
    ASSERT_EQ(again.size(), 2u);
    // After reloading, slot 1 holds entry 7 with position "9", which shows the middle bookmark was
    // removed and the removal reached the files.
    EXPECT_EQ(again.index(1), 7u);
    EXPECT_EQ(again.position(1), "9");
    // lines numbers bookmarks from 1 and joins that number with '-' to the label the callback
    // gives for the entry index, after a GBK prefix; entry 3 becomes "1-e3".
    const auto lines = again.lines([](std::size_t i) { return "e" + std::to_string(i); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], qk::gbk::fromUtf8(marktext::kLinePrefix) + "1-e3");
    EXPECT_EQ(lines[1], qk::gbk::fromUtf8(marktext::kLinePrefix) + "2-e7");
    // Slot 5 is past the end of a two-item list, so nothing is removed.
    EXPECT_FALSE(again.remove(5));

    // A damaged index line goes nowhere; lists of different lengths are cut.
    std::ofstream(again.indexesFile(), std::ios::binary) << "x1\r\n";
    // After the index file is overwritten with one bad line, the list shrinks to one item and its
    // index comes back empty instead of as a number.
    again.load();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again.index(0));

    CatalogBookmarks cb;
    EXPECT_TRUE(cb.add("a", 0, "{A}"));
    // An identical second add is refused, so the list stays at one.
    EXPECT_FALSE(cb.add("a", 0, "{A}"));
    EXPECT_EQ(cb.list().size(), 1u);
}

TEST(CatalogBookmarks, KeptInTheirListFileInCatalogOrder) {
    qktest::TempDir dir;
    const fs::path file = catalogBookmarksFile(dir.path() / "qksq", "{B}");
    CatalogBookmarks cb;
    cb.add("c", 7, "{C}");
    cb.add("a", 2, "{A}");
    // Entries were added as 7 then 2.
    ASSERT_TRUE(saveCatalogBookmarks(file, cb));
    EXPECT_EQ(qktest::readBytes(file), std::string("\x02\0\0\0\x02\0\0\0\x07\0\0\0", 12));
    // Both the file bytes and the loaded list put 2 before 7, so saving sorts the indexes instead
    // of keeping the order they were added in.
    EXPECT_EQ(loadCatalogBookmarks(file), (std::vector<std::size_t>{2, 7}));
    // Damaged: a count the file does not hold.
    qktest::writeBytes(file, std::string("\x09\0\0\0\x02\0\0\0", 8));
    // The whole file is rejected, so no part of a damaged list is returned.
    EXPECT_TRUE(loadCatalogBookmarks(file).empty());
    // An empty list deletes the file.
    ASSERT_TRUE(saveCatalogBookmarks(file, CatalogBookmarks{}));
    EXPECT_FALSE(fs::exists(file));
    // A missing file also loads as empty, so callers need no separate existence check.
    EXPECT_TRUE(loadCatalogBookmarks(file).empty());
}

TEST(AnnotationStore, AddReplaceAndLookUp) {
    const std::string sixty(60, 'w');
    // Surrounding spaces and the CR LF are trimmed from the selection.
    EXPECT_EQ(AnnotationStore::nameFromSelection("  word \r\n"), "word");
    // Sixty single-byte characters are too long, so the name is empty.
    EXPECT_EQ(AnnotationStore::nameFromSelection(sixty), "");
    // Fifty double-byte characters are still a name.
    std::string wide;
    for (int i = 0; i < 50; ++i)
        wide += qk::gbk::fromUtf8("字");
    // Fifty double-byte characters take 100 bytes yet pass where 60 bytes fail, so the limit
    // counts characters rather than bytes.
    EXPECT_EQ(AnnotationStore::nameFromSelection(wide), wide);

    AnnotationStore store;
    // An empty name or an empty text is refused, and nothing is stored.
    EXPECT_FALSE(store.add("", "text", true));
    EXPECT_FALSE(store.add("name", "", true));
    EXPECT_TRUE(store.text().empty());
    ASSERT_TRUE(store.add("alpha", "first\r\nsecond line", true));
    ASSERT_TRUE(store.add("beta", "b", true));
    // Each record is "..name", its text lines, then "....", all ending in CR LF, in the order they
    // were added.
    EXPECT_EQ(store.text(), "..alpha\r\nfirst\r\nsecond line\r\n....\r\n..beta\r\nb\r\n....\r\n");
    EXPECT_EQ(store.lookup("alpha"), "first\r\nsecond line");

    // Editable: the old record is replaced; read-only: a second record is added.
    ASSERT_TRUE(store.add("alpha", "new", true));
    // Replacing removes the old alpha record and appends the new one at the end, so beta now comes
    // first.
    EXPECT_EQ(store.text(), "..beta\r\nb\r\n....\r\n..alpha\r\nnew\r\n....\r\n");
    // With the last argument false the existing beta stays and a second beta record is appended.
    ASSERT_TRUE(store.add("beta", "other", false));
    EXPECT_EQ(store.text(),
              "..beta\r\nb\r\n....\r\n..alpha\r\nnew\r\n....\r\n..beta\r\nother\r\n....\r\n");
    // The text view's "zs-" link reads the store through the resolver.
    EXPECT_EQ(annotationText(store.text(), "alpha"), "new");
    // An unknown name gives an empty result, not an empty string.
    EXPECT_FALSE(store.lookup("gamma"));
}

TEST(EntryMedia, TypesAndThePrecedingEntryRule) {
    struct {
        const char* file;
        int type;
    } types[] = {{"a.MID", 1},   {"b.mp3", 2},  {"c.wav", 11},
                 {"d.rmvb", 22}, {"e.mpeg", 5}, {"f.txt", 0}};
    // The extension match ignores case ("MID"), and an unknown extension gives type 0.
    for (auto t : types)
        EXPECT_EQ(mediaTypeOf(t.file), t.type) << t.file;
    // The name is "bgmtmp", the first number, and an extension chosen by the type: type 2 gives
    // ".mp3", the same type mediaTypeOf gives for mp3.
    EXPECT_EQ(mediaScratchFile("/t", 3, 2), fs::path("/t/bgmtmp3.mp3"));

    // Entries 1 and 4 have media.
    auto has = [](std::size_t i) { return i == 1 || i == 4; };
    // With the flag true, entry 3 (no media) and entry 4 (own media) both go to the nearest
    // earlier entry with media, which is 1.
    EXPECT_EQ(mediaSource(3, true, has), 1u);
    EXPECT_EQ(mediaSource(4, true, has), 1u);
    // With the flag false only the entry's own media counts: 4 has some, 3 has none.
    EXPECT_EQ(mediaSource(4, false, has), 4u);
    EXPECT_FALSE(mediaSource(3, false, has));
    // Entry 1 with the flag true finds nothing, because no earlier entry has media, even though
    // entry 1 has its own.
    EXPECT_FALSE(mediaSource(1, true, has));

    qktest::TempDir dir;
    const fs::path media = dir.path() / "song.mp3";
    std::ofstream(media) << "x";
    const fs::path link = dir.path() / "outmusic";
    // A file named outmusic that holds a path is followed; only its first line is used.
    std::ofstream(link) << media.string() << "\r\nignored\r\n";
    auto direct = resolveMedia(media.string());
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->location, media.string());
    auto viaLink = resolveMedia(link.string());
    ASSERT_TRUE(viaLink);
    EXPECT_EQ(viaLink->location, media.string());
    // An http address is accepted without a local file and is marked as an address.
    EXPECT_TRUE(resolveMedia("http://host/a.mp3")->address);
    EXPECT_FALSE(resolveMedia((dir.path() / "none.mp3").string()));

    // mediaLoops returns the opposite of its flag.
    EXPECT_TRUE(mediaLoops(false));
    EXPECT_FALSE(mediaLoops(true));
    EXPECT_EQ(MediaSwitch{true}.caption(), mediatext::kOff);
}

TEST(AnnotationTip, PlacedAboveOrBelowAndAlongTheEdges) {
    // Window at (100, 50), 800 wide, on a 1000-pixel-high screen; text 187 x 19 -> panel 200 x 30.
    struct Case {
        int x, y;
        int wantX, wantY;
    } cases[] = {
        {500, 200, 500 - 100 - 100 - 5, 200 - 50 - 35},      // upper half: below the pointer
        {500, 800, 500 - 100 - 100 - 5, 800 - 50 - 30 - 55}, // lower half: above it
        {60, 200, 10, 115},                                  // near the screen's left edge
        {850, 200, 800 - 200 - 20, 115},                     // near the window's right edge
    };
    for (const Case& c : cases) {
        TipGeometry g;
        g.pointerX = c.x;
        g.pointerY = c.y;
        g.windowLeft = 100;
        g.windowTop = 50;
        g.windowWidth = 800;
        g.screenHeight = 1000;
        g.labelWidth = 187;
        g.labelHeight = 19;
        // First case traced: x = 500 - 100 (window left) - 100 (half the panel) - 5 = 295, and y =
        // 200 - 50 (window top) - 35 = 115; the edge cases clamp x to 10 and to 800 - 200 - 20 =
        // 580.
        const TipPlace p = annotationTipPlace(g);
        // The panel size depends only on the 187 x 19 label, so it is 200 x 30 in all four cases.
        EXPECT_EQ(p.width, 200);
        EXPECT_EQ(p.height, 30);
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
}
