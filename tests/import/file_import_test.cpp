/*
 * Checks Importer::importFiles and finish. It covers where a batch of files lands in the catalog
 * for each AddMode, which kind and name each entry gets, and how pages are localised into an
 * "<entryId>.files" folder. It also covers how a failing file is reported and logged while the
 * rest go on, and how the progress callback and cancel flag stop a run. Each test builds a fresh
 * TestBook, writes input files, imports them, then compares the outline text or extracts content
 * back out through TestBook::extract.
 */
#include <gtest/gtest.h>

#include "import/localise/localised_name.h"
#include "import_test_support.h"

namespace fs = std::filesystem;
namespace imp = qk::import;
namespace cat = qk::catalog;
using importtest::G;
using importtest::outline;
using qktest::readBytes;
using qktest::writeBytes;

namespace {

// Each file's content is its own name. The list is deliberately out of order (f3, f1, f2), yet
// every case expects f1, f2, f3 in the tree, so the importer must order the batch by path.
// out.last is expected to be f3: the last in path order, not f2, the last given.
std::vector<fs::path> threeFiles(const importtest::TestBook& b) {
    for (const char* n : {"f3.txt", "f1.txt", "f2.txt"})
        writeBytes(b.input() / n, n);
    return {b.input() / "f3.txt", b.input() / "f1.txt", b.input() / "f2.txt"};
}

// With emptyCatalog the anchor B stays null. Against an empty tree, both child and before then put
// f1..f3 at the top level.
TEST(FileImport, PlacementSequences) {
    struct Case {
        cat::AddMode mode;
        bool emptyCatalog;
        const char* want;
    } cases[] = {
        // Under B: the first file is B's last child, the others follow it in path order.
        {cat::AddMode::child, false, "A\nB\n  B1\n  f1\n  f2\n  f3\nC\n"},
        // After B: last among B's siblings.
        {cat::AddMode::after, false, "A\nB\n  B1\nC\nf1\nf2\nf3\n"},
        // Before B, still in path order.
        {cat::AddMode::before, false, "A\nf1\nf2\nf3\nB\n  B1\nC\n"},
        {cat::AddMode::child, true, "f1\nf2\nf3\n"},
        {cat::AddMode::before, true, "f1\nf2\nf3\n"},
    };
    for (const Case& c : cases) {
        importtest::TestBook b;
        cat::CatalogNode* B = nullptr;
        if (!c.emptyCatalog) {
            b.add("A");
            B = b.add("B");
            b.add("B1", B);
            b.add("C");
        }
        imp::Importer im(b.book, b.settings());
        auto out = im.importFiles(threeFiles(b), c.mode, B);
        // The mode is cast to int so that a failure shows which case broke.
        EXPECT_EQ(outline(b.book.tree), c.want) << static_cast<int>(c.mode);
        EXPECT_EQ(out.added, 3u);
        ASSERT_NE(out.last, nullptr);
        EXPECT_EQ(importtest::U(out.last->name()), "f3");
    }
}

TEST(FileImport, ContentComesBackOut) {
    importtest::TestBook b;
    writeBytes(b.input() / "note.txt", "hello text");
    // The explicit length keeps the escaped bytes exact, so the round trip compares the same six
    // leading bytes.
    writeBytes(b.input() / "pic.png", std::string("\x89PNG\r\n", 6) + "data");
    imp::Importer im(b.book, b.settings());
    // With no anchor and AddMode::after, both files go to the top level in path order, which is
    // why note is nodeAt(0) and pic is nodeAt(1).
    im.importFiles({b.input() / "note.txt", b.input() / "pic.png"}, cat::AddMode::after, nullptr);
    im.finish();
    auto* note = b.book.tree.nodeAt(0);
    auto* pic = b.book.tree.nodeAt(1);
    EXPECT_EQ(note->record().contentKind(), 30);
    EXPECT_EQ(pic->record().contentKind(), 27);
    fs::path out = b.dir.path() / "out";
    EXPECT_EQ(readBytes(b.extract(note, out, ".txt")), "hello text");
    EXPECT_EQ(readBytes(b.extract(pic, out, ".png")), std::string("\x89PNG\r\n", 6) + "data");
}

TEST(FileImport, TextFilesTakeTheirFirstLineAsNameWhenTheBookSaysSo) {
    for (bool firstLine : {false, true}) {
        importtest::TestBook b;
        // The first line is blank and the real one is padded with spaces. With textFirstLineAsName
        // the name must skip the blank CRLF line and trim the spaces to "Chapter one"; without it
        // the file stem "note" is used.
        writeBytes(b.input() / "note.txt", "\r\n  Chapter one  \r\nbody text\r\n");
        auto s = b.settings();
        s.textFirstLineAsName = firstLine;
        imp::Importer im(b.book, s);
        im.importFiles({b.input() / "note.txt"}, cat::AddMode::after, nullptr);
        im.finish();
        EXPECT_EQ(importtest::U(b.book.tree.nodeAt(0)->name()), firstLine ? "Chapter one" : "note");
    }
}

// By default a page takes its lowercased title ("My Page" gives "my page"). pageNameFromFile uses
// the stem instead, and with noLinkProcessing the stem is used even though pageNameFromFile is
// off.
TEST(FileImport, PagesAreNamedAfterTheirTitleAndKeepTheirPictures) {
    struct Case {
        bool noLinks;
        bool nameFromFile;
        const char* name;
    } cases[] = {{false, false, "my page"}, {false, true, "page"}, {true, false, "page"}};
    for (const Case& c : cases) {
        importtest::TestBook b;
        writeBytes(b.input() / "page.htm",
                   "<html><head><title>My Page</title></head><body>"
                   "<img src=\"img/a.gif\"><img src=\"page_files/b.gif\"></body></html>");
        // a.gif lies outside the page's own resource folder and b.gif inside page_files, so the
        // two take different paths when localised.
        writeBytes(b.input() / "img" / "a.gif", "A-GIF");
        writeBytes(b.input() / "page_files" / "b.gif", "B-GIF");
        auto s = b.settings();
        s.noLinkProcessing = c.noLinks;
        s.pageNameFromFile = c.nameFromFile;
        imp::Importer im(b.book, s);
        im.importFiles({b.input() / "page.htm"}, cat::AddMode::after, nullptr);
        im.finish();
        auto* node = b.book.tree.nodeAt(0);
        EXPECT_EQ(importtest::U(node->name()), c.name);
        EXPECT_EQ(node->record().contentKind(), 10);
        fs::path out = b.dir.path() / "out";
        fs::path page = b.extract(node, out, ".htm");
        ASSERT_FALSE(page.empty());
        std::string text = readBytes(page);
        const std::string id = node->record().entryId();
        // Without link processing the page is stored byte for byte, and extraction restores
        // page_files beside it under its original name.
        if (c.noLinks) {
            // Stored as it is, with its own resource folder.
            EXPECT_NE(text.find("src=\"img/a.gif\""), std::string::npos);
            EXPECT_EQ(readBytes(out / "page_files" / "b.gif"), "B-GIF");
        } else {
            // Localised references point into "<id>.files" with a backslash. A picture copied from
            // outside gets a numbered name (a.gif becomes aqk1.gif), while one from the page's own
            // folder keeps its name (b.gif).
            EXPECT_NE(text.find("src=\"" + id + ".files\\aqk1.gif\""), std::string::npos) << text;
            EXPECT_NE(text.find("src=\"" + id + ".files\\b.gif\""), std::string::npos) << text;
            EXPECT_EQ(readBytes(out / (id + ".files") / "aqk1.gif"), "A-GIF");
            EXPECT_EQ(readBytes(out / (id + ".files") / "b.gif"), "B-GIF");
        }
    }
}

// Pages imported in a row pass one scratch resource folder along: each keeps only its own
// pictures, a page without any is stored without a folder, and nothing stays after finish().
TEST(FileImport, PagesInARowKeepOnlyTheirOwnPictures) {
    importtest::TestBook b;
    writeBytes(b.input() / "p1.htm", "<html><body><img src=\"img/a.gif\"></body></html>");
    writeBytes(b.input() / "p2.htm", "<html><body><img src=\"img/b.gif\"></body></html>");
    writeBytes(b.input() / "p3.htm", "<html><body>no pictures</body></html>");
    writeBytes(b.input() / "img" / "a.gif", "A-GIF");
    writeBytes(b.input() / "img" / "b.gif", "B-GIF");
    imp::Importer im(b.book, b.settings());
    im.importFiles({b.input() / "p1.htm", b.input() / "p2.htm", b.input() / "p3.htm"},
                   cat::AddMode::after, nullptr);
    im.finish();
    ASSERT_EQ(b.book.tree.size(), 3u);
    // Expected picture for each page in turn. Numbering starts again for every page, so p2's
    // picture is bqk1.gif, not bqk2.gif; p3 has none.
    const char* pictures[] = {"aqk1.gif", "bqk1.gif", nullptr};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* node = b.book.tree.nodeAt(i);
        const std::string id = node->record().entryId();
        const fs::path out = b.dir.path() / "out" / id;
        ASSERT_FALSE(b.extract(node, out, ".htm").empty());
        const fs::path folder = out / (id + ".files");
        if (!pictures[i]) {
            EXPECT_FALSE(fs::exists(folder));
            continue;
        }
        EXPECT_TRUE(fs::exists(folder / pictures[i]));
        // Neither page's folder may hold the other page's picture, which catches a scratch folder
        // that is shared between pages and not emptied.
        for (const char* other : {"aqk1.gif", "bqk1.gif"}) {
            if (std::string(other) != pictures[i]) {
                EXPECT_FALSE(fs::exists(folder / other));
            }
        }
    }
    // The shared scratch area under tempWork must be gone once finish() has run.
    EXPECT_FALSE(fs::exists(b.settings().tempWork / "tmp"));
}

