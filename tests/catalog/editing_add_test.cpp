/*
 * Tests adding an entry with myaddml: it takes a CatalogBook, an AddRequest describing where to
 * add and where the name and content come from, and AddSettings with name rules and record
 * defaults. The tests check placement for each AddMode, the fallback to a prefix plus the new
 * entry count, the order of precedence between a given name, a file and editor text, the choice of
 * content, and the defaults written into the new record. They also check the entry limit, observer
 * notification, two name helpers and the order in which findNewEntryTemplate tries template
 * extensions.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalog/editing/add_entry.h"
#include "catalog/editing/new_entry_template.h"
#include "editing_test_support.h"
#include "temp_env.h"

using namespace edtest;

namespace {

// Sets only the mode, the selection and the name; the file stays empty and the editor counts as
// hidden.
AddRequest named(AddMode mode, CatalogNode* at, std::string_view utf8) {
    AddRequest r;
    r.mode = mode;
    r.selected = at;
    r.name = G(utf8);
    return r;
}

} // namespace

// After works like Attach::Add, landing after the last sibling, so after a1 gives "A(a1,a2,N)";
// child adds a last child and before adds the entry just ahead of the selection. Every add marks
// the book as changed and not uploaded.
TEST(EditingAdd, ModesPlaceTheEntryAfterUnderOrBefore) {
    struct Case {
        AddMode mode;
        const char* at;
        const char* expected;
    } cases[] = {
        {AddMode::after, "a1", "A(a1,a2,N),B"},  {AddMode::after, "B", "A(a1,a2),B,N"},
        {AddMode::child, "A", "A(a1,a2,N),B"},   {AddMode::child, "B", "A(a1,a2),B(N)"},
        {AddMode::before, "a2", "A(a1,N,a2),B"}, {AddMode::before, "A", "N,A(a1,a2),B"},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, "A\n\ta1\n\ta2\nB\n");
        AddResult r = myaddml(book, named(c.mode, byName(book.tree, c.at), "N"), {});
        ASSERT_TRUE(r.done()) << c.at;
        EXPECT_EQ(shape(book.tree), c.expected) << c.at;
        EXPECT_EQ(r.node, byName(book.tree, "N"));
        EXPECT_TRUE(book.catalogChanged);
        EXPECT_TRUE(book.notUploaded);
    }
}

TEST(EditingAdd, EmptyCatalogTakesATopLevelEntryWhateverTheMode) {
    for (AddMode mode : {AddMode::after, AddMode::child, AddMode::before}) {
        CatalogBook book;
        // With no selection in an empty catalog, every mode gives the same single top-level entry.
        AddResult r = myaddml(book, named(mode, nullptr, "First"), {});
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shape(book.tree), "First");
        EXPECT_EQ(r.node->parent(), nullptr);
    }
}

TEST(EditingAdd, UnnamedBecomesPrefixPlusTheNewCount) {
    CatalogBook book;
    for (int i = 0; i < 12; ++i)
        book.tree.appendBulk(nullptr, G("e") + std::to_string(i));
    book.tree.finishBulk();
    // With 12 entries already present, the placeholder name becomes the prefix plus the count
    // after the add: 12 + 1 gives 目录13.
    AddResult r = myaddml(book, named(AddMode::after, book.tree.nodeAt(11), "未命名"), {});
    ASSERT_TRUE(r.done());
    EXPECT_EQ(U(r.node->name()), "目录13");

    // No name, no file, no editor: the name rule gives "未命名" for the empty text.
    AddResult r2 = myaddml(book, named(AddMode::after, r.node, ""), {});
    EXPECT_EQ(U(r2.node->name()), "目录14");
}

TEST(EditingAdd, NameComesFromGivenNameFileOrEditorThroughTheRule) {
    std::vector<std::string> seen;
    AddSettings s;
    // Records each text the rule receives, so the test can check that an empty text reached it.
    s.nameRule = [&](std::string_view text) {
        seen.emplace_back(text);
        return std::string(text.empty() ? G("未命名") : G("<") + std::string(text) + G(">"));
    };
    s.fileNameRule = [](std::string_view path) { return std::string(path) + G("!"); };

    CatalogBook book;
    AddRequest given = named(AddMode::after, nullptr, "Given");
    given.file = G("/x/file.doc");
    // A given name wins over the file.
    EXPECT_EQ(U(myaddml(book, given, s).node->name()), "<Given>");

    AddRequest fromFile;
    fromFile.file = G("/x/file.doc");
    // The path goes through the file rule first and then the name rule: "/x/file.doc" becomes
    // "/x/file.doc!" and then "</x/file.doc!>".
    EXPECT_EQ(U(myaddml(book, fromFile, s).node->name()), "</x/file.doc!>");

    AddRequest fromEditor;
    fromEditor.richTextShown = true;
    fromEditor.editorText = G("\r\n   \r\n  第一行  \r\n第二行");
    // Blank lines are skipped and the first line with text is trimmed before the name rule sees
    // it.
    EXPECT_EQ(U(myaddml(book, fromEditor, s).node->name()), "<第一行>");

    // Without the editor shown its text is not used.
    AddRequest hidden;
    hidden.editorText = G("ignored");
    // Three entries already exist, so the empty text falls back to the prefix plus 4.
    EXPECT_EQ(U(myaddml(book, hidden, s).node->name()), "目录4");
    EXPECT_EQ(seen.back(), "");
}

TEST(EditingAdd, DefaultRulesCutFileNamesAndLines) {
    CatalogBook book;
    AddRequest r;
    r.file = G("C:\\docs\\Report.final.txt");
    // The default file rule drops the folder, whichever slash separates it, and only the last
    // extension, so "Report.final.txt" keeps ".final".
    EXPECT_EQ(U(myaddml(book, r, {}).node->name()), "Report.final");
    r.file = G("/home/u/图片/风景.jpg");
    EXPECT_EQ(U(myaddml(book, r, {}).node->name()), "风景");
}

TEST(EditingAdd, ContentFollowsTheRequest) {
    struct Case {
        const char* file;
        const char* templ;
        bool richText;
        NewContent content;
        const char* contentFile;
        int kind;
        bool editorModified;
    } cases[] = {
        {"/in/a.htm", "", false, NewContent::takeFile, "/in/a.htm", 10, false},
        {"nodlfiles", "", false, NewContent::emptyEntry, "", 0, false},
        {"", "/tmp/mlmodefile.htm", false, NewContent::takeFile, "/tmp/mlmodefile.htm", 10, false},
        {"", "", true, NewContent::editorContent, "", 0, true},
        {"", "", false, NewContent::editorContent, "", 10, false},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        AddRequest req;
        req.file = G(c.file);
        req.templateFile = G(c.templ);
        req.richTextShown = c.richText;
        AddResult r = myaddml(book, req, {});
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.content, c.content) << c.file << c.templ;
        EXPECT_EQ(U(r.contentFile), c.contentFile);
        EXPECT_EQ(r.node->record().contentKind(), c.kind) << c.file << c.templ;
        EXPECT_EQ(r.node->record().dataLength(), 0);
        EXPECT_EQ(r.node->record().linkKind(), 0);
        EXPECT_EQ(r.editorModified, c.editorModified);
    }
}

TEST(EditingAdd, RecordTakesTheBookDefaultsAndImages) {
    struct Case {
        std::uint8_t defIcon, defSelected;
        int icon, selected, image;
    } cases[] = {
        {0, 0, 2, 0, 2}, // automatic: a plain leaf
        {5, 0, 7, 0, 7}, // built-in icon 5 -> image 7
        // The display settings keep n + 9 above 10: icons 14 and 16 are stored as 23 and 25.
        {23, 25, 25, 27, 25},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        AddSettings s;
        s.defaultIcon = c.defIcon;
        s.defaultSelectedIcon = c.defSelected;
        s.creator = G("作者");
        AddResult r = myaddml(book, named(AddMode::after, nullptr, "x"), s);
        const EntryRecord& rec = r.node->record();
        // The icon settings come out 2 higher in the record (5 to 7, 23 to 25, and 25 to 27 for
        // the selected one), while a zero icon gives 2 and a zero selected setting stays 0; the
        // node's image index follows the record's icon.
        EXPECT_EQ(rec.imageIndex(), c.icon);
        EXPECT_EQ(rec.selectedImageIndex(), c.selected);
        EXPECT_EQ(r.node->imageIndex, c.image);
        EXPECT_EQ(U(rec.creator()), "作者");
        EXPECT_EQ(rec.version(), 3);
        EXPECT_EQ(rec.entryId().size(), 38u);
    }
}

TEST(EditingAdd, ChildTurnsAnAutomaticParentIntoABranch) {
    CatalogBook book;
    build(book.tree, "Leaf\n");
    CatalogNode* leaf = byName(book.tree, "Leaf");
    // The leaf starts with the automatic image and switches to the branch image once it gets a
    // child.
    EXPECT_EQ(leaf->imageIndex, kImageDefault);
    myaddml(book, named(AddMode::child, leaf, "kid"), {});
    EXPECT_EQ(leaf->imageIndex, kImageBranch);
}

TEST(EditingAdd, SubfolderFollowsTheEntryCount) {
    CatalogBook book;
    for (int i = 0; i < 750; ++i)
        book.tree.appendBulk(nullptr, "e");
    book.tree.finishBulk();
    // 750 / 500 = 1.5, halves to even -> 2, + 1.
    EXPECT_EQ(myaddml(book, named(AddMode::after, nullptr, "x"), {}).node->record().subfolder(), 3);
}

TEST(EditingAdd, LimitOfFiftyThousandEntries) {
    CatalogBook book;
    for (std::size_t i = 0; i + 1 < kMaxEntries; ++i)
        book.tree.appendBulk(nullptr, "e");
    book.tree.finishBulk();
    // The tree is filled one short of kMaxEntries, so exactly one more add is allowed.
    ASSERT_EQ(book.tree.size(), 49999u);
    AddResult last = myaddml(book, named(AddMode::after, book.tree.lastTopLevel(), "last"), {});
    ASSERT_TRUE(last.done());
    EXPECT_EQ(book.tree.size(), 50000u);

    book.catalogChanged = false;
    for (AddMode mode : {AddMode::after, AddMode::child, AddMode::before}) {
        AddRequest req = named(mode, last.node, "more");
        req.file = G("nodlfiles");
        AddResult r = myaddml(book, req, {});
        // At the limit every mode is refused with the same message, even for an empty entry, and
        // the tree and the changed flag are left as they were.
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.message, "已达到最大目录数，50000 不能再添加目录了");
    }
    EXPECT_EQ(book.tree.size(), 50000u);
    EXPECT_FALSE(book.catalogChanged);
    EXPECT_TRUE(checkEntryLimit(book.tree, 0).outcome == EditOutcome::nothing);
}

TEST(EditingAdd, ObserversHearOfTheNewEntry) {
    CatalogBook book;
    Recorder rec;
    book.tree.addObserver(&rec);
    myaddml(book, named(AddMode::after, nullptr, "x"), {});
    EXPECT_TRUE(rec.saw(kChangeStructure));
    book.tree.removeObserver(&rec);
}

TEST(EditingAdd, NameHelpers) {
    // Skips whitespace-only lines in either line-end style and trims the line it returns.
    EXPECT_EQ(firstNonBlankLine(G(" \r\n\t\n abc \r\ndef")), "abc");
    EXPECT_EQ(firstNonBlankLine(""), "");
    // Removes the line break and the outer spaces, joining " a" and "b " into "ab".
    EXPECT_EQ(cleanEntryName(G(" a\r\nb ")), "ab");
}

TEST(EditingTemplate, FirstExistingExtensionWins) {
    qktest::TempDir dir;
    NewEntryTemplate none = findNewEntryTemplate(dir.path());
    EXPECT_FALSE(none.exists);
    // With no template present, the result still names the .txt file but reports that it does not
    // exist.
    EXPECT_EQ(none.file.filename(), "mlmodefile.txt");

    // Files are added in reverse order of preference, so each new one takes over: .xls alone, then
    // .htm over .xls, then .txt over both.
    qktest::writeBytes(dir.path() / "mlmodefile.xls", "x");
    EXPECT_EQ(findNewEntryTemplate(dir.path()).file.filename(), "mlmodefile.xls");
    qktest::writeBytes(dir.path() / "mlmodefile.htm", "x");
    NewEntryTemplate t = findNewEntryTemplate(dir.path());
    EXPECT_TRUE(t.exists);
    EXPECT_EQ(t.file.filename(), "mlmodefile.htm");
    qktest::writeBytes(dir.path() / "mlmodefile.txt", "x");
    EXPECT_EQ(findNewEntryTemplate(dir.path()).file.filename(), "mlmodefile.txt");
}
