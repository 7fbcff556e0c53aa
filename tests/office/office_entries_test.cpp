/*
 * Tests the office helpers: version parsing, GBK conversion of pages, and editor argument lists.
 * Where LibreOffice is installed, it also tests converting book entries between Word, page and
 * rich text forms and adding blank documents. The OfficeBook fixture points OfficePlaces at a
 * TestBook's working and temporary folders. entryWith stores a file as a new entry's content, and
 * content reads back the entry's main data file with the book's keys.
 */
#include <gtest/gtest.h>

#include "../import/import_test_support.h"
#include "office/office_entries.h"
#include "search/entry_text.h"
#include "search/search_text_file.h"
#include "shell/file_util.h"

namespace {

using namespace importtest;
namespace office = qk::office;
namespace k = qk::catalog::kind;

TEST(OfficeProgram, VersionText) {
    const std::pair<const char*, int> cases[] = {
        {"11.0", 11}, {"12", 1}, {"x.1", 2}, {".5", 2}, {"7.4.7.2", 7}};
    for (auto [text, major] : cases)
        EXPECT_EQ(office::parseMajorVersion(text), major) << text;
    // The dotted version is taken out of the banner line; text with no version gives an empty
    // string.
    EXPECT_EQ(office::versionFromBanner("LibreOffice 7.4.7.2 40(Build:2)\n"), "7.4.7.2");
    EXPECT_EQ(office::versionFromBanner("nothing here"), "");
}

TEST(OfficeProgram, PagesBecomeGbk) {
    const std::string page =
        office::pageAsGbk("<meta http-equiv=\"content-type\" content=\"text/html; "
                          "charset=utf-8\"/><p>中文 \xF0\x9F\x98\x80</p>");
    // The utf-8 charset declaration is rewritten to gb2312.
    EXPECT_NE(page.find("charset=gb2312"), std::string::npos);
    EXPECT_NE(page.find(G("中文")), std::string::npos);
    EXPECT_NE(page.find("&#128512;"), std::string::npos); // no GBK form: a reference
}

TEST(OfficeProgram, EditArgumentsNameTheApplication) {
    office::OfficeProgram lo("/usr/bin/soffice", "/tmp/x");
    EXPECT_EQ(lo.editArguments("/t/a.xls", k::Excel),
              (std::vector<std::string>{"/usr/bin/soffice", "--norestore", "--calc", "/t/a.xls"}));
    EXPECT_EQ(lo.editArguments("/t/a.doc", k::Word)[2], "--writer");
    EXPECT_EQ(lo.editArguments("/t/a.ppt", k::PowerPoint)[2], "--impress");
}

// A book with LibreOffice at hand.
struct OfficeBook : ::testing::Test {
    TestBook t;
    // The program path is empty, and available() decides in SetUp whether the LibreOffice tests
    // run at all.
    office::OfficeProgram lo{{}, t.dir.path() / "lo"};
    office::OfficePlaces places;

