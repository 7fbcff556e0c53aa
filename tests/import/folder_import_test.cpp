/*
 * Checks Importer::importFolder and dlfiles, which mirror a folder tree into catalog entries. Each
 * folder becomes an entry with no content, and each file whose extension is in the type list
 * becomes a child entry named after its stem or, for a page, its title. Folders named like page
 * resource folders are left out, and a directory symlink back into the tree is skipped and
 * counted. The fixture builds one mixed tree; other tests build their own to check placement,
 * cancelling, an unreadable folder and the entry limit.
 */
#include <gtest/gtest.h>

#include "import/type_list.h"
#include "import_test_support.h"

namespace fs = std::filesystem;
namespace imp = qk::import;
using importtest::G;
using importtest::outline;
using qktest::writeBytes;

namespace {

class FolderImport : public ::testing::Test {
protected:
    importtest::TestBook tb;
    fs::path root() const { return tb.input() / "docs"; }

    // x.files and Y_FILES hold only skip.txt and must not show up in either letter case. noext and
    // other.xyz fall outside the type list. empty and onlyother still become entries even though
    // nothing inside them is imported. sub/loop points back at the root to exercise loop
    // detection.
    void SetUp() override {
        writeBytes(root() / "a.htm", "<html><head><title>Page A</title></head>"
                                     "<body><img src=a.files/pic.gif></body></html>");
        writeBytes(root() / "a.files" / "pic.gif", "GIF");
        writeBytes(root() / "x.files" / "skip.txt", "not an entry");
        writeBytes(root() / "Y_FILES" / "skip.txt", "not an entry");
        writeBytes(root() / "b.txt", "text b");
        writeBytes(root() / "noext", "no extension");
        writeBytes(root() / "pic.jpe", "JPE");
        writeBytes(root() / "doc.do", "DO");
        writeBytes(root() / "other.xyz", "unselected");
        fs::create_directories(root() / "empty");
        writeBytes(root() / "onlyother" / "z.xyz", "unselected");
        writeBytes(root() / "sub" / "c.txt", "text c");
        writeBytes(root() / "sub" / "inner" / "d.txt", "text d");
        fs::create_directory_symlink(root(), root() / "sub" / "loop");
    }

