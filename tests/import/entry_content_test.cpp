/*
 * Checks storeFileAsContent, which stores one file on disk as the content of an existing catalog
 * entry. Each case adds an entry to a TestBook, builds ContentPlaces from the book's folders,
 * stores a file, then unpacks the entry with TestBook::extract to see what comes back. A page
 * travels with its picture folder, and any other file is stored alone. A missing file or a null
 * entry is rejected, leaves the record's bytes as they were and does not mark the catalog changed.
 */
#include <gtest/gtest.h>

#include "import/entry_content.h"
#include "import_test_support.h"
#include "shell/file_util.h"
#include "view/content_kind.h"

using namespace importtest;
using qk::import::ContentPlaces;
using qk::import::storeFileAsContent;

namespace {

// Points every place at the test book's own working and scratch folders, with a fixed book id and
// time so every call gives the same places; callers only flip localisePages afterwards.
ContentPlaces placesOf(const TestBook& b) {
    ContentPlaces p;
    p.working = b.working();
    p.tempWork = b.tempWork();
    p.tempData = b.tempData();
    p.bookIdGbk = "book";
    p.now = 45000.5;
    return p;
}

// Reads a whole file into a string so assertions can compare its contents directly.
std::string read(const fs::path& f) {
    std::string s;
    qk::fileutil::readFile(f, s);
    return s;
}

} // namespace

// One store path: a page travels with its pictures under the entry's name, or as it arrived
// when localising is off; any other file is stored alone with the kind of its extension.
TEST(EntryContent, PagesAndOtherFilesAreStoredAsTheDesktopStoresThem) {
    TestBook b;
    // photo.files sits beside photo.png with a matching stem, to prove that only pages pull in a
    // same-named folder.
    fs::create_directories(b.input() / "page.files");
    fs::create_directories(b.input() / "photo.files");
    qk::fileutil::writeFileAtomic(b.input() / "page.htm",
                                  "<html><head><title>Title</title></head><body>"
                                  "<img src=\"page.files/a.png\"></body></html>");
    qk::fileutil::writeFileAtomic(b.input() / "page.files" / "a.png", "PNGDATA");
    qk::fileutil::writeFileAtomic(b.input() / "photo.png", "PHOTO");
    // Not a page: a folder beside it with a matching name is not part of it.
    qk::fileutil::writeFileAtomic(b.input() / "photo.files" / "stray.txt", "x");

    // title is the expected pageTitle: lowercase "title" from "<title>Title</title>" when the page
    // is localised, empty when it is stored as it arrived or is not a page. pictureUnderEntryName
    // says whether the picture comes back under "<stem>.files" or under the page's own
    // "page.files".
    struct Case {
        const char* file;
        bool localise;
        int kind;
        const char* title;
        bool pictureUnderEntryName;
    } cases[] = {
        {"page.htm", true, qk::view::kind::Html, "title", true},
        {"page.htm", false, qk::view::kind::Html, "", false},
        {"photo.png", true, qk::view::kind::Png, "", false},
    };
    // Every case adds a fresh entry to the same book. Nothing here resets book.catalogChanged, so
    // after the first case the later checks of it pass as long as the flag stays set.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.localise ? " localised" : " as it is"));
        qk::catalog::CatalogNode* node = b.add("entry");
        ContentPlaces places = placesOf(b);
        places.localisePages = c.localise;
        const auto stored = storeFileAsContent(b.book, node, b.input() / c.file, places);
        ASSERT_TRUE(stored.ok()) << stored.status.message();
        EXPECT_EQ(stored.pageTitle, c.title);
        EXPECT_EQ(node->record().contentKind(), c.kind);
        EXPECT_TRUE(b.book.catalogChanged);

        // One output folder per entry id keeps the three extractions from overwriting each other.
        const fs::path out = b.dir.path() / "out" / node->record().entryId();
        // extract names the main file "<entryId><ext>", so stem is the entry id. A localised page
        // is therefore expected to have its picture under "<id>.files", and a page stored as it is
        // keeps "page.files".
        const fs::path main = b.extract(node, out, fs::path(c.file).extension().string());
        ASSERT_FALSE(main.empty());
        const std::string stem = main.stem().string();
        if (c.kind == qk::view::kind::Html) {
            const fs::path folder =
                c.pictureUnderEntryName ? out / (stem + ".files") : out / "page.files";
            EXPECT_EQ(read(folder / "a.png"), "PNGDATA");
        } else {
            EXPECT_EQ(read(main), "PHOTO");
            // The stray file from photo.files must come out under neither the entry's folder name
            // nor the original folder name.
            EXPECT_FALSE(fs::exists(out / (stem + ".files") / "stray.txt"));
            EXPECT_FALSE(fs::exists(out / "photo.files"));
        }
    }
    // No scratch copy stays behind.
    EXPECT_TRUE(!fs::exists(b.tempWork() / "tmp" / "lc") ||
                fs::is_empty(b.tempWork() / "tmp" / "lc"));
}

// Both calls name a file that does not exist, and the second also passes no entry; each must fail
// before anything is written.
TEST(EntryContent, AMissingFileOrEntryIsAnErrorAndChangesNothing) {
    TestBook b;
    qk::catalog::CatalogNode* node = b.add("entry");
    // Snapshot of the raw record, so any partial write by a failed store would show as a
    // difference.
    const auto before = node->record().bytes();
    EXPECT_FALSE(storeFileAsContent(b.book, node, b.input() / "none.htm", placesOf(b)).ok());
    EXPECT_FALSE(storeFileAsContent(b.book, nullptr, b.input() / "none.htm", placesOf(b)).ok());
    EXPECT_EQ(node->record().bytes(), before);
    EXPECT_FALSE(b.book.catalogChanged);
}
