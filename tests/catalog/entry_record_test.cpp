/*
 * Tests the fixed-size entry record and the book header as byte layouts. Each named setter must
 * write only its own byte range, and readers must return what setters wrote. Text fields are cut
 * to their width without splitting a double-byte character, and bytes no field names survive a
 * copy through fromBytes. New records get defined defaults, subfolder numbers and version
 * upgrades. Buffers are first filled with a marker pattern, so a write outside a field shows up.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "catalog/book_header.h"
#include "catalog/entry_record.h"
#include "shell/delphi_time.h"

using namespace qk::catalog;

namespace {

// Every named field, written through its setter, must land on its documented bytes and nowhere
// else.
struct FieldCase {
    const char* name;
    std::size_t offset;
    std::size_t width;
    // Calls one setter with a value that does not leave the field all 0xEE, so the field's range
    // must show a change.
    void (*set)(EntryRecord&);
};

// Offsets and widths give the record layout, little-endian for multi-byte numbers. Gaps between
// listed fields include 82 to 83, 88, 91, 93 to 94, 96 to 97, 160, 281 to 341 and 349 to 359. Text
// setters get values longer than their field: 60 characters for 41 bytes, 12 for 11, 8 for 7. This
// proves that cutting stays inside the field.
const FieldCase kFields[] = {
    {"entry id", 0, 41, [](EntryRecord& r) { r.setEntryId("{ID}"); }},
    {"version", 41, 1, [](EntryRecord& r) { r.setVersion(3); }},
    {"created", 42, 20, [](EntryRecord& r) { r.setCreated("2026-01-02 03:04:05"); }},
    {"modified", 62, 20, [](EntryRecord& r) { r.setModified("2026-01-02 03:04:05"); }},
    {"data length", 84, 4, [](EntryRecord& r) { r.setDataLength(0x01020304); }},
    {"previous music", 89, 1, [](EntryRecord& r) { r.setPlayPreviousMusic(1); }},
    {"no auto paging", 90, 1, [](EntryRecord& r) { r.setNoAutoPaging(1); }},
    {"page turn", 92, 1, [](EntryRecord& r) { r.setPageTurnMode(2); }},
    {"name on page turn", 95, 1, [](EntryRecord& r) { r.setNameOnPageTurn(1); }},
    {"password marker", 98, 1, [](EntryRecord& r) { r.setPasswordMarker(77); }},
    {"password block", 99, 30, [](EntryRecord& r) { r.passwordBlock()[29] = 9; }},
    {"password inherit", 129, 1, [](EntryRecord& r) { r.setPasswordInherit(1); }},
    {"creator", 130, 13, [](EntryRecord& r) { r.setCreator("admin"); }},
    {"read level", 143, 1, [](EntryRecord& r) { r.setReadLevel(5); }},
    {"edit level", 144, 1, [](EntryRecord& r) { r.setEditLevel(5); }},
    {"template", 145, 1, [](EntryRecord& r) { r.setUseTemplate(1); }},
    {"image", 146, 1, [](EntryRecord& r) { r.setImageIndex(7); }},
    {"selected image", 147, 1, [](EntryRecord& r) { r.setSelectedImageIndex(8); }},
    {"font size", 148, 4, [](EntryRecord& r) { r.setFontSize(-3); }},
    {"font colour", 152, 4, [](EntryRecord& r) { r.setFontColor(0x00FF8040); }},
    {"font style", 156, 1, [](EntryRecord& r) { r.setFontStyle(5); }},
    {"on server", 157, 1, [](EntryRecord& r) { r.setOnServer(1); }},
    {"content kind", 158, 1, [](EntryRecord& r) { r.setContentKind(30); }},
    {"print forbidden", 159, 1, [](EntryRecord& r) { r.setPrintForbidden(1); }},
    {"copy forbidden", 161, 1, [](EntryRecord& r) { r.setCopyForbidden(1); }},
    {"files linked", 162, 1, [](EntryRecord& r) { r.setFilesLinked(1); }},
    {"link kind", 163, 1, [](EntryRecord& r) { r.setLinkKind(2); }},
    {"expand", 164, 1, [](EntryRecord& r) { r.setExpandOnOpen(1); }},
    {"copy level", 165, 1, [](EntryRecord& r) { r.setCopyLevel(3); }},
    {"print level", 166, 1, [](EntryRecord& r) { r.setPrintLevel(3); }},
    {"picture as page", 167, 1, [](EntryRecord& r) { r.setPictureAsPage(1); }},
    {"word wrap", 168, 1, [](EntryRecord& r) { r.setWordWrap(10); }},
    {"no drag", 169, 1, [](EntryRecord& r) { r.setNoDrag(1); }},
    {"issuing unit", 170, 41, [](EntryRecord& r) { r.setIssuingUnit(std::string(60, 'u')); }},
    {"document number", 211, 41, [](EntryRecord& r) { r.setDocumentNumber(std::string(60, 'n')); }},
    {"publish date", 252, 11, [](EntryRecord& r) { r.setPublishDate("2026-01-02xx"); }},
    {"effective date", 263, 11, [](EntryRecord& r) { r.setEffectiveDate("2026-01-02xx"); }},
    {"file status", 274, 7, [](EntryRecord& r) { r.setFileStatus("abcdefgh"); }},
    {"points", 342, 1, [](EntryRecord& r) { r.setPoints(9); }},
    {"entry level", 343, 1, [](EntryRecord& r) { r.setEntryLevel(4); }},
    {"category", 344, 1, [](EntryRecord& r) { r.setCategory(true); }},
    {"reference", 345, 1, [](EntryRecord& r) { r.setReference(true); }},
    {"save counter", 346, 1, [](EntryRecord& r) { r.setSaveCounter(200); }},
    {"subfolder", 347, 1, [](EntryRecord& r) { r.setSubfolder(3); }},
    {"search on server", 348, 1, [](EntryRecord& r) { r.setSearchOnServer(1); }},
    {"save time", 360, 8, [](EntryRecord& r) { r.setSaveTime(46000.25); }},
    {"search time", 368, 8, [](EntryRecord& r) { r.setSearchTime(46000.5); }},
};

} // namespace

TEST(EntryRecord, EveryFieldWritesOnlyItsOwnBytes) {
    for (const auto& f : kFields) {
        SCOPED_TRACE(f.name);
        EntryRecord r;
        r.bytes().fill(0xEE);
        f.set(r);
        // Bytes outside the field must keep the 0xEE fill exactly.
        for (std::size_t i = 0; i < kRecordSize; ++i) {
            bool inside = i >= f.offset && i < f.offset + f.width;
            if (!inside) {
                EXPECT_EQ(r.bytes()[i], 0xEE) << "byte " << i;
            }
        }
        // Inside the field only one changed byte is required, since a short text such as {ID} need
        // not overwrite all 41 bytes.
        bool changed = false;
        for (std::size_t i = f.offset; i < f.offset + f.width; ++i)
            changed |= r.bytes()[i] != 0xEE;
        EXPECT_TRUE(changed);
    }
}

TEST(EntryRecord, ReadsBackWhatWasWrittenAndCutsTexts) {
    EntryRecord r;
    // Reading 252 back at byte 84 shows the four-byte length is stored low byte first.
    r.setDataLength(252);
    r.setFontColor(0x00FF8040);
    r.setSaveTime(46000.25);
    r.setIssuingUnit(std::string(60, 'u'));
    r.setFileStatus("\xD3\xD0\xD0\xA7"); // 有效
    EXPECT_EQ(r.dataLength(), 252);
    EXPECT_EQ(r.bytes()[84], 252);
    EXPECT_EQ(r.fontColor(), 0x00FF8040);
    EXPECT_DOUBLE_EQ(r.saveTime(), 46000.25);
    // Sixty characters were given and forty are kept, so the 41-byte issuing-unit field holds at
    // most 40 characters of text.
    EXPECT_EQ(r.issuingUnit(), std::string(40, 'u'));
    EXPECT_EQ(r.fileStatus(), "\xD3\xD0\xD0\xA7");
    // A double-byte character is never split at the field's limit.
    r.setFileStatus("ab\xD3\xD0\xD0\xA7\xD3\xD0");
    EXPECT_EQ(r.fileStatus(), "ab\xD3\xD0\xD0\xA7");
}

// The 30-byte password block sits right after the marker byte, followed by the inherit byte. All
// three lie inside the password area and before the issuing unit, so a full block and full
// document texts cannot overlap.
TEST(EntryRecord, PasswordBlockStaysClearOfTheDocumentAttributes) {
    EXPECT_LE(rec::kPasswordArea, rec::kPasswordMarker);
    EXPECT_EQ(rec::kPasswordBlock, rec::kPasswordMarker + 1);
    EXPECT_EQ(rec::kPasswordInherit, rec::kPasswordBlock + rec::kPasswordBlockSize);
    EXPECT_LT(rec::kPasswordInherit, rec::kPasswordArea + rec::kPasswordAreaSize);
    EXPECT_LT(rec::kPasswordInherit, rec::kIssuingUnit);

    EntryRecord r;
    r.setDocumentNumber(std::string(40, 'N'));
    r.setIssuingUnit(std::string(40, 'U'));
    r.setPasswordMarker(99);
    for (auto& b : r.passwordBlock())
        b = 0xAB;
    r.setPasswordInherit(1);
    // With the same block contents, marker 99 counts as a password and marker 30 does not, so
    // hasPassword depends on the marker value.
    EXPECT_TRUE(r.hasPassword());
    EXPECT_EQ(r.documentNumber(), std::string(40, 'N'));
    EXPECT_EQ(r.issuingUnit(), std::string(40, 'U'));
    r.setPasswordMarker(30);
    EXPECT_FALSE(r.hasPassword());
}

// Every byte is set to i*7+1, wrapping at 256, so positions are distinguishable. Setting the
// content kind (byte 158) must leave bytes 82 and 353 untouched; no named field covers them.
TEST(EntryRecord, UnknownBytesSurviveACopyThroughBytes) {
    EntryRecord r;
    for (std::size_t i = 0; i < kRecordSize; ++i)
        r.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EntryRecord copy = EntryRecord::fromBytes(r.view());
    EXPECT_EQ(copy, r);
    copy.setContentKind(10);
    EXPECT_EQ(copy.bytes()[82], r.bytes()[82]);
    EXPECT_EQ(copy.bytes()[353], r.bytes()[353]);
    // A short source leaves the rest zero; a long one is cut.
    EntryRecord shortRec = EntryRecord::fromBytes(std::string_view("\x05\x01\x02", 3));
    EXPECT_EQ(shortRec.bytes()[0], 5);
    EXPECT_EQ(shortRec.bytes()[3], 0);
    EXPECT_EQ(EntryRecord::fromBytes(std::string(500, 'x')).bytes()[375], 'x');
}

// opt.now is an encoded time; created and modified both take its text form. Twelve entries before
// gives subfolder 1, and richTextActive switches the content kind from 10 to 0.
TEST(EntryRecord, NewEntryDefaults) {
    NewEntryOptions opt;
    opt.creator = "author";
    opt.entriesBefore = 12;
    opt.now = qk::dtime::encode({2026, 5, 6, 7, 8, 9});
    opt.imageIndex = 4;
    opt.selectedImageIndex = 5;
    std::set<std::string> ids;
    // Fifty records check the id pattern (braced uppercase hex in 8-4-4-4-12 groups) and that no
    // id repeats.
    for (int i = 0; i < 50; ++i) {
        EntryRecord r = EntryRecord::makeNew(opt);
        EXPECT_TRUE(std::regex_match(
            r.entryId(), std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")))
            << r.entryId();
        ids.insert(r.entryId());
        EXPECT_EQ(r.version(), 3);
        EXPECT_EQ(r.created(), "2026-05-06 07:08:09");
        EXPECT_EQ(r.modified(), "2026-05-06 07:08:09");
        EXPECT_EQ(r.dataLength(), 0);
        for (std::size_t b = 88; b < 96; ++b)
            EXPECT_EQ(r.bytes()[b], 0);
        EXPECT_EQ(r.bytes()[96], 0);
        EXPECT_EQ(r.bytes()[97], 0);
        // Marker byte 98 and the block's first byte 99 are only bounded below 20, not fixed. The
        // rest of the block, 100 to 129, must be zero.
        EXPECT_LT(r.bytes()[98], 20);
        EXPECT_LT(r.bytes()[99], 20);
        for (std::size_t b = 100; b < 130; ++b)
            EXPECT_EQ(r.bytes()[b], 0);
        EXPECT_FALSE(r.hasPassword());
        EXPECT_EQ(r.creator(), "author");
        EXPECT_EQ(r.fontSize(), 10);
        EXPECT_EQ(r.fontColor(), 0);
        EXPECT_EQ(r.fontStyle(), 0);
        EXPECT_EQ(r.imageIndex(), 4);
        EXPECT_EQ(r.selectedImageIndex(), 5);
        EXPECT_EQ(r.contentKind(), 10);
        EXPECT_NE(r.wordWrap(), 0);
        EXPECT_EQ(r.subfolder(), 1);
        EXPECT_EQ(r.issuingUnit(), "");
        EXPECT_EQ(r.points(), 0);
        EXPECT_EQ(r.saveTime(), 0.0);
    }
    EXPECT_EQ(ids.size(), 50u);
    opt.richTextActive = true;
    EXPECT_EQ(EntryRecord::makeNew(opt).contentKind(), 0);
}

// The cases fit folder = round(before / 500) + 1, with halves rounded to even and capped at 255.
// For example, 250 gives 0.5, rounded to 0, so 1. 750 gives 1.5, rounded to 2, so 3. 1250 gives
// 2.5, rounded to 2, so 3. 1750 gives 3.5, rounded to 4, so 5. 127249 gives 254.498, so 255.
// 1000000 hits the cap.
TEST(EntryRecord, SubfolderRoundsHalvesToEven) {
    struct Case {
        std::size_t before;
        int folder;
    } cases[] = {{0, 1},       {249, 1},     {250, 1},      {251, 2},      {500, 2},
                 {749, 2},     {750, 3},     {1250, 3},     {1251, 4},     {1750, 5},
                 {49999, 101}, {50000, 101}, {127249, 255}, {1000000, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(subfolderForNewEntry(c.before), c.folder) << c.before;
}

// upgradeVersion always ends at 3. From 0 or 1 it clears points and both times, from 2 it keeps
// points but clears the times, and 3 keeps everything.
TEST(EntryRecord, VersionUpgrades) {
    struct Case {
        std::uint8_t version;
        std::uint8_t points;
        bool timesKept;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 7, false}, {3, 7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        EntryRecord r;
        r.setVersion(c.version);
        r.setPoints(7);
        r.setSaveTime(46000.5);
        r.setSearchTime(46001.5);
        r.upgradeVersion();
        EXPECT_EQ(r.version(), 3);
        EXPECT_EQ(r.points(), c.points);
        EXPECT_EQ(r.saveTime(), c.timesKept ? 46000.5 : 0.0);
        EXPECT_EQ(r.searchTime(), c.timesKept ? 46001.5 : 0.0);
    }
}

// With no subfolder set the name is the bare id. Once a subfolder is set, it is joined to the id
// with the separator, a backslash by default.
TEST(EntryRecord, DataFileNames) {
    EntryRecord r;
    r.setEntryId("{A}");
    EXPECT_EQ(r.dataFileName(), "{A}");
    r.setSubfolder(12);
    EXPECT_EQ(r.dataFileName(), "12\\{A}");
    EXPECT_EQ(r.dataFileName('/'), "12/{A}");
}

// Header bytes are filled with their own index, and touched lists each setter's range. Every other
// byte must keep the index pattern, so fromBytes carries unknown header bytes and each setter
// stays inside its range.
TEST(BookHeader, FieldsAtTheirOffsetsOthersCarried) {
    BookHeader h;
    for (std::size_t i = 0; i < kBookHeaderSize; ++i)
        h.bytes()[i] = static_cast<std::uint8_t>(i);
    BookHeader copy = BookHeader::fromBytes(h.view());
    copy.setEntryCount(0x11223344);
    copy.setTreeTextLength(5);
    copy.setRecordSize(376);
    copy.setBinCount(6);
    copy.setBinTextLength(7);
    copy.setJoinDepth(2);
    copy.setUploadPrefix(8);
    const std::pair<std::size_t, std::size_t> touched[] = {{56, 4},  {136, 4}, {144, 4}, {156, 4},
                                                           {160, 4}, {165, 1}, {172, 4}};
    for (std::size_t i = 0; i < kBookHeaderSize; ++i) {
        bool inField = false;
        for (auto [off, w] : touched)
            inField |= i >= off && i < off + w;
        if (!inField) {
            EXPECT_EQ(copy.bytes()[i], i) << i;
        }
    }
    // 0x11223344 lands at 56 low byte first: 0x44 at 56, 0x11 at 59. Join depth is the single byte
    // at 165.
    EXPECT_EQ(copy.bytes()[56], 0x44);
    EXPECT_EQ(copy.bytes()[59], 0x11);
    EXPECT_EQ(copy.entryCount(), 0x11223344);
    EXPECT_EQ(copy.recordSize(), 376);
    EXPECT_EQ(copy.bytes()[165], 2);
    EXPECT_EQ(copy.uploadPrefix(), 8);
}
