/*
 * Tests the entry data file: a 13-byte prefix, then the entry header, then a payload of listed
 * items that savedata, saveMainFile and saveotherfile write and getcomfile reads back. Each test
 * makes a record with the storetest helpers and works inside a fresh Book folder. It then checks
 * the bytes on disk, the record fields, the CurrentEntry and the ChangeFlags. Prefix fields are
 * read raw: byte 0, the save time at bytes 1 to 8 and a 32-bit value at bytes 9 to 12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "catalog/entry_record.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "store/entry_save.h"
#include "store/payload.h"
#include "store_test_util.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::store;
using storetest::kKeys;
using storetest::ListedItem;

namespace {

// Each Book owns a temporary folder that is removed with it; working holds data files, scratch
// takes the files savedata writes before packing, and out receives extractions.
struct Book {
    qktest::TempDir dir;
    fs::path working() const { return dir.path() / "work"; }
    fs::path scratch() const { return dir.path() / "tmpdata"; }
    fs::path out() const { return dir.path() / "out"; }
};

// now is a time in days, as the 0.01-day step in SaveTimeStepsAndCounterWraps shows.
SaveContext contextFor(const fs::path& dataFile, double now = 45100.25) {
    SaveContext ctx;
    ctx.dataFile = dataFile;
    ctx.keys = kKeys;
    ctx.now = now;
    return ctx;
}

// Copies four bytes at off in host byte order with no bounds check, so off + 4 must not exceed
// s.size().
std::int32_t le32At(const std::string& s, std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, s.data() + off, 4);
    return v;
}

// Same rule as le32At, with eight bytes for a double.
double f64At(const std::string& s, std::size_t off) {
    double v;
    std::memcpy(&v, s.data() + off, 8);
    return v;
}

} // namespace

TEST(EntryHeader, FreshHeaderTakesRecordFieldsAndFiller) {
    auto rec = storetest::newRecord();
    rec.setImageIndex(7);
    rec.setSelectedImageIndex(8);
    EntryHeader h = EntryHeader::fresh(rec);
    const auto& b = h.bytes();
    // A fresh header copies the id from the record, the creation time and the modification time as
    // its saved time.
    EXPECT_EQ(h.entryId(), rec.entryId());
    EXPECT_EQ(h.created(), rec.created());
    EXPECT_EQ(h.saved(), rec.modified());
    for (std::size_t off : {13u, 15u, 40u, 91u, 94u})
        EXPECT_EQ(b[off], 1) << off;
    // Image indexes 7 and 8 land at bytes 20 and 77.
    EXPECT_EQ(b[20], 7);
    EXPECT_EQ(b[77], 8);
    for (std::size_t off : {0u, 16u, 36u, 180u, 191u, 212u, 213u, 245u, 246u, 247u})
        EXPECT_EQ(b[off], 0) << off;
    // Bytes 214 and 215 must stay below 20 and bytes 216 to 244 below 250; the test bounds these
    // filler bytes rather than fixing their values.
    EXPECT_LT(b[214], 20);
    EXPECT_LT(b[215], 20);
    for (std::size_t i = 216; i <= 244; ++i)
        EXPECT_LT(b[i], 250) << i;
}

TEST(EntryHeader, ImportRaisesByte40) {
    struct Case {
        std::uint8_t before, after;
    };
    // markImported raises byte 40 from 0 to 1 and from 3 to 4, leaves 1, 2 and 4 alone, clears
    // bytes 0 and 36 and sets byte 15 to 1.
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{1, 1}, Case{2, 2}, Case{4, 4}}) {
        EntryHeader h;
        h.bytes()[40] = c.before;
        h.bytes()[0] = 9;
        h.bytes()[36] = 9;
        h.markImported();
        EXPECT_EQ(h.bytes()[40], c.after);
        EXPECT_EQ(h.bytes()[0], 0);
        EXPECT_EQ(h.bytes()[36], 0);
        EXPECT_EQ(h.bytes()[15], 1);
    }
}

TEST(DataFile, PathOfAnEntry) {
    auto rec = storetest::newRecord(3);
    auto p = dataFilePath("/w", rec);
    ASSERT_TRUE(p);
    // The path is the working folder, then the record's subfolder number, then the entry id with
    // no extension.
    EXPECT_EQ(*p, fs::path("/w/3") / rec.entryId());
    rec.setSubfolder(0);
    // With subfolder 0, the file sits directly in the working folder.
    EXPECT_EQ(*dataFilePath("/w", rec), fs::path("/w") / rec.entryId());
    // Ids from stored data that are not plain names are refused.
    for (const char* bad : {"..", "../x", "a\\b", "/etc/passwd", "c:x", "a\x01"}) {
        rec.setEntryId(bad);
        // dataFilePath returns an empty optional for these ids rather than a path.
        EXPECT_FALSE(dataFilePath("/w", rec)) << bad;
    }
}

TEST(DataFile, Getnoextfile) {
    struct Case {
        const char* name;
        int kind;
        const char* expected;
    };
    const Case cases[] = {
        {"/t/x.htm", 0, "/t/x"},
        {"/t/x.htm", 1, "/t/x.files"},
        {"/t/x.htm", 2, "x.files"},
        {"/t/x.htm", 5, "x"},
        {"/t/p_ytmpf.tmp", 1, "/t/p.files"},
        {"/t/p_ytmpf.tmp", 0, "/t/p"},
        {"/t/a.htm.b.htm", 0, "/t/a"}, // the first occurrence of the extension text
        {"/t.htm/y.htm", 1, "/t.htm/y.files"},
        {"/t/noext", 1, "/t/noext.files"},
        {"c:\\d\\page.html", 2, "page.files"},
    };
    // Kind 0 strips the extension, 1 gives the .files folder path, 2 gives only that folder's name
    // and 5 gives the bare stem; a _ytmpf before the extension is cut too, and backslash paths
    // work the same way.
    for (const auto& c : cases)
        EXPECT_EQ(getnoextfile(c.name, c.kind), c.expected) << c.name << " " << c.kind;
}

TEST(Payload, StoredMainNameAndListingOrder) {
    // storedMainName cuts at the first _ytmpf and adds .htm, so a_ytmpfb_ytmpf.htm becomes a.htm;
    // names without _ytmpf stay as they are.
    EXPECT_EQ(storedMainName("p_ytmpf.tmp"), "p.htm");
    EXPECT_EQ(storedMainName("page.htm"), "page.htm");
    EXPECT_EQ(storedMainName("a_ytmpfb_ytmpf.htm"), "a.htm");
    EXPECT_TRUE(listingLess("a.jpg", "img"));
    // listingLess ignores case: B.gif and b.gif both come before c.gif and C.gif.
    EXPECT_TRUE(listingLess("B.gif", "c.gif"));
    EXPECT_TRUE(listingLess("b.gif", "C.gif"));
    EXPECT_FALSE(listingLess("img", "a.jpg"));
}

// An empty editor gives the 261-byte file of an entry without content.
TEST(Savedata, EmptyEditorGivesTheEmptyEntryFile) {
    Book book;
    auto rec = storetest::newRecord(2);
    // The second member is the save time, 0 here, as for an entry not yet saved.
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    flags.contentModified = true;
    auto file = *dataFilePath(book.working(), rec);
    // Empty text gives a 261-byte file: the 13-byte prefix and a header up to byte 247, with no
    // payload.
    SaveOutcome o = savedata(rec, cur, flags, "", false, book.scratch(), contextFor(file));
    ASSERT_TRUE(o.ok()) << o.status.message();
    std::string bytes = qktest::readBytes(file);
    ASSERT_EQ(bytes.size(), 261u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(f64At(bytes, 1), 45100.25);
    EXPECT_EQ(le32At(bytes, 9), 248);
    // The header keeps its own copy of the data length at offset 16, matching rec.dataLength().
    EXPECT_EQ(le32At(bytes, 13 + 16), 252);
    EXPECT_EQ(rec.dataLength(), 252);
    EXPECT_EQ(rec.contentKind(), 0);
    EXPECT_EQ(rec.saveTime(), 45100.25);
    // A fresh header holds 1 at byte 91, the save counter, so one save leaves 2.
    EXPECT_EQ(rec.saveCounter(), 2);
    EXPECT_EQ(rec.modified(), qk::dtime::formatStandard(45100.25));
    // A successful save clears contentModified and sets catalogChanged and notUploaded.
    EXPECT_FALSE(flags.contentModified);
    EXPECT_TRUE(flags.catalogChanged);
    EXPECT_TRUE(flags.notUploaded);
    // The ~A file beside the data file is the write's scratch, and it is gone after success.
    EXPECT_FALSE(fs::exists(fs::path(file) += "~A"));
    // No payload: extraction gives nothing, but the header is read.
    CurrentEntry opened;
    GetComResult g = getcomfile(book.out() / "x.rtf", file, GetPurpose::extract, opened, kKeys);
    EXPECT_TRUE(g.status);
    EXPECT_TRUE(g.result.empty());
    // Even with no payload, getcomfile fills in the header exactly as it was saved.
    EXPECT_EQ(opened.header, cur.header);
}

TEST(Savedata, TextRoundTripsAndSetsKind) {
    struct Case {
        bool plain;
        std::uint8_t kind;
        const char* ext;
    };
    // Rich text is saved as kind 0 with .rtf and plain text as kind 30 with .txt, and the single
    // item is named after the entry id plus that extension.
    for (Case c : {Case{false, 0, ".rtf"}, Case{true, 30, ".txt"}}) {
        Book book;
        auto rec = storetest::newRecord(1);
        rec.setOnServer(1);
        CurrentEntry cur{EntryHeader::fresh(rec), 0};
        ChangeFlags flags;
        auto file = *dataFilePath(book.working(), rec);
        std::string text = "{\\rtf1 hello " + std::string(5000, 'x') + "}";
        SaveOutcome o = savedata(rec, cur, flags, text, c.plain, book.scratch(), contextFor(file));
        ASSERT_TRUE(o.ok()) << o.status.message();
        EXPECT_EQ(rec.contentKind(), c.kind);
        EXPECT_EQ(cur.header.contentKind(), c.kind);
        // Saving resets onServer to 0.
        EXPECT_EQ(rec.onServer(), 0);
        // The record's data length covers everything after the 13-byte prefix.
        EXPECT_EQ(rec.dataLength(), static_cast<std::int32_t>(fs::file_size(file) - 13));
        // The scratch file is gone again.
        EXPECT_FALSE(fs::exists(book.scratch() / "1" / (rec.entryId() + c.ext)));
        auto items = storetest::listItems(file);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], (ListedItem{2, rec.entryId() + c.ext}));
        CurrentEntry opened;
        fs::path target = book.out() / (std::string("w") + c.ext);
        GetComResult g = getcomfile(target, file, GetPurpose::extract, opened, kKeys);
        ASSERT_TRUE(g.status) << g.status.message();
        EXPECT_EQ(g.result, target);
        EXPECT_EQ(qktest::readBytes(target), text);
        // Extraction also reads the save time into opened, matching the record.
        EXPECT_EQ(opened.saveTime, rec.saveTime());
    }
}

TEST(Savedata, TextAboveThreeMiBIsRefusedAndNothingChanges) {
    Book book;
    auto rec = storetest::newRecord();
    auto before = rec;
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    flags.contentModified = true;
    auto file = *dataFilePath(book.working(), rec);
    // One byte over kTextSaveLimit is refused: tooLarge is set, no file is written, and record and
    // flags stay as they were.
    SaveOutcome o = savedata(rec, cur, flags, std::string(kTextSaveLimit + 1, 'a'), false,
                             book.scratch(), contextFor(file));
    EXPECT_TRUE(o.tooLarge);
    EXPECT_EQ(o.status.message(), kTextTooLargeText);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(rec, before);
    EXPECT_TRUE(flags.contentModified);
    EXPECT_FALSE(flags.catalogChanged);
    // Exactly 3 MiB is still saved.
    o = savedata(rec, cur, flags, std::string(kTextSaveLimit, 'a'), false, book.scratch(),
                 contextFor(file));
    EXPECT_TRUE(o.ok());
}

// Every save advances the stored time by exactly 0.01 day, whatever the clock says, and the
// counter wraps from 255 to 0.
TEST(Savedata, SaveTimeStepsAndCounterWraps) {
    Book book;
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    cur.header.setSaveCounter(253);
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    const std::uint8_t counters[] = {254, 255, 0, 1};
    double expected = 50000.0; // the first save takes the clock
    for (int i = 0; i < 4; ++i) {
        // The clock given to later saves is ignored.
        SaveOutcome o =
            savedata(rec, cur, flags, "text", false, book.scratch(), contextFor(file, 50000.0 + i));
        ASSERT_TRUE(o.ok());
        // After the first save, each save adds exactly 0.01 to the previous time: 50000.00,
        // 50000.01, 50000.02, 50000.03.
        if (i > 0) expected += 0.01;
        std::string bytes = qktest::readBytes(file);
        EXPECT_EQ(f64At(bytes, 1), expected) << i;
        EXPECT_EQ(rec.saveTime(), expected);
        // The counter is header byte 91, file offset 104, and it runs 254, 255, 0, 1 starting from
        // 253.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[13 + 91]), counters[i]);
        EXPECT_EQ(rec.saveCounter(), counters[i]);
        EXPECT_EQ(cur.header.saved(), qk::dtime::formatStandard(expected));
    }
    // A later session that only has the record continues from the record's time.
    CurrentEntry reopened;
    ASSERT_TRUE(getcomfile({}, file, GetPurpose::header, reopened, kKeys).status);
    // GetPurpose::header does not read the save time, so saveTime stays 0.
    EXPECT_EQ(reopened.saveTime, 0);
    ASSERT_TRUE(savedata(rec, reopened, flags, "t", false, book.scratch(), contextFor(file)).ok());
    // With saveTime 0, the step is taken from rec.saveTime() rather than from the clock passed in.
    EXPECT_EQ(rec.saveTime(), expected + 0.01);
}

TEST(SaveMainFile, PageWithResourceFolderInListingOrder) {
    Book book;
    fs::path src = book.dir.path() / "src";
    qktest::writeBytes(src / "x.htm", "<html><img src=\"x.files/a.jpg\"></html>");
    qktest::writeBytes(src / "x.files" / "a.jpg", std::string(3000, 'j'));
    qktest::writeBytes(src / "x.files" / "img" / "b.gif", std::string(2000, 'g'));
    qktest::writeBytes(src / "x.files" / "img" / "deep" / "c.css", "body{}");
    qktest::writeBytes(src / "x.files" / "z.js", "var z;");
    qktest::writeBytes(src / "x.files" / "skip_noqksave.txt", "left out");
    qktest::writeBytes(src / "x.files" / "empty.txt", "");
    auto rec = storetest::newRecord();
    rec.setSearchOnServer(1);
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    // The page is saved as kind 10, with the resource folder that getnoextfile kind 1 gives: the
    // .files folder beside it.
    SaveOutcome o = saveMainFile(rec, cur, flags, src / "x.htm",
                                 getnoextfile((src / "x.htm").string(), 1), 10, contextFor(file));
    ASSERT_TRUE(o.ok()) << o.status.message();
    EXPECT_EQ(rec.contentKind(), 10);
    EXPECT_EQ(cur.header.contentKind(), 10);
    // The save resets searchOnServer to 0.
    EXPECT_EQ(rec.searchOnServer(), 0);
    EXPECT_EQ(cur.header.bytes()[15], 1);
    EXPECT_EQ(rec.dataLength(), static_cast<std::int32_t>(fs::file_size(file) - 13));
    // The main file (kind 2) comes first, then folder items (kind 1) and their files. Each
    // folder's entries are walked in listingLess order with files and subfolders mixed, and a
    // subfolder is entered as soon as it is reached. After a subfolder, the parent is listed again
    // before its later files, such as z.js. Empty files are kept, and skip_noqksave.txt is not
    // stored.
    const std::vector<ListedItem> expected = {
        {2, "x.htm"},
        {1, "x.files"},
        {2, "a.jpg"},
        {2, "empty.txt"},
        {1, "x.files\\img"},
        {2, "b.gif"},
        {1, "x.files\\img\\deep"},
        {2, "c.css"},
        {1, "x.files"},
        {2, "z.js"},
    };
    EXPECT_EQ(storetest::listItems(file), expected);

    // Extraction rebuilds the page beside the target, the main file under the target's name.
    CurrentEntry opened;
    // The main file is written under the target's name instead of x.htm, while resources go into
    // x.files beside it.
    fs::path target = book.out() / (rec.entryId() + ".htm");
    GetComResult g = getcomfile(target, file, GetPurpose::extract, opened, kKeys);
    ASSERT_TRUE(g.status) << g.status.message();
    EXPECT_EQ(g.result, target);
    EXPECT_EQ(qktest::readBytes(target), qktest::readBytes(src / "x.htm"));
    EXPECT_FALSE(fs::exists(book.out() / "x.htm"));
    for (const char* rel : {"x.files/a.jpg", "x.files/img/b.gif", "x.files/img/deep/c.css",
                            "x.files/z.js", "x.files/empty.txt"})
        EXPECT_EQ(qktest::readBytes(book.out() / rel), qktest::readBytes(src / rel)) << rel;
    // The file left out of the save is not recreated.
    EXPECT_FALSE(fs::exists(book.out() / "x.files" / "skip_noqksave.txt"));
}

TEST(SaveMainFile, UnderscoreFilesFolderAndYtmpfName) {
    Book book;
    fs::path src = book.dir.path() / "src";
    qktest::writeBytes(src / "p_ytmpf.tmp", "<html>p</html>");
    qktest::writeBytes(src / "p_files" / "a.png", "png");
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    SaveOutcome o =
        saveMainFile(rec, cur, flags, src / "p_ytmpf.tmp",
                     getnoextfile((src / "p_ytmpf.tmp").string(), 1), 10, contextFor(file));
    ASSERT_TRUE(o.ok()) << o.status.message();
    // The resource folder keeps its own name p_files, while the main name loses _ytmpf and takes
    // .htm.
    const std::vector<ListedItem> expected = {{2, "p.htm"}, {1, "p_files"}, {2, "a.png"}};
    EXPECT_EQ(storetest::listItems(file), expected);
}

TEST(SaveMainFile, LargeMainFileIsOneImageAndResourcesAreSplit) {
    Book book;
    fs::path src = book.dir.path() / "src";
    // Ten bytes over 2097152, so both the main file and the resource exceed 2 MiB.
    std::string big(2097152 + 10, 'q');
    qktest::writeBytes(src / "m.htm", big);
    qktest::writeBytes(src / "m.files" / "big.bin", big);
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    ASSERT_TRUE(
        saveMainFile(rec, cur, flags, src / "m.htm", src / "m.files", 10, contextFor(file)).ok());
    qk::pack::RawFile f(file, qk::pack::RawFile::Open::read);
    DataFilePrefix prefix;
    ASSERT_TRUE(readDataFilePrefix(f, prefix));
    std::vector<bool> marked;
    ASSERT_TRUE(readPayloadItems(f, prefix.payloadOffset + 4, 0, [&](const PayloadItem& it) {
        if (it.kind == kItemFile)
            marked.push_back(qk::pack::startsWithBlockMarker(
                qk::pack::ByteRegion::file(f, it.dataOffset, it.dataLength)));
        return qk::Status();
    }));
    // Only the resource starts with a block marker, so the same size is split as a resource but
    // kept as one image as the main file.
    EXPECT_EQ(marked, (std::vector<bool>{false, true}));
    CurrentEntry opened;
    ASSERT_TRUE(getcomfile(book.out() / "m.htm", file, GetPurpose::extract, opened, kKeys).status);
    EXPECT_TRUE(qktest::readBytes(book.out() / "m.htm") == big);
    EXPECT_TRUE(qktest::readBytes(book.out() / "m.files" / "big.bin") == big);
}

TEST(SaveMainFile, FailureLeavesPreviousFileAndRecord) {
    Book book;
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    ASSERT_TRUE(savedata(rec, cur, flags, "first", false, book.scratch(), contextFor(file)).ok());
    std::string before = qktest::readBytes(file);
    auto recBefore = rec;
    flags = {};
    // The scratch name is taken by a folder: the save cannot write.
    fs::create_directories(fs::path(file) += "~A");
    SaveOutcome o = savedata(rec, cur, flags, "second", false, book.scratch(), contextFor(file));
    EXPECT_FALSE(o.ok());
    // The failure is reported through deferredMessage, and the earlier file, the record and the
    // flags are left as they were.
    EXPECT_EQ(o.deferredMessage, kSaveErrorMessage);
    EXPECT_EQ(qktest::readBytes(file), before);
    EXPECT_EQ(rec, recBefore);
    EXPECT_FALSE(flags.catalogChanged);
}

TEST(Getcomfile, ForeignHeaderIsDeleted) {
    Book book;
    auto rec = storetest::newRecord();
    auto file = *dataFilePath(book.working(), rec);
    // The builder writes a header for an entry id other than rec's.
    storetest::DataFileBuilder b("{OTHER-ENTRY}");
    b.file("a.txt", "x").end();
    qktest::writeBytes(file, b.bytes);
    CurrentEntry cur;
    GetComResult g = getcomfile(book.out() / "a.txt", file, GetPurpose::extract, cur, kKeys);
    // A data file whose header names another entry is deleted and reported as foreignDeleted, with
    // nothing extracted.
    EXPECT_TRUE(g.foreignDeleted);
    EXPECT_TRUE(g.result.empty());
    EXPECT_FALSE(fs::exists(file));
}

TEST(Getcomfile, PurposesReadHeaderAndTime) {
    Book book;
    auto rec = storetest::newRecord();
    auto file = *dataFilePath(book.working(), rec);
    storetest::DataFileBuilder b(rec.entryId(), 45123.5);
    b.file("a.txt", "hello").end();
    qktest::writeBytes(file, b.bytes);
    struct Case {
        GetPurpose purpose;
        double time;
        bool extracted;
    };
    // header reads only the header, headerAndTime also reads the save time, and extract also
    // writes the target.
    for (Case c :
         {Case{GetPurpose::header, 0, false}, Case{GetPurpose::headerAndTime, 45123.5, false},
          Case{GetPurpose::extract, 45123.5, true}}) {
        CurrentEntry cur;
        fs::path target = book.out() / "t.txt";
        fs::remove(target);
        GetComResult g = getcomfile(target, file, c.purpose, cur, kKeys);
        ASSERT_TRUE(g.status) << g.status.message();
        EXPECT_EQ(cur.header.entryId(), rec.entryId());
        EXPECT_EQ(cur.saveTime, c.time);
        EXPECT_EQ(!g.result.empty(), c.extracted);
        EXPECT_EQ(fs::exists(target), c.extracted);
    }
    // A missing data file: empty result, no error.
    CurrentEntry cur;
    GetComResult g =
        getcomfile(book.out() / "t.txt", book.working() / "none", GetPurpose::extract, cur, kKeys);
    EXPECT_TRUE(g.status);
    EXPECT_TRUE(g.result.empty());
}

// Stored names that would leave the target folder are refused and nothing lands outside.
TEST(Getcomfile, TraversalNamesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(storetest::DataFileBuilder&)> build;
    };
    const Case cases[] = {
        {"file ..", [](auto& b) { b.file("..\\evil.txt", "x"); }},
        {"file /", [](auto& b) { b.file("../evil.txt", "x"); }},
        {"file absolute", [](auto& b) { b.file("/tmp/evil.txt", "x"); }},
        {"file drive", [](auto& b) { b.file("c:evil.txt", "x"); }},
        {"file control", [](auto& b) { b.file("ev\x01il.txt", "x"); }},
        {"file with folder part", [](auto& b) { b.file("sub\\evil.txt", "x"); }},
        {"file empty name", [](auto& b) { b.file("", "x"); }},
        {"folder ..", [](auto& b) { b.folder("..").file("evil.txt", "x"); }},
        {"folder nested ..", [](auto& b) { b.folder("a\\..\\..").file("evil.txt", "x"); }},
        {"folder absolute", [](auto& b) { b.folder("\\abs").file("evil.txt", "x"); }},
        {"folder drive", [](auto& b) { b.folder("d:\\x").file("evil.txt", "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        auto rec = storetest::newRecord();
        auto file = *dataFilePath(book.working(), rec);
        storetest::DataFileBuilder b(rec.entryId());
        b.file("main.htm", "page");
        // Each case adds one bad item after a valid main file.
        c.build(b);
        b.end();
        qktest::writeBytes(file, b.bytes);
        CurrentEntry cur;
        fs::path target = book.out() / "inner" / "t.htm";
        GetComResult g = getcomfile(target, file, GetPurpose::extract, cur, kKeys);
        // The whole extraction fails with an empty result, even though main.htm itself was valid.
        EXPECT_FALSE(g.status);
        EXPECT_TRUE(g.result.empty());
        EXPECT_FALSE(fs::exists(book.out() / "evil.txt"));
        EXPECT_FALSE(fs::exists(book.dir.path() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
        EXPECT_TRUE(fs::exists(file)); // the user's data file stays
    }
}

// Truncated or damaged data files give errors, never crashes or huge allocations.
TEST(Getcomfile, TruncatedAndDamagedFiles) {
    Book book;
    auto rec = storetest::newRecord();
    auto file = *dataFilePath(book.working(), rec);
    storetest::DataFileBuilder b(rec.entryId());
    b.file("main.htm", std::string(20000, 'm')).folder("main.files").file("a.txt", "aaa").end();
    const std::string good = b.bytes;
    // Every cut up to 300 bytes is tried, then every 97th, so the prefix and header are covered
    // densely.
    for (std::size_t cut = 0; cut < good.size(); cut += (cut < 300 ? 1 : 97)) {
        qktest::writeBytes(file, good.substr(0, cut));
        CurrentEntry cur;
        GetComResult g = getcomfile(book.out() / "t.htm", file, GetPurpose::extract, cur, kKeys);
        // A short prefix is an error; a cut payload either stops early or reports the damage.
        if (cut < 13) {
            // Beyond 13 bytes no result is required, only that getcomfile returns without
            // crashing.
            EXPECT_FALSE(g.status) << cut;
        }
    }
    // Lengths that point past the end of the file.
    struct Patch {
        std::size_t offset;
        std::uint32_t value;
    };
    // 275 bytes in, past the 261-byte prefix and header, lies a length field of the first payload
    // item; the patches there and 12 bytes later point far past the end.
    const std::size_t firstName = 261 + 4 + 10;
    // Offset 9 holds the prefix length, and both huge values there must be rejected.
    for (Patch p : {Patch{9, 0x7FFFFFFF}, Patch{9, 0xFFFFFFFF}, Patch{firstName, 0x7FFFFFF0},
                    Patch{firstName, 0xFFFFFFFF}, Patch{firstName + 4 + 8, 0x7FFFFFF0}}) {
        std::string bad = good;
        std::memcpy(bad.data() + p.offset, &p.value, 4);
        qktest::writeBytes(file, bad);
        CurrentEntry cur;
        GetComResult g = getcomfile(book.out() / "t.htm", file, GetPurpose::extract, cur, kKeys);
        EXPECT_FALSE(g.status) << p.offset;
        EXPECT_TRUE(g.result.empty());
        EXPECT_TRUE(fs::exists(file));
    }
}

TEST(SaveOtherFile, ImportWorksOnACopyAndDeletesYtmpfCopies) {
    Book book;
    fs::path src = book.dir.path() / "src";
    qktest::writeBytes(src / "doc.pdf", "%PDF-1.4 data");
    qktest::writeBytes(src / "w_ytmpf.htm", "<html/>");
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    OtherFileOptions opt;
    // Import packs a copy named after the entry id under tempWork/tmp; the source stays and the
    // copy is removed afterwards.
    opt.mode = kSaveImport;
    opt.kind = 13;
    opt.tempWork = book.dir.path() / "tmpwork";
    opt.importLog = book.dir.path() / "home" / "dldata.txt";
    OtherFileOutcome o = saveotherfile(src / "doc.pdf", {}, rec, cur, flags, contextFor(file), opt);
    ASSERT_TRUE(o.save.ok()) << o.save.status.message();
    EXPECT_EQ(storetest::listItems(file), (std::vector<ListedItem>{{2, rec.entryId() + ".pdf"}}));
    EXPECT_EQ(rec.contentKind(), 13);
    EXPECT_TRUE(fs::exists(src / "doc.pdf"));
    EXPECT_FALSE(fs::exists(opt.tempWork / "tmp" / (rec.entryId() + ".pdf")));

    opt.mode = kSaveFromBook;
    opt.kind = 10;
    // A save from the book deletes the _ytmpf source and stores it as w.htm, replacing the earlier
    // pdf item.
    o = saveotherfile(src / "w_ytmpf.htm", {}, rec, cur, flags, contextFor(file), opt);
    ASSERT_TRUE(o.save.ok());
    EXPECT_FALSE(fs::exists(src / "w_ytmpf.htm"));
    EXPECT_EQ(storetest::listItems(file), (std::vector<ListedItem>{{2, "w.htm"}}));
}

TEST(SaveOtherFile, ErrorsAreListedInTheImportLog) {
    Book book;
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    fs::create_directories(fs::path(file) += "~A"); // blocks the write
    OtherFileOptions opt;
    opt.importLog = book.dir.path() / "home" / "dldata.txt";
    qktest::writeBytes(book.dir.path() / "a.doc", "doc");
    OtherFileOutcome o =
        saveotherfile(book.dir.path() / "a.doc", {}, rec, cur, flags, contextFor(file), opt);
    EXPECT_FALSE(o.save.ok());
    // The error text contains two fixed messages, and the import log gets one GBK line naming the
    // failed path, ended by CRLF.
    EXPECT_NE(o.errorText.find("文件出错,请改为简单的文件名再导入"), std::string::npos);
    EXPECT_NE(o.errorText.find("查看导入出错文件列表"), std::string::npos);
    std::string log = qktest::readBytes(opt.importLog);
    EXPECT_EQ(log,
              qk::gbk::fromUtf8("导入文件出错:" + (book.dir.path() / "a.doc").string()) + "\r\n");
}

TEST(ContentStore, WorkingFilePath) {
    auto rec = storetest::newRecord(4);
    // Working files go under the scratch root, the book id, the subfolder and then the entry id
    // plus extension; true as the last argument leaves out the subfolder.
    auto p = workingFilePath("/tmp/td", "book1", rec, ".htm", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, fs::path("/tmp/td/book1/4") / (rec.entryId() + ".htm"));
    EXPECT_EQ(*workingFilePath("/tmp/td", "book1", rec, ".rtf", true),
              fs::path("/tmp/td/book1") / (rec.entryId() + ".rtf"));
    // Book ids that are empty or not a single plain name give no path.
    for (const char* bad : {"..", "a/b", "/abs", ""})
        EXPECT_FALSE(workingFilePath("/tmp/td", bad, rec, ".htm", false)) << bad;
}

TEST(ContentStore, ChangeFlags) {
    struct Case {
        std::uint8_t kind;
        bool readOnly;
        bool tracked;
    };
    // Only kinds 0 and 30 that are not read-only are tracked; other kinds leave contentModified
    // false.
    const Case cases[] = {{0, false, true},   {0, true, false},   {10, false, false},
                          {11, false, false}, {12, false, false}, {5, false, false},
                          {6, false, false},  {30, false, true},  {30, true, false}};
    for (Case c : cases) {
        ChangeFlags f;
        setContentModified(f, true, c.kind, c.readOnly);
        EXPECT_EQ(f.contentModified, c.tracked) << int(c.kind);
        EXPECT_FALSE(f.catalogChanged);
    }
    ChangeFlags f;
    // savemarkzt sets catalogChanged and notUploaded and leaves contentModified false.
    savemarkzt(f);
    EXPECT_TRUE(f.catalogChanged);
    EXPECT_TRUE(f.notUploaded);
    EXPECT_FALSE(f.contentModified);
}

TEST(ContentStore, LoadEntryContentExtractsReusesOrMakesAFreshHeader) {
    Book book;
    auto rec = storetest::newRecord();
    auto file = *dataFilePath(book.working(), rec);
    fs::path working = book.out() / (rec.entryId() + ".rtf");
    CurrentEntry cur;
    // No data file yet.
    LoadOutcome l = loadEntryContent(rec, cur, working, file, kKeys);
    // Without a data file, a fresh header is made from the record and saveTime stays 0.
    EXPECT_TRUE(l.freshHeader);
    EXPECT_EQ(cur.header.entryId(), rec.entryId());
    EXPECT_EQ(cur.saveTime, 0);
    ChangeFlags flags;
    ASSERT_TRUE(
        savedata(rec, cur, flags, "saved text", false, book.scratch(), contextFor(file)).ok());
    // First selection unpacks; the next one reuses the working file.
    CurrentEntry a;
    l = loadEntryContent(rec, a, working, file, kKeys);
    ASSERT_TRUE(l.status) << l.status.message();
    EXPECT_TRUE(l.extracted);
    EXPECT_EQ(qktest::readBytes(working), "saved text");
    EXPECT_EQ(a.saveTime, rec.saveTime());
    qktest::writeBytes(working, "edited, not saved");
    CurrentEntry b;
    l = loadEntryContent(rec, b, working, file, kKeys);
    // An existing working file is reused as it is, while b still gets the same header and time as
    // the first load.
    EXPECT_TRUE(l.reused);
    EXPECT_EQ(qktest::readBytes(working), "edited, not saved");
    EXPECT_EQ(b.header, a.header);
    EXPECT_EQ(b.saveTime, a.saveTime);
}

TEST(SaveMainFile, FolderNameTooLongEndsThePayload) {
    Book book;
    fs::path src = book.dir.path() / "src";
    qktest::writeBytes(src / "x.htm", "page");
    qktest::writeBytes(src / "x.files" / "a.txt", "a");
    std::string longName(250, 'd');
    qktest::writeBytes(src / "x.files" / longName / "b.txt", "b");
    qktest::writeBytes(src / "x.files" / "zz.txt", "z");
    auto rec = storetest::newRecord();
    CurrentEntry cur{EntryHeader::fresh(rec), 0};
    ChangeFlags flags;
    auto file = *dataFilePath(book.working(), rec);
    SaveOutcome o =
        saveMainFile(rec, cur, flags, src / "x.htm", src / "x.files", 10, contextFor(file));
    ASSERT_TRUE(o.ok()) << o.status.message();
    ASSERT_EQ(o.warnings.size(), 1u);
    // A 250-byte folder name gives one warning with its backslash path, and the save still
    // succeeds.
    EXPECT_EQ(o.warnings[0], "x.files\\" + longName + "目录名太长!");
    const std::vector<ListedItem> expected = {{2, "x.htm"}, {1, "x.files"}, {2, "a.txt"}};
    // The payload stops at the long folder, so zz.txt, which sorts after it, is not stored either.
    EXPECT_EQ(storetest::listItems(file), expected);
    EXPECT_EQ(rec.dataLength(), static_cast<std::int32_t>(fs::file_size(file) - 13));
}
