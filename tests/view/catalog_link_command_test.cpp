// Catalog link pages (`createmllink`): the page text, where it is stored, and the entries it
// touches.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "catalog/catalog_book.h"
#include "shell/gbk.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "temp_env.h"
#include "view/links/catalog_link_command.h"
#include "view/page/page_builders.h"

namespace fs = std::filesystem;
using qk::catalog::Attach;
using qk::catalog::CatalogNode;
using qk::view::CatalogLinkMode;

namespace {

// Catalog names and expected page texts are compared as GBK bytes, so every literal is converted
// the same way the entry names are at insertion.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Binary mode keeps line endings byte for byte, so page texts compare exactly with what the
// command wrote.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// 封面 (empty) with 第一章, 第二章 under it; 附录 (rich text) with 附一 under it; 后记 at the top.
struct LinkBook {
    // The appendix is given kind 0 and length 4000 so it counts as a parent with content of its
    // own, which the all-empty-parents test relies on. The cover and the epilogue keep their
    // defaults. The content folder is tempDataFolder/bookIdGbk, the folder the generated page must
    // stay out of.
    LinkBook() {
        settings.workingFolder = dir.path() / "book";
        settings.tempDataFolder = dir.path() / "tmp";
        settings.bookIdGbk = "bk";
        settings.tempContentFolder = settings.tempDataFolder / "bk";
        fs::create_directories(settings.workingFolder);
        cover = add(nullptr, Attach::Add, "封面");
        ch1 = add(cover, Attach::AddChild, "第一章");
        ch2 = add(cover, Attach::AddChild, "第二章");
        appendix = add(nullptr, Attach::Add, "附录");
        appendix->record().setContentKind(0);
        appendix->record().setDataLength(4000);
        app1 = add(appendix, Attach::AddChild, "附一");
        epilogue = add(nullptr, Attach::Add, "后记");
    }
    // entriesBefore takes the tree size at the time of the call, so each record is made knowing
    // how many entries already exist. A null anchor with Attach::Add places the entry at the top
    // level.
    CatalogNode* add(CatalogNode* anchor, Attach how, const char* name) {
        qk::catalog::NewEntryOptions o;
        o.creator = "author";
        o.entriesBefore = book.tree.size();
        return book.tree.insert(anchor, how, G(name), qk::catalog::EntryRecord::makeNew(o));
    }
    // The page stored in `n`'s data file, unpacked.
    std::string storedPage(const CatalogNode* n) {
        // The data file is unpacked with the book's keys into out/<entryId>.htm. A failed load is
        // reported but the function still returns whatever the file holds.
        const fs::path data = *qk::store::dataFilePath(settings.workingFolder, n->record());
        const fs::path out = dir.path() / "out" / (n->record().entryId() + ".htm");
        fs::create_directories(out.parent_path());
        qk::store::CurrentEntry cur;
        auto l = qk::store::loadEntryContent(n->record(), cur, out, data, settings.keys);
        EXPECT_TRUE(l.status.ok()) << l.status.message();
        return readAll(out);
    }
    qktest::TempDir dir;
    qk::catalog::CatalogBook book;
    qk::view::CatalogLinkSettings settings;
    CatalogNode *cover, *ch1, *ch2, *appendix, *app1, *epilogue;
};

} // namespace

// Four fresh books cover both numbering settings and both modes. Both modes store the page in the
// cover. Only ToParentAndShow switches the shown entry to the cover; ToParent keeps showing ch2.
// The trace names only the numbering, so a failure's mode is told by the order of the runs.
TEST(CatalogLinkCommand, ToParentStoresTheSiblingsPageInTheParent) {
    for (const bool numbering : {false, true}) {
        for (const auto mode : {CatalogLinkMode::ToParent, CatalogLinkMode::ToParentAndShow}) {
            SCOPED_TRACE(numbering ? "numbering" : "plain");
            LinkBook b;
            b.settings.numbering = numbering;
            // A stale working copy of the parent's page must not be shown instead.
            const auto working = *qk::store::workingFilePath(b.settings.tempDataFolder, "bk",
                                                             b.cover->record(), ".htm", false);
            fs::create_directories(working.parent_path());
            std::ofstream(working) << "old";

            // Invoked from ch2, but the page lists every sibling under the cover, ch1 first, in
            // tree order.
            auto out = qk::view::createmllink(b.book, *b.ch2, mode, b.settings);
            ASSERT_TRUE(out.status.ok()) << out.status.message();
            EXPECT_EQ(out.stored, b.cover);
            EXPECT_EQ(out.show, mode == CatalogLinkMode::ToParent ? b.ch2 : b.cover);
            // Kind 10 is the kind that exports as .htm in the content-kind tables.
            EXPECT_EQ(b.cover->record().contentKind(), 10);
            EXPECT_EQ(b.cover->record().filesLinked(), 1);
            EXPECT_GT(b.cover->record().dataLength(), 0);
            EXPECT_TRUE(b.book.catalogChanged);
            // The stale "old" copy written above must be removed, or it would be shown in place of
            // the new page.
            EXPECT_FALSE(fs::exists(working));
            EXPECT_EQ(b.book.tree.size(), 6u) << "no entry is added";

            // Expected text comes from the same builder the command uses, so the test pins the
            // inputs (ids and names in tree order, the numbering flag) rather than the markup. The
            // checks below confirm it links to ch1 by id and carries the numbering mark only when
            // numbering is on.
            const std::string expected =
                qk::view::catalogLinkPageText({{b.ch1->record().entryId(), G("第一章")},
                                               {b.ch2->record().entryId(), G("第二章")}},
                                              numbering);
            EXPECT_EQ(readAll(out.page), expected);
            EXPECT_EQ(b.storedPage(b.cover), expected);
            EXPECT_NE(expected.find("http://ml-" + b.ch1->record().entryId()), std::string::npos);
            EXPECT_EQ(expected.find(G("1、")) != std::string::npos, numbering);
            // The child's own working file name stays free.
            EXPECT_NE(out.page.parent_path(), b.settings.tempContentFolder);
        }
    }
}