    // Builds the type list from the names of ticked boxes. With these four ticked, the tree in
    // MirrorsTheFolderTree shows .htm, .txt, .do and .jpe files coming in.
    std::string types() const {
        return imp::buildTypeList({"CheckBox18", "CheckBox19", "CheckBox20", "CheckBox26"});
    }
};

TEST_F(FolderImport, MirrorsTheFolderTree) {
    imp::Importer im(tb.book, tb.settings());
    auto out = im.importFolder(root(), qk::catalog::AddMode::after, nullptr, types());
    im.finish();
    // Files and folders are mixed in name order at each level (a.htm, b.txt, doc.do, empty,
    // onlyother, pic.jpe, sub), and a.htm shows up under its lowercased title.
    EXPECT_EQ(outline(tb.book.tree), "docs\n"
                                     "  page a\n"
                                     "  b\n"
                                     "  doc\n"
                                     "  empty\n"
                                     "  onlyother\n"
                                     "  pic\n"
                                     "  sub\n"
                                     "    c\n"
                                     "    inner\n"
                                     "      d\n");
    // The 11 entries are docs, its seven children, and c, inner and d.
    EXPECT_EQ(out.added, 11u);
    EXPECT_EQ(out.failed, 0u);
    // The one skipped loop is sub/loop, which leads back to docs.
    EXPECT_EQ(out.skippedLoops, 1u);
    EXPECT_FALSE(out.cancelled);
    ASSERT_NE(out.last, nullptr);
    // out.last is the top folder's entry, not the last file added beneath it.
    EXPECT_EQ(out.last, tb.book.tree.nodeAt(0));
    EXPECT_FALSE(fs::exists(tb.tempWork() / "tmp"));
    // Folders are empty rich-text entries; files carry the kind of their extension.
    auto* docs = tb.book.tree.nodeAt(0);
    EXPECT_EQ(docs->record().contentKind(), 0);
    EXPECT_EQ(docs->record().dataLength(), 0);
    EXPECT_EQ(docs->child(0)->record().contentKind(), 10);
    EXPECT_EQ(docs->child(1)->record().contentKind(), 30);
    EXPECT_GT(docs->child(1)->record().dataLength(), 252);
    EXPECT_TRUE(tb.book.catalogChanged);
}

// With only CheckBox18, "e.HTML" is taken despite its uppercase extension and, having no title, is
// named by its stem. Folders still appear even when no file inside them is imported, so sub keeps
// inner but loses c.
TEST_F(FolderImport, OnlyWebPagesTicked) {
    writeBytes(root() / "e.HTML", "<p>no title</p>");
    imp::Importer im(tb.book, tb.settings());
    im.importFolder(root(), qk::catalog::AddMode::after, nullptr,
                    imp::buildTypeList({"CheckBox18"}));
    EXPECT_EQ(outline(tb.book.tree), "docs\n"
                                     "  page a\n"
                                     "  e\n"
                                     "  empty\n"
                                     "  onlyother\n"
                                     "  sub\n"
                                     "    inner\n");
}

// a_empty holds only an unselected file but still becomes an entry. b must come after it at the
// same level, not nested under it.
TEST_F(FolderImport, EmptyFolderFollowedBySiblingsAtTheSameLevel) {
    importtest::TestBook b2;
    writeBytes(b2.input() / "top" / "a_empty" / "ignored.xyz", "x");
    writeBytes(b2.input() / "top" / "b.txt", "b");
    imp::Importer im(b2.book, b2.settings());
    auto out = im.importFolder(b2.input() / "top", qk::catalog::AddMode::after, nullptr,
                               imp::buildTypeList({"CheckBox19"}));
    EXPECT_EQ(outline(b2.book.tree), "top\n  a_empty\n  b\n");
    EXPECT_EQ(out.added, 3u);
}

// The whole folder entry is placed relative to B, with its file as its child: after puts it last
// among B's siblings, child puts it last under B, and before puts it just ahead of B.
TEST_F(FolderImport, PlacementOfTheFolderEntry) {
    struct Case {
        qk::catalog::AddMode mode;
        const char* want;
    } cases[] = {
        {qk::catalog::AddMode::after, "A\nB\n  B1\nC\nsmall\n  one\n"},
        {qk::catalog::AddMode::child, "A\nB\n  B1\n  small\n    one\nC\n"},
        {qk::catalog::AddMode::before, "A\nsmall\n  one\nB\n  B1\nC\n"},
    };
    for (const Case& c : cases) {
        importtest::TestBook b;
        b.add("A");
        auto* B = b.add("B");
        b.add("B1", B);
        b.add("C");
        writeBytes(b.input() / "small" / "one.txt", "1");
        imp::Importer im(b.book, b.settings());
        // The trailing slash must not change the entry name from "small", and a plain ".txt" works
        // as a type list.
        im.importFolder(b.input() / "small/", c.mode, B, ".txt");
        EXPECT_EQ(outline(b.book.tree), c.want) << static_cast<int>(c.mode);
    }
}

TEST_F(FolderImport, CancelStopsAfterTheCurrentFileAndKeepsWhatWasAdded) {
    std::atomic<bool> cancel{false};
    imp::Importer im(tb.book, tb.settings());
    im.setCancelFlag(&cancel);
    std::size_t files = 0;
    im.setProgress([&](const imp::ImportProgress& p) {
        // Folder reports carry an empty file, so only file reports are counted. Cancelling on the
        // second file leaves docs, "page a" and b, and nothing after them.
        if (!p.file.empty() && ++files == 2) cancel = true;
    });
    auto out = im.importFolder(root(), qk::catalog::AddMode::after, nullptr, types());
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(outline(tb.book.tree), "docs\n  page a\n  b\n");
}

TEST_F(FolderImport, UnreadableFolderStaysAnEmptyEntry) {
    importtest::TestBook b;
    writeBytes(b.input() / "top" / "a.txt", "a");
    imp::Importer im(b.book, b.settings());
    qk::catalog::CatalogNode* cur = nullptr;
    // Called directly on a folder that does not exist, dlfiles returns kWalkNotEntered but still
    // leaves an entry under the GBK name it was given.
    int r = im.dlfiles(b.input() / "missing", qk::catalog::AddMode::after, G("丢失"), ".txt", cur);
    EXPECT_EQ(r, imp::kWalkNotEntered);
    EXPECT_EQ(outline(b.book.tree), "丢失\n");
}

TEST_F(FolderImport, StopsAtTheEntryLimit) {
    importtest::TestBook b;
    auto& tree = b.book.tree;
    // Bulk-adds 49998 entries, two short of the limit, so the folder entry and 1.txt fill it and
    // 2.txt is refused.
    for (std::size_t i = 0; i + 2 < 50000; ++i)
        tree.appendBulk(nullptr, "e");
    tree.finishBulk();
    ASSERT_EQ(tree.size(), 49998u);
    writeBytes(b.input() / "f" / "1.txt", "1");
    writeBytes(b.input() / "f" / "2.txt", "2");
    writeBytes(b.input() / "f" / "3.txt", "3");
    imp::Importer im(b.book, b.settings());
    auto out =
        im.importFolder(b.input() / "f", qk::catalog::AddMode::after, tree.lastTopLevel(), ".txt");
    EXPECT_TRUE(out.catalogFull);
    EXPECT_EQ(out.message, "已达到最大目录数，50000 不能再添加目录了");
    EXPECT_EQ(tree.size(), 50000u);
    // catalogFull and the fixed message report the limit, and added counts only what got in before
    // it.
    EXPECT_EQ(out.added, 2u); // the folder and its first file
}

} // namespace
