/*
 * Checks how BookFolder finds a book's catalog, backup folder and keys, and how it opens, saves
 * and creates catalogs. The catalog file name comes from the "filebh" value in the book's
 * "wssetini", and the keys from a keys file, with kDefaultBookKeys when that file is missing or
 * damaged. Each test builds its own folder under a TempDir, so no state carries between tests. A
 * catalog saved through BookFolder::save at book.location() opens again with the stored keys
 * unless open() is handed other keys.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/temp_env.h"
#include "catalog/book_folder.h"
#include "catalog/tree_text.h"
#include "shell/ini_file.h"

using namespace qk::catalog;
namespace fs = std::filesystem;

namespace {

// One case: the text written as filebh, or none at all, and the catalog file name it must yield.
struct NumberCase {
    const char* filebh; // nullptr: no "wssetini"
    const char* catalog;
};

} // namespace

TEST(BookFolder, CatalogNumberNamesTheCatalogFileAndTheBackupSitsBeside) {
    // No file and "0" both give the unnumbered name. The value is trimmed, so " 12 " gives
    // mltreefile12.
    const NumberCase cases[] = {{nullptr, "mltreefile"},
                                {"0", "mltreefile"},
                                {"3", "mltreefile3"},
                                {" 12 ", "mltreefile12"}};
    for (const NumberCase& c : cases) {
        qktest::TempDir dir;
        const fs::path folder = dir.path() / "book";
        fs::create_directories(folder);
        if (c.filebh) qk::writeinifile(folder / "wssetini", "file", "filebh", c.filebh);
        const BookFolder book(folder);
        EXPECT_EQ(book.catalogFile(), folder / c.catalog) << (c.filebh ? c.filebh : "none");
        // Only the name is worked out here. The fresh folder holds no catalog file yet.
        EXPECT_FALSE(book.hasCatalog());
    }
    // A trailing separator does not put the backup inside the book.
    EXPECT_EQ(BookFolder("/x/mybook/").backupFolder(), fs::path("/x/mybookbak"));
    EXPECT_EQ(BookFolder("/x/mybook").backupFolder(), fs::path("/x/mybookbak"));
}

TEST(BookFolder, KeysComeFromTheKeysFileElseTheDefaults) {
    qktest::TempDir dir;
    const BookFolder book(dir.path());
    // An empty folder has no keys file, so the defaults come back.
    EXPECT_EQ(book.keys(), qk::pack::kDefaultBookKeys);
    ASSERT_TRUE(book.saveKeys({7, 11}).ok());
    EXPECT_EQ(book.keys(), (qk::pack::Keys{7, 11}));
    // A damaged keys file falls back to the defaults rather than to half a pair.
    qk::writeinifile(book.keysFile(), "keys", "readdajm", "x");
    EXPECT_EQ(book.keys(), qk::pack::kDefaultBookKeys);
}

TEST(BookFolder, SavedCatalogOpensUnderItsNumberWithTheStoredKeys) {
    qktest::TempDir dir;
    const fs::path folder = dir.path() / "book";
    fs::create_directories(folder);
    qk::writeinifile(folder / "wssetini", "file", "filebh", "3");
    const BookFolder book(folder);
    ASSERT_TRUE(book.saveKeys({5, 9}).ok());

    // Before any save, opening fails, and the message names the numbered file it looked for.
    EXPECT_FALSE(book.open().ok());
    EXPECT_NE(book.open().message.find("mltreefile3"), std::string::npos);

    CatalogBook made;
    made.keys = book.keys();
    readTreeText("A\r\n\tB\r\n", made.tree);
    // Marked changed so that the save writes the tree.
    made.markChanged();
    ASSERT_TRUE(BookFolder::save(made, book.location()).ok());
    // The save follows the number: mltreefile3 is written and no unnumbered file appears.
    EXPECT_TRUE(fs::is_regular_file(folder / "mltreefile3"));
    EXPECT_FALSE(fs::exists(folder / "mltreefile"));

    const OpenedBook opened = book.open();
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_EQ(opened.book->tree.size(), 2u);
    EXPECT_EQ(opened.book->keys, (qk::pack::Keys{5, 9}));
    // Other keys do not unpack it.
    EXPECT_FALSE(book.open(qk::pack::kDefaultBookKeys).ok());
}

TEST(BookFolder, ANewBookHasAnEmptyCatalogAndItsSettingsRecords) {
    qktest::TempDir dir;
    const BookFolder book(dir.path() / "new" / "book");
    // create writes an empty catalog under the given keys. createSettings adds the two settings
    // files under db/upset.
    ASSERT_TRUE(book.create({3, 4}, 46000.5).ok());
    ASSERT_TRUE(book.createSettings(46000.5).ok());
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "new" / "book" / "db" / "upset" / "booksoftinis"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "new" / "book" / "db" / "upset" / "bookstart1"));
    const OpenedBook opened = book.open({3, 4});
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_TRUE(opened.book->tree.empty());
    // A book is never created over another.
    EXPECT_FALSE(book.create({3, 4}, 46001).ok());
}