// gone.txt does not exist. added is still 2 and the good file sits at nodeAt(1), so the failing
// file still takes up an entry at nodeAt(0).
TEST(FileImport, FailedFilesAreListedAndTheImportGoesOn) {
    importtest::TestBook b;
    writeBytes(b.input() / "good.txt", "ok");
    imp::Importer im(b.book, b.settings());
    auto out = im.importFiles({b.input() / "gone.txt", b.input() / "good.txt"}, cat::AddMode::after,
                              nullptr);
    EXPECT_EQ(out.added, 2u);
    EXPECT_EQ(out.failed, 1u);
    ASSERT_EQ(out.errors.size(), 1u);
    // The message must carry the failing file's name and refer the user to dldata.txt.
    EXPECT_NE(out.errors[0].find("gone.txt文件出错,请改为简单的文件名再导入"), std::string::npos);
    EXPECT_NE(out.errors[0].find("dldata.txt查看导入出错文件列表"), std::string::npos);
    // The log holds one GBK line: a fixed prefix, the full path, then CRLF.
    const std::string log = readBytes(b.home() / "dldata.txt");
    EXPECT_EQ(log, G("导入文件出错:") + (b.input() / "gone.txt").string() + "\r\n");
    EXPECT_EQ(b.book.tree.nodeAt(1)->record().contentKind(), 30);
}

// The callback sets cancel during the third report. The run still adds that third file and reports
// no later one, so cancel is only checked between files.
TEST(FileImport, ProgressReportsEveryFileAndCancelStops) {
    importtest::TestBook b;
    std::vector<fs::path> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(b.input() / ("n" + std::to_string(i) + ".txt"));
        writeBytes(files.back(), "x");
    }
    std::atomic<bool> cancel{false};
    std::vector<std::string> captions;
    imp::Importer im(b.book, b.settings());
    im.setCancelFlag(&cancel);
    im.setProgress([&](const imp::ImportProgress& p) {
        captions.push_back(imp::fileCaption(p.file));
        if (captions.size() == 3) cancel = true;
    });
    auto out = im.importFiles(files, cat::AddMode::after, nullptr);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.added, 3u);
    EXPECT_EQ(captions, (std::vector<std::string>{"文件：n0.txt", "文件：n1.txt", "文件：n2.txt"}));
    // folderCaption puts a leading space before the count and keeps only the file name from the
    // path.
    EXPECT_EQ(imp::folderCaption(12, "/x/y.txt"), " 12 y.txt");
}

} // namespace