    void SetUp() override {
        if (!lo.available()) GTEST_SKIP() << "LibreOffice is not installed";
        places.content.working = t.working();
        places.content.tempWork = t.tempWork();
        places.content.tempData = t.tempData();
        places.content.bookIdGbk = "book1";
        places.scratch = t.dir.path() / "scratch";
        // now is a fixed value, so every test records the same time.
        places.now = 45000.5;
        fs::create_directories(t.working());
    }
    // A failed store is reported through EXPECT_TRUE, but the new node is still returned.
    qk::catalog::CatalogNode* entryWith(const fs::path& file) {
        auto* n = t.add("entry");
        const auto out = qk::import::storeFileAsContent(t.book, n, file, places.content);
        EXPECT_TRUE(out.ok()) << out.status.message();
        return n;
    }
    std::string content(const qk::catalog::CatalogNode* n) {
        std::string bytes;
        // The data file path comes from the working folder and the node's record; the main file is
        // read with the book's keys.
        auto data = qk::store::dataFilePath(t.working(), n->record());
        EXPECT_TRUE(qk::search::readMainFile(*data, t.book.keys, bytes).ok());
        return bytes;
    }
    static fs::path fixture(const char* name) {
        return fs::path(QKBOOK_TEST_DATA_DIR) / "office" / name;
    }
};

TEST_F(OfficeBook, WordEntryBecomesAPageWithItsPicture) {
    auto* n = entryWith(fixture("picture.docx"));
    ASSERT_EQ(n->record().contentKind(), k::Docx);
    const auto st =
        office::convertEntry(t.book, t.book.tree.indexOf(n), office::Target::Page, lo, places);
    ASSERT_TRUE(st.ok()) << st.message();
    EXPECT_EQ(n->record().contentKind(), k::Html);
    const fs::path out = t.dir.path() / "out";
    fs::create_directories(out);
    // The entry is written into out with the ".htm" extension; an empty path means extraction
    // failed.
    const fs::path page = t.extract(n, out, ".htm");
    ASSERT_FALSE(page.empty());
    std::string html;
    ASSERT_TRUE(qk::fileutil::readFile(page, html));
    EXPECT_NE(html.find(G("报告标题")), std::string::npos);
    // The picture travels in the page's resource folder and the page points into it.
    int pictures = 0;
    // The walk is recursive so a picture in the resource subfolder is counted; exactly one png
    // must appear.
    for (const auto& e : fs::recursive_directory_iterator(out))
        pictures += e.path().extension() == ".png";
    EXPECT_EQ(pictures, 1);
    EXPECT_NE(html.find(".png"), std::string::npos);
    // The search text was written with it.
    auto data = qk::store::dataFilePath(t.working(), n->record());
    std::string text;
    ASSERT_TRUE(
        qk::search::readSearchTextFile(qk::search::searchTextPath(*data), t.book.keys, text).ok());
    EXPECT_NE(text.find(G("第二段文字")), std::string::npos);
}

TEST_F(OfficeBook, WordEntryAndPageBecomeText) {
    auto* word = entryWith(fixture("picture.docx"));
    const fs::path pageFile = t.dir.path() / "p.htm";
    qk::fileutil::writeFileAtomic(
        pageFile, G("<html><body><p>页面正文</p><script>x=1</script></body></html>"));
    auto* page = entryWith(pageFile);
    ASSERT_EQ(page->record().contentKind(), k::Html);
    // Both the Word entry and the Html entry must become RichText under the Text target.
    for (auto* n : {word, page}) {
        const auto st =
            office::convertEntry(t.book, t.book.tree.indexOf(n), office::Target::Text, lo, places);
        ASSERT_TRUE(st.ok()) << st.message();
        EXPECT_EQ(n->record().contentKind(), k::RichText);
    }
    EXPECT_NE(qk::search::plainTextOf(k::RichText, content(word)).find("second paragraph"),
              std::string::npos);
    const std::string pageText = qk::search::plainTextOf(k::RichText, content(page));
    EXPECT_NE(pageText.find(G("页面正文")), std::string::npos);
    // Script contents must not reach the plain text.
    EXPECT_EQ(pageText.find("x=1"), std::string::npos);
}

TEST_F(OfficeBook, RefusalsCarryTheWindowsMessages) {
    const fs::path pageFile = t.dir.path() / "p.htm";
    qk::fileutil::writeFileAtomic(pageFile, "<html><body>x</body></html>");
    auto* page = entryWith(pageFile);
    const auto st =
        office::convertEntry(t.book, t.book.tree.indexOf(page), office::Target::Page, lo, places);
    // Asking for a page from an Html entry is refused with kNotWordRefused, and the entry keeps
    // its kind.
    EXPECT_EQ(st.message(), office::kNotWordRefused);
    EXPECT_EQ(page->record().contentKind(), k::Html);
}

TEST_F(OfficeBook, BlankDocumentsBecomeEntries) {
    fs::path blank;
    // blankTemplate creates neww.doc in the data folder; the second call must leave the file's
    // write time unchanged.
    ASSERT_TRUE(office::blankTemplate(lo, t.dir.path() / "data", false, blank).ok());
    EXPECT_EQ(blank.filename(), "neww.doc");
    const auto made = fs::last_write_time(blank);
    ASSERT_TRUE(office::blankTemplate(lo, t.dir.path() / "data", false, blank).ok());
    EXPECT_EQ(fs::last_write_time(blank), made) << "made once";
    auto* first = t.add("first");
    qk::Status st;
    // The blank document is inserted at index 1, right after "first", and named tmp1 as a Word
    // entry with non-empty content.
    auto* n = office::addBlankDocument(t.book, first, blank, 1, places, "tester", st);
    ASSERT_TRUE(n) << st.message();
    EXPECT_TRUE(st.ok()) << st.message();
    EXPECT_EQ(n->record().contentKind(), k::Word);
    EXPECT_EQ(t.book.tree.indexOf(n), 1u);
    EXPECT_EQ(U(n->name()), "tmp1");
    EXPECT_FALSE(content(n).empty());
}

} // namespace