// At the top level there is no parent to store into, so ToParent from the epilogue takes the same
// new-entry path as NewEntry from a chapter. In both cases the first sibling is passed to
// addPageEntry. The fake inserts the new entry before that sibling with kind 10 and returns it.
TEST(CatalogLinkCommand, NewEntryGoesBeforeTheFirstSibling) {
    struct Case {
        const char* what;
        CatalogLinkMode mode;
        bool topLevel;
    };
    for (const Case c : {Case{"mode 0 in a chapter", CatalogLinkMode::NewEntry, false},
                         Case{"mode 1 at the top level", CatalogLinkMode::ToParent, true}}) {
        SCOPED_TRACE(c.what);
        LinkBook b;
        CatalogNode* from = c.topLevel ? b.epilogue : b.ch2;
        std::vector<fs::path> pages;
        b.settings.addPageEntry = [&](const fs::path& page, CatalogNode* first) {
            pages.push_back(page);
            EXPECT_EQ(first, c.topLevel ? b.cover : b.ch1);
            CatalogNode* n = b.add(first, Attach::Insert, "页");
            n->record().setContentKind(10);
            return n;
        };
        auto out = qk::view::createmllink(b.book, *from, c.mode, b.settings);
        ASSERT_TRUE(out.status.ok()) << out.status.message();
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_NE(out.stored, nullptr);
        EXPECT_EQ(out.show, from);
        // The new entry must land directly before the first sibling, either the cover or ch1.
        EXPECT_EQ(out.stored->nextSibling(), c.topLevel ? b.cover : b.ch1);
        EXPECT_EQ(out.stored->record().filesLinked(), 1);
        EXPECT_EQ(out.stored->name(), G("目录7"));
        EXPECT_EQ(b.cover->record().dataLength(), 0) << "the parent keeps its content";
        const std::string page = readAll(pages[0]);
        EXPECT_NE(page.find(G("<title>目录</title>")), std::string::npos);
        // Only presence is checked: the page must link back to the entry the command was started
        // from.
        const std::size_t at = page.find(from->record().entryId());
        EXPECT_NE(at, std::string::npos);
    }
}

// One book is reused through all three failures, so the final catalogChanged check covers every
// call. The first call has no addPageEntry callback. The second has one that refuses the file. The
// third uses an entry id with path separators.
TEST(CatalogLinkCommand, FailuresLeaveTheCatalogAlone) {
    LinkBook b;
    // No import queue for a new entry.
    auto out = qk::view::createmllink(b.book, *b.ch1, CatalogLinkMode::NewEntry, b.settings);
    EXPECT_FALSE(out.status.ok());
    // The queue refuses the file.
    b.settings.addPageEntry = [](const fs::path&, CatalogNode*) -> CatalogNode* { return nullptr; };
    out = qk::view::createmllink(b.book, *b.ch1, CatalogLinkMode::NewEntry, b.settings);
    EXPECT_FALSE(out.status.ok());
    EXPECT_EQ(b.book.tree.size(), 6u);
    // An entry id that is not a plain name writes nothing outside the folder.
    b.ch1->record().setEntryId("../../escape");
    out = qk::view::createmllink(b.book, *b.ch1, CatalogLinkMode::ToParent, b.settings);
    EXPECT_FALSE(out.status.ok());
    // The id would resolve two levels up, next to the temp dir, so that is the place checked for a
    // stray file.
    EXPECT_FALSE(fs::exists(b.dir.path() / "escape.htm"));
    EXPECT_EQ(b.cover->record().dataLength(), 0);
    EXPECT_FALSE(b.book.catalogChanged);
}

// createAllEmptyParentLinks reports how many pages it stored. Only the cover has children and no
// content, so the count is 1. The appendix keeps its 4000-byte length untouched.
TEST(CatalogLinkCommand, AllEmptyParentsGetTheirChildrensPage) {
    LinkBook b;
    auto out = qk::view::createAllEmptyParentLinks(b.book, b.settings);
    ASSERT_TRUE(out.status.ok()) << out.status.message();
    EXPECT_EQ(out.stored, 1u) << "附录 has content of its own";
    EXPECT_EQ(b.cover->record().contentKind(), 10);
    EXPECT_EQ(b.appendix->record().dataLength(), 4000);
    EXPECT_NE(b.storedPage(b.cover).find(b.ch2->record().entryId()), std::string::npos);
}
