/*
 * Tests PropertyPanel, which opens on one node and shows its record and extras as a text-based
 * PropertyModel. On apply it writes the model back into the record, and into every sub-entry for
 * options marked with-sub. It also reports side results such as web address, linked file and
 * music. A successful apply closes the panel. A refused apply leaves the panel open and the record
 * untouched, and apply on a closed panel is refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "catalog/properties/property_panel.h"
#include "editing_test_support.h"
#include "temp_env.h"

using namespace edtest;

namespace {

// P has descendants c1, g1 and c2. Q lies outside P's subtree and shows that with-sub changes stop
// at P's descendants.
constexpr const char* kBook = "P\n\tc1\n\t\tg1\n\tc2\nQ\n";

struct PropertiesPanel : ::testing::Test {
    CatalogBook book;
    PropertyPanel panel;
    CatalogNode* p = nullptr;

    void SetUp() override {
        build(book.tree, kBook);
        p = byName(book.tree, "P");
    }
    // Opening is asserted here, so each apply starts from a model read from the record's current
    // state.
    ApplyResult openAndApply(const std::function<void(PropertyModel&)>& edit,
                             const EntryExtras& extras = {}, const ApplyContext& ctx = {}) {
        EXPECT_TRUE(panel.open(p, extras).done());
        edit(panel.model());
        return panel.apply(book, ctx);
    }
    // Lists P's descendants at every depth, including the grandchild g1.
    std::vector<CatalogNode*> below() {
        return {byName(book.tree, "c1"), byName(book.tree, "g1"), byName(book.tree, "c2")};
    }
};

} // namespace

TEST_F(PropertiesPanel, EmptyCatalogIsRefused) {
    EditResult r = panel.open(nullptr);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, "请先新建目录!");
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(PropertiesPanel, ModelShowsTheRecord) {
    EntryRecord& r = p->record();
    r.setImageIndex(26);
    r.setSelectedImageIndex(5);
    r.setReadLevel(7);
    r.setEntryLevel(3);
    r.setPoints(12);
    r.setNoAutoPaging(1);
    r.setPageTurnMode(2);
    r.setLinkKind(2);
    r.setIssuingUnit(G("某单位"));
    r.setFileStatus(G("有效"));
    r.setDataLength(345);
    EntryExtras extras;
    extras.webAddress = "http://example.org/";
    extras.musicFile = "song.mp3";
    ASSERT_TRUE(panel.open(p, extras).done());
    EXPECT_TRUE(panel.isOpen());
    const PropertyModel& m = panel.model();
    // Image 26 shows as icon 15 and selected value 5 as icon 3, through iconNumberOf; numeric
    // record fields come out as decimal text.
    EXPECT_EQ(m.icons.displayIcon, "15");
    EXPECT_EQ(m.icons.selectedIcon, "3");
    EXPECT_EQ(m.rights.readLevel.value, "7");
    EXPECT_EQ(m.rights.entryLevel.value, "3");
    EXPECT_EQ(m.rights.points.value, "12");
    // Record byte noAutoPaging 1 shows as autoPaging false, so the model holds the inverse of that
    // byte.
    EXPECT_FALSE(m.pageTurn.autoPaging);
    EXPECT_EQ(m.pageTurn.mode, 2);
    EXPECT_EQ(m.other.webAddress, "http://example.org/");
    EXPECT_TRUE(m.music.hasMusic);
    EXPECT_EQ(U(m.document.issuingUnit), "某单位");
    EXPECT_EQ(U(m.document.fileStatus), "有效");
    // Entry id P comes from build, which copies each node's name into its record.
    EXPECT_EQ(m.info.entryId, "P");
    EXPECT_EQ(m.info.dataSize, 345);
}

TEST_F(PropertiesPanel, IconFifteenIsStoredAsTwentySixAndShownAgainAsFifteen) {
    ApplyResult r = openAndApply([](PropertyModel& m) { m.icons.displayIcon = "15"; });
    ASSERT_TRUE(r.done());
    // Icon 15 is stored as 26 in both the record and the node's own imageIndex.
    EXPECT_EQ(p->record().imageIndex(), 26);
    EXPECT_EQ(p->imageIndex, 26);
    EXPECT_FALSE(panel.isOpen());
    panel.open(p);
    EXPECT_EQ(panel.model().icons.displayIcon, "15");
    // Back to automatic: the branch picture again.
    panel.model().icons.displayIcon = "0";
    panel.apply(book);
    // Automatic stores 2 in the record, while the node takes the derived branch picture, P having
    // children.
    EXPECT_EQ(p->record().imageIndex(), 2);
    EXPECT_EQ(p->imageIndex, kImageBranch);
}

TEST_F(PropertiesPanel, IconButtonsAndSubEntries) {
    ASSERT_TRUE(panel.open(p).done());
    panel.model().icons.selectedSameAsDisplay = true;
    // With selectedSameAsDisplay on, a pick fills both fields. With it off, the pick goes only to
    // the field named by activeField.
    panel.pickIcon(4);
    EXPECT_EQ(panel.model().icons.displayIcon, "4");
    EXPECT_EQ(panel.model().icons.selectedIcon, "4");
    panel.model().icons.selectedSameAsDisplay = false;
    panel.model().icons.activeField = IconField::selected;
    panel.pickIcon(12);
    EXPECT_EQ(panel.model().icons.displayIcon, "4");
    EXPECT_EQ(panel.model().icons.selectedIcon, "12");
    panel.model().icons.withSubEntries = true;
    panel.apply(book);
    // Display 4 is stored as 6 and selected 12 as 23, at every depth below P. Q keeps its default
    // 0.
    for (CatalogNode* n : below()) {
        EXPECT_EQ(n->record().imageIndex(), 6) << U(n->name());
        EXPECT_EQ(n->record().selectedImageIndex(), 23) << U(n->name());
        EXPECT_EQ(n->imageIndex, 6);
        EXPECT_EQ(n->selectedImageIndex, 23);
    }
    EXPECT_EQ(byName(book.tree, "Q")->record().imageIndex(), 0);
}

TEST_F(PropertiesPanel, LevelsWithAndWithoutSubEntries) {
    // Each right is a text value plus a with-sub flag. Only read level and points spread down, so
    // sub-entries get 255 and 5 while edit and entry level stay 0.
    ApplyResult r = openAndApply([](PropertyModel& m) {
        m.rights.readLevel = {"255", true};
        m.rights.editLevel = {"9", false};
        m.rights.copyLevel = {"abc", true};   // not a number: 0
        m.rights.printLevel = {"300", false}; // beyond the range: 255
        m.rights.points = {"5", true};
        m.rights.entryLevel = {"2", false};
    });
    ASSERT_TRUE(r.done());
    EXPECT_EQ(p->record().readLevel(), 255);
    EXPECT_EQ(p->record().editLevel(), 9);
    EXPECT_EQ(p->record().copyLevel(), 0);
    EXPECT_EQ(p->record().printLevel(), 255);
    EXPECT_EQ(p->record().points(), 5);
    EXPECT_EQ(p->record().entryLevel(), 2);
    for (CatalogNode* n : below()) {
        EXPECT_EQ(n->record().readLevel(), 255);
        EXPECT_EQ(n->record().points(), 5);
        EXPECT_EQ(n->record().editLevel(), 0);
        EXPECT_EQ(n->record().entryLevel(), 0);
    }
    EXPECT_EQ(byName(book.tree, "Q")->record().readLevel(), 0);
    // A successful apply also marks the book as changed and not uploaded.
    EXPECT_TRUE(book.catalogChanged);
    EXPECT_TRUE(book.notUploaded);
}

TEST_F(PropertiesPanel, LevelFieldTexts) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0", 0},     {"255", 255}, {" 17 ", 17},
                 {"", 0},      {"x1", 0},    {"1x", 0},
                 {"256", 255}, {"-5", 0},    {"99999999999999999999", 255}};
    // Spaces are trimmed. Empty, negative or any text with non-digits reads as 0, and anything
    // above 255 is capped at 255, even a value too large for 64 bits.
    for (const auto& c : cases)
        EXPECT_EQ(readLevelField(c.text), c.value) << c.text;
}

TEST_F(PropertiesPanel, PageTurnAndDisplayFlags) {
    // Sub-entries start with noAutoPaging 1, so the result shows whether apply left that byte
    // alone below P.
    for (CatalogNode* n : below())
        n->record().setNoAutoPaging(1);
    ApplyResult r = openAndApply([](PropertyModel& m) {
        m.pageTurn.mode = 1;
        m.pageTurn.modeWithSub = true;
        m.pageTurn.nameOnPicture = true;
        m.pageTurn.autoPaging = true; // "48." ticked: byte 90 = 0
        m.music.playPreviousMusic = true;
        m.music.playPreviousWithSub = true;
        m.other.pictureAsPage = true;
        m.other.useTemplate = true;
        m.other.useTemplateWithSub = true;
        m.other.expandOnOpen = true;
        m.other.filesLinked = true;
    });
    ASSERT_TRUE(r.done());
    const EntryRecord& rec = p->record();
    EXPECT_EQ(rec.pageTurnMode(), 1);
    EXPECT_EQ(rec.nameOnPageTurn(), 1);
    EXPECT_EQ(rec.noAutoPaging(), 0);
    EXPECT_EQ(rec.playPreviousMusic(), 1);
    EXPECT_EQ(rec.pictureAsPage(), 1);
    EXPECT_EQ(rec.useTemplate(), 1);
    EXPECT_EQ(rec.expandOnOpen(), 1);
    EXPECT_EQ(rec.filesLinked(), 1);
    // Only options with a with-sub flag (mode, previous music, template) reach the sub-entries.
    // Name on picture, picture as page and expand stay 0 below P.
    for (CatalogNode* n : below()) {
        const EntryRecord& s = n->record();
        EXPECT_EQ(s.pageTurnMode(), 1);
        EXPECT_EQ(s.nameOnPageTurn(), 0);
        EXPECT_EQ(s.noAutoPaging(), 1); // "49." not ticked: left alone
        EXPECT_EQ(s.playPreviousMusic(), 1);
        EXPECT_EQ(s.pictureAsPage(), 0);
        EXPECT_EQ(s.useTemplate(), 1);
        EXPECT_EQ(s.expandOnOpen(), 0);
    }
    // "48." cleared stores 1.
    openAndApply([](PropertyModel& m) { m.pageTurn.autoPaging = false; });
    EXPECT_EQ(p->record().noAutoPaging(), 1);
}

TEST_F(PropertiesPanel, DocumentAttributesAreCut) {
    openAndApply([](PropertyModel& m) {
        m.document.issuingUnit = std::string(50, 'u');
        m.document.documentNumber = G("文号2026-1");
        m.document.publishDate = "2026-05-01 extra";
        m.document.effectiveDate = "2026-06-01";
        m.document.fileStatus = G("失效");
    });
    // Texts are cut to the record's limits: fifty u become forty, and the publish date keeps its
    // first ten characters.
    const EntryRecord& r = p->record();
    EXPECT_EQ(r.issuingUnit(), std::string(40, 'u'));
    EXPECT_EQ(U(r.documentNumber()), "文号2026-1");
    EXPECT_EQ(r.publishDate(), "2026-05-01");
    EXPECT_EQ(r.effectiveDate(), "2026-06-01");
    EXPECT_EQ(U(r.fileStatus()), "失效");
}

// A direct web address needs an empty data file or an existing link. Data length 500 with link
// kind 0 makes apply refuse everything. Otherwise link kind becomes 2 and the address comes back
// trimmed.
TEST_F(PropertiesPanel, DirectWebAddressRules) {
    struct Case {
        const char* what;
        std::int32_t dataLength;
        std::uint8_t linkKind;
        bool refused;
    } cases[] = {
        {"no content yet", 0, 0, false},
        {"content and no link", 500, 0, true},
        {"already a link", 500, 2, false},
        {"an outside-file link", 500, 1, false},
    };
    for (const auto& c : cases) {
        CatalogBook b;
        build(b.tree, "E\n");
        CatalogNode* e = b.tree.firstTopLevel();
        e->record().setDataLength(c.dataLength);
        e->record().setLinkKind(c.linkKind);
        e->record().setReadLevel(3);
        PropertyPanel pn;
        pn.open(e);
        pn.model().other.webAddress = "  http://example.org/page  ";
        pn.model().rights.readLevel.value = "9";
        ApplyResult r = pn.apply(b);
        if (c.refused) {
            EXPECT_TRUE(r.refused()) << c.what;
            EXPECT_EQ(r.message, "数据文件为空才能设置链接，新建一网页格式空目录后再设置!");
            // Nothing applied, the panel stays open.
            EXPECT_EQ(e->record().readLevel(), 3) << c.what;
            EXPECT_EQ(e->record().linkKind(), c.linkKind);
            EXPECT_TRUE(pn.isOpen());
            EXPECT_FALSE(b.catalogChanged);
        } else {
            ASSERT_TRUE(r.done()) << c.what;
            EXPECT_EQ(e->record().linkKind(), 2) << c.what;
            ASSERT_TRUE(r.webAddress.has_value());
            EXPECT_EQ(*r.webAddress, "http://example.org/page");
            EXPECT_EQ(e->record().readLevel(), 9);
            EXPECT_FALSE(pn.isOpen());
        }
    }
}

// linkedFile is reported only when the path differs from the extras' current file. A new path with
// nonzero data length is refused. With zero length, link kind becomes 1 and the program link comes
// back trimmed.
TEST_F(PropertiesPanel, OutsideFileRules) {
    EntryExtras extras;
    extras.linkedFile = "/data/old.pdf";
    // The same file again is no change, even with content.
    p->record().setDataLength(100);
    ApplyResult same = openAndApply([](PropertyModel&) {}, extras);
    EXPECT_TRUE(same.done());
    EXPECT_FALSE(same.linkedFile.has_value());

    ApplyResult other =
        openAndApply([](PropertyModel& m) { m.music.entryFilePath = "/data/new.pdf"; }, extras);
    EXPECT_TRUE(other.refused());
    EXPECT_EQ(other.message, "数据文件不为空,不能设置外部文件，新建一空目录后再设置!");

    p->record().setDataLength(0);
    ApplyResult ok = openAndApply([](PropertyModel& m) {
        m.music.entryFilePath = "/data/new.pdf";
        m.music.programLink = " /usr/bin/tool ";
    });
    ASSERT_TRUE(ok.done());
    EXPECT_EQ(p->record().linkKind(), 1);
    EXPECT_EQ(ok.linkedFile.value_or(""), "/data/new.pdf");
    EXPECT_EQ(ok.programLink, "/usr/bin/tool");
}

TEST_F(PropertiesPanel, MusicTakeover) {
    qktest::TempDir dir;
    ApplyContext ctx;
    ctx.tempWorkFolder = dir.path();
    ctx.fileExists = [](const std::string& f) { return f == "/Music/Song.MP3"; };
    struct Case {
        bool ticked;
        const char* file;
        bool outside;
        MusicChange change;
        const char* taken;
    } cases[] = {
        {true, "/Music/Song.MP3", false, MusicChange::set, "/music/song.mp3"},
        {true, "/missing.mp3", false, MusicChange::none, ""},
        {true, "HTTP://x/a.mp3", false, MusicChange::none, ""}, // "http://" is matched as written
        {true, "http://x/A.mp3", false, MusicChange::set, "http://x/a.mp3"},
        {true, "www.x.org/b.mp3", false, MusicChange::set, "www.x.org/b.mp3"},
        {true, "", false, MusicChange::none, ""},
        {false, "/Music/Song.MP3", false, MusicChange::none, ""},
    };
    for (const auto& c : cases) {
        ApplyResult r = openAndApply(
            [&](PropertyModel& m) {
                m.music.hasMusic = c.ticked;
                m.music.musicFile = c.file;
                m.music.musicIsOutsideLink = c.outside;
            },
            {}, ctx);
        EXPECT_EQ(r.music, c.change) << c.file;
        EXPECT_EQ(r.musicFile, c.taken) << c.file;
    }
    // An outside address goes through the single-line "outmusic" file.
    ApplyResult out = openAndApply(
        [](PropertyModel& m) {
            m.music.hasMusic = true;
            m.music.musicFile = "rtsp://media/live";
            m.music.musicIsOutsideLink = true;
        },
        {}, ctx);
    EXPECT_EQ(out.music, MusicChange::set);
    // The outmusic file in the temp work folder holds exactly the address followed by CR LF.
    EXPECT_EQ(qktest::readBytes(dir.path() / "outmusic"), "rtsp://media/live\r\n");
    // Unticking removes the music the entry had.
    EntryExtras had;
    had.musicFile = "old.mp3";
    ApplyResult cleared =
        openAndApply([](PropertyModel& m) { m.music.hasMusic = false; }, had, ctx);
    EXPECT_EQ(cleared.music, MusicChange::clear);
}

// close drops the model edits: the record keeps read level 0, the book stays unchanged, and a
// later apply is refused.
TEST_F(PropertiesPanel, CloseWithoutApplying) {
    panel.open(p);
    panel.model().rights.readLevel.value = "200";
    panel.close();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(p->record().readLevel(), 0);
    EXPECT_FALSE(book.catalogChanged);
    EXPECT_TRUE(panel.apply(book).refused());
}

TEST_F(PropertiesPanel, ObserversHearOfEveryChangedRecord) {
    Recorder rec;
    book.tree.addObserver(&rec);
    // The with-sub read level makes apply change four records, each reported once with
    // kChangeRecord.
    openAndApply([](PropertyModel& m) { m.rights.readLevel = {"3", true}; });
    std::size_t records = 0;
    for (unsigned f : rec.changes)
        if (f & kChangeRecord) ++records;
    EXPECT_EQ(records, 4u); // P and its three sub-entries
    book.tree.removeObserver(&rec);
}
