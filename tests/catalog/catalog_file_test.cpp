/*
 * Drives the packed catalog format end to end: savemldata writes a book's tree, header and recycle
 * bin, and iniloadtree, parseCatalogFile and unpackInnerImage read them back. Most tests save
 * through the Fixture, which supplies a working folder, a sibling backup folder and a fixed clock.
 * Others build a file with writeEdited, which lets a lambda alter the inner image before it is
 * packed. The inner image holds a 4-byte length, the header (whose fields are reached at 4 plus an
 * offset), the tree text, one fixed-size record per entry, and a bin section only when the bin has
 * entries. A load returns code 1 on success, 0 when the file is refused by format or version, and
 * -1 when it is damaged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "../support/temp_env.h"
#include "../support/zlib_reference.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/add_entry.h"
#include "catalog/tree_text.h"
#include "packing/image.h"
#include "packing/stream.h"
#include "shell/delphi_time.h"
#include "shell/record_codec.h"

using namespace qk::catalog;
namespace fs = std::filesystem;
namespace pack = qk::pack;

namespace {

// Every field depends on i, so any record lost or swapped between save and load shows up. Version
// 3 is the version a load leaves as it is.
EntryRecord recordFor(std::size_t i) {
    EntryRecord r;
    r.setEntryId("{ID-" + std::to_string(i) + "}");
    r.setVersion(3);
    r.setContentKind(static_cast<std::uint8_t>(i % 31));
    r.setDataLength(static_cast<std::int32_t>(i * 3));
    r.setSaveTime(46000.0 + static_cast<double>(i));
    r.bytes()[353] = static_cast<std::uint8_t>(i); // an unlisted byte travels unchanged
    return r;
}

// A tree from its text, each node given a distinct record.
void fill(CatalogTree& t, std::string_view text) {
    // readTreeText builds nodes from tab-indented CRLF lines. The loop then gives each node, in
    // tree order, its own record.
    readTreeText(text, t);
    for (std::size_t i = 0; i < t.size(); ++i)
        t.nodeAt(i)->record() = recordFor(i);
}

// Compares trees by their text form, which holds names and nesting but no records.
std::string treeShape(const CatalogTree& t) {
    return writeTreeText(t);
}

struct Fixture : ::testing::Test {
    qktest::TempDir dir;
    CatalogLocation where;
    CatalogBook book;

    void SetUp() override {
        where.workingFolder = dir.path() / "book";
        where.backupFolder = dir.path() / "bookbak";
        // The backup folder is left uncreated, so a save that backs up must make it.
        fs::create_directories(where.workingFolder);
        where.now = qk::dtime::encode({2026, 5, 6, 7, 8, 9});
        // catalogTime is set apart from now. CatalogTimeAdvances shows that saves step this value,
        // not the clock.
        book.catalogTime = qk::dtime::encode({2026, 5, 1});
    }
    fs::path catalogPath() const { return where.workingFolder / "mltreefile"; }

    // Marks the book changed first, because a prefix-0 save of an unchanged book writes nothing
    // (see UnchangedCatalogIsOnlySavedForAnUploadPrefix).
    void saveOk(std::int32_t prefix = 0) {
        book.markChanged();
        qk::Status st = savemldata(book, where, prefix);
        ASSERT_TRUE(st.ok()) << st.message();
    }
    // Loads into the main tree. Number 0 is the start catalog; only a nonzero number in reader
    // mode joins onto the tree already loaded.
    LoadResult loadInto(CatalogBook& b, const fs::path& p, int number = 0) {
        return iniloadtree(b, p, b.tree, number);
    }
    // Writes a catalog file whose inner image was altered by `edit`.
    void writeEdited(const fs::path& p, const CatalogTree& tree, const CatalogTree* bin,
                     const std::function<void(std::string&)>& edit, std::uint8_t format = 2) {
        // A default header is passed in. The loads that succeed show that composeInnerImage fills
        // in the counts and lengths itself.
        BookHeader h;
        std::string inner = composeInnerImage(h, tree, bin, 0, pack::Scheme(book.keys));
        edit(inner);
        std::string bytes = composeCatalogFile(inner, 46000.5, pack::Scheme(book.keys));
        // Byte 0 of the file is the format byte. Overwriting it after composing lets a test choose
        // what the loader sees.
        bytes[0] = static_cast<char>(format);
        qktest::writeBytes(p, bytes);
    }
};

void setI32(std::string& inner, std::size_t headerOffset, std::int32_t v) {
    // Header offsets count from the end of the inner image's 4-byte length, so offset 136 is
    // written at byte 140.
    qk::RecordWriter(inner).i32(4 + headerOffset, v);
}

} // namespace

using CatalogFile = Fixture;

TEST_F(CatalogFile, SaveAndLoadRoundTrip) {
    fill(book.tree, "A\r\n\ta1\r\n\t\t\xB5\xDA\xD2\xBB\r\nB\r\n");
    book.header.bytes()[10] = 0x5A; // unlisted header bytes are carried
    book.header.setJoinDepth(3);
    std::uint64_t written = 0;
    book.markChanged();
    ASSERT_TRUE(savemldata(book, where, 0, &written).ok());
    // A good save clears catalogChanged and sets notUploaded.
    EXPECT_FALSE(book.catalogChanged);
    EXPECT_TRUE(book.notUploaded);
    // written counts the bytes after the 9-byte prefix: the format byte plus the 8-byte time.
    EXPECT_EQ(written, fs::file_size(catalogPath()) - 9);
    // The scratch file mltreefile~A is gone after a successful save.
    EXPECT_FALSE(fs::exists(where.workingFolder / "mltreefile~A"));

    CatalogBook back;
    LoadResult r = loadInto(back, catalogPath());
    ASSERT_EQ(r.code, 1) << r.message;
    EXPECT_EQ(treeShape(back.tree), treeShape(book.tree));
    for (std::size_t i = 0; i < book.tree.size(); ++i)
        EXPECT_EQ(back.tree.nodeAt(i)->record(), book.tree.nodeAt(i)->record()) << i;
    EXPECT_EQ(back.header.bytes()[10], 0x5A);
    EXPECT_EQ(back.header.joinDepth(), 3);
    // Four nodes: A, a1, its child, and B.
    EXPECT_EQ(back.header.entryCount(), 4);
    EXPECT_EQ(back.header.recordSize(), 376);
    EXPECT_EQ(back.catalogTime, book.catalogTime);
    EXPECT_EQ(back.loadedFiles, std::vector<fs::path>{catalogPath()});
    EXPECT_TRUE(back.recycleBin.empty());
}

TEST_F(CatalogFile, NumberedCatalogNames) {
    // "0" and the empty string both give the unnumbered name.
    EXPECT_EQ(catalogFileName("0"), "mltreefile");
    EXPECT_EQ(catalogFileName(""), "mltreefile");
    EXPECT_EQ(catalogFileName("3"), "mltreefile3");
    fill(book.tree, "A\r\n");
    where.catalogNumber = "3";
    saveOk();
    EXPECT_TRUE(fs::exists(where.workingFolder / "mltreefile3"));
}

TEST_F(CatalogFile, UnchangedCatalogIsOnlySavedForAnUploadPrefix) {
    fill(book.tree, "A\r\nB\r\nC\r\n");
    std::uint64_t written = 99;
    // Unchanged at prefix 0: nothing is written, written is set to 0, and no file is made.
    ASSERT_TRUE(savemldata(book, where, 0, &written).ok());
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(fs::exists(catalogPath()));

    // Prefix 2 forces a write even without changes. The header keeps the 2, and the first two
    // entries in tree order load with onServer 1 while the third has 0.
    ASSERT_TRUE(savemldata(book, where, 2, &written).ok());
    EXPECT_GT(written, 0u);
    EXPECT_EQ(book.header.uploadPrefix(), 2);
    CatalogBook back;
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_EQ(back.header.uploadPrefix(), 2);
    EXPECT_EQ(back.tree.nodeAt(0)->record().onServer(), 1);
    EXPECT_EQ(back.tree.nodeAt(1)->record().onServer(), 1);
    EXPECT_EQ(back.tree.nodeAt(2)->record().onServer(), 0);
}

TEST_F(CatalogFile, CatalogTimeAdvancesByExactlyOneHundredthOfADay) {
    fill(book.tree, "A\r\n");
    double expected = book.catalogTime;
    // Each save adds exactly 0.01 whatever now says. Five saves from the start value give start +
    // 0.05, read back as the f64 at byte 1 after format byte 2.
    for (int i = 0; i < 5; ++i) {
        where.now += 3.7; // the clock does not matter
        saveOk();
        expected += 0.01;
        std::string bytes = qktest::readBytes(catalogPath());
        EXPECT_EQ(bytes[0], 2);
        EXPECT_EQ(qk::RecordReader(bytes).f64(1), expected);
        EXPECT_EQ(book.catalogTime, expected);
    }
    CatalogBook back;
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_EQ(back.catalogTime, expected);
    // A loaded book carries on the same sequence: its next save adds another 0.01.
    back.markChanged();
    ASSERT_TRUE(savemldata(back, where, 0).ok());
    EXPECT_EQ(qk::RecordReader(qktest::readBytes(catalogPath())).f64(1), expected + 0.01);
}

TEST_F(CatalogFile, OneBackupPerMonthAndNoneForSmallFiles) {
    // A file of 100 bytes or less is not backed up.
    qktest::writeBytes(catalogPath(), std::string(100, 'x'));
    fill(book.tree, "A\r\nB\r\nC\r\nD\r\n");
    // The 100-byte file is replaced without a backup.
    saveOk();
    EXPECT_FALSE(fs::exists(where.backupFolder / "202605mltreefile"));

    // This file is over 100 bytes, so the next save copies it into the backup folder named by year
    // and month plus the file name: 202605mltreefile under the May clock.
    std::string first = qktest::readBytes(catalogPath());
    ASSERT_GT(first.size(), 100u);
    book.tree.setName(book.tree.nodeAt(0), "changed");
    saveOk();
    fs::path backup = where.backupFolder / "202605mltreefile";
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(qktest::readBytes(backup), first);

    where.now += 1; // same month: the first copy stays
    saveOk();
    EXPECT_EQ(qktest::readBytes(backup), first);

    where.now = qk::dtime::encode({2026, 6, 2});
    // A new month takes a new backup of the file as it stood before this save.
    std::string june = qktest::readBytes(catalogPath());
    saveOk();
    EXPECT_EQ(qktest::readBytes(where.backupFolder / "202606mltreefile"), june);
}

TEST_F(CatalogFile, FirstBytesFiftyOneAndThree) {
    struct Case {
        std::uint8_t first;
        int code;
        std::string message;
    } cases[] = {{51, 0, ""}, {255, 0, ""}, {3, 0, kMsgNeedsUpgrade}, {50, 0, kMsgNeedsUpgrade}};
    // 51 and 255 are refused with code 0 and no message; 3 and 50 with code 0 and
    // kMsgNeedsUpgrade. None ends the program, fills the tree or removes the file.
    CatalogTree t;
    fill(t, "A\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.first));
        writeEdited(
            catalogPath(), t, nullptr, [](std::string&) {}, c.first);
        CatalogBook b;
        LoadResult r = loadInto(b, catalogPath());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(r.quitProgram);
        EXPECT_TRUE(b.tree.empty());
        EXPECT_TRUE(fs::exists(catalogPath()));
    }
    // Format bytes 0, 1 and 2 all load.
    for (std::uint8_t ok : {0, 1, 2}) {
        writeEdited(
            catalogPath(), t, nullptr, [](std::string&) {}, ok);
        CatalogBook b;
        EXPECT_EQ(loadInto(b, catalogPath()).code, 1) << int(ok);
    }
}

TEST_F(CatalogFile, OlderRecordVersionsAreUpgradedAndRunFlagsCleared) {
    CatalogTree t;
    fill(t, "v1\r\nv2\r\nv3\r\n");
    for (std::size_t i = 0; i < 3; ++i) {
        EntryRecord& r = t.nodeAt(i)->record();
        r.setVersion(static_cast<std::uint8_t>(i + 1));
        r.setPoints(9);
        r.setSaveTime(46000.5);
        r.setSearchTime(46000.75);
        // Bytes 349 to 352 are the run flags, which the load must clear.
        for (std::size_t b = 349; b < 353; ++b)
            r.bytes()[b] = 0xFF;
    }
    writeEdited(catalogPath(), t, nullptr, [](std::string&) {});
    CatalogBook b;
    ASSERT_EQ(loadInto(b, catalogPath()).code, 1);
    // Version 1 loses its points and save time, version 2 only its save time, and version 3 keeps
    // both. All three come back as version 3.
    struct Expect {
        std::uint8_t points;
        double save;
    } expect[] = {{0, 0.0}, {9, 0.0}, {9, 46000.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        const EntryRecord& r = b.tree.nodeAt(i)->record();
        EXPECT_EQ(r.version(), 3) << i;
        EXPECT_EQ(r.points(), expect[i].points) << i;
        EXPECT_EQ(r.saveTime(), expect[i].save) << i;
        for (std::size_t k = 349; k < 353; ++k)
            EXPECT_EQ(r.bytes()[k], 0) << i << " byte " << k;
        EXPECT_EQ(r.bytes()[353], i) << "unlisted bytes are kept";
    }
}

TEST_F(CatalogFile, ShorterRecordsLeaveTheRestZeroLongerOnesEndTheProgram) {
    CatalogTree t;
    fill(t, "A\r\nB\r\n");
    // Rewrite the records at 300 bytes each.
    writeEdited(catalogPath(), t, nullptr, [&](std::string& inner) {
        // The text length at offset 136 locates the records. They start after the 4-byte length,
        // the 196-byte header and the text.
        std::int32_t textLen = qk::RecordReader(inner).i32(4 + 136);
        std::size_t recStart = 4 + 196 + static_cast<std::size_t>(textLen);
        std::string recs;
        for (int i = 0; i < 2; ++i)
            recs += inner.substr(recStart + static_cast<std::size_t>(i) * 376, 300);
        inner = inner.substr(0, recStart) + recs;
        // Offset 144 is the record size.
        setI32(inner, 144, 300);
    });
    CatalogBook b;
    ASSERT_EQ(loadInto(b, catalogPath()).code, 1);
    // The entry id lies within the first 300 bytes and survives. The save time and byte 353 lie
    // beyond them and read as zero.
    EXPECT_EQ(b.tree.nodeAt(1)->record().entryId(), "{ID-1}");
    EXPECT_EQ(b.tree.nodeAt(1)->record().saveTime(), 0.0);
    EXPECT_EQ(b.tree.nodeAt(1)->record().bytes()[353], 0);

    // One byte over 376 is refused with code 0, quitProgram and kMsgProgramTooOld.
    writeEdited(catalogPath(), t, nullptr, [](std::string& inner) { setI32(inner, 144, 377); });
    CatalogBook c;
    LoadResult r = loadInto(c, catalogPath());
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.quitProgram);
    EXPECT_EQ(r.message, kMsgProgramTooOld);
}

TEST_F(CatalogFile, RecycleBinRoundTripAndAbsentWhenEmpty) {
    fill(book.tree, "A\r\nB\r\n");
    saveOk();
    std::string inner;
    ASSERT_EQ(
        unpackInnerImage(qktest::readBytes(catalogPath()), pack::Scheme(book.keys), inner).code, 1);
    std::int32_t textLen = qk::RecordReader(inner).i32(4 + 136);
    // With an empty bin, the image ends right after the two records, and the bin count at offset
    // 156 is 0.
    EXPECT_EQ(inner.size(), 4u + 196 + static_cast<std::size_t>(textLen) + 2 * 376);
    EXPECT_EQ(qk::RecordReader(inner).i32(4 + 156), 0);

    fill(book.recycleBin, "gone\r\n\tchild\r\n");
    book.recycleBin.nodeAt(1)->record().setEntryId("{BIN}");
    saveOk();
    // The save sets the header's bin count to the bin's node count.
    EXPECT_EQ(book.header.binCount(), 2);
    CatalogBook back;
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_EQ(treeShape(back.recycleBin), "gone\r\n\tchild\r\n");
    EXPECT_EQ(back.recycleBin.nodeAt(1)->record().entryId(), "{BIN}");
    EXPECT_EQ(back.tree.size(), 2u);

    // Reader mode and bookmark loads leave the bin alone.
    CatalogBook reader;
    reader.readerMode = true;
    ASSERT_EQ(loadInto(reader, catalogPath()).code, 1);
    EXPECT_TRUE(reader.recycleBin.empty());

    // Emptying the bin removes the section again; loading such a file empties a stale bin.
    book.recycleBin.clear();
    saveOk();
    // back still holds the two-node bin from its earlier load. Loading a file with no bin section
    // clears it.
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_TRUE(back.recycleBin.empty());
}

TEST_F(CatalogFile, JoinedCatalogLandsAtHeaderDepth) {
    // Depth d puts the joined top entries under the last node at level d of the start tree's last
    // branch, with the top level as 0. Depth 0 hangs them under B, 1 under b1 and 2 under b2.
    // Depth 5 finds nothing deeper than b2, so it lands like 2.
    struct Case {
        int depth;
        const char* expected;
    } cases[] = {
        {0, "A\r\nB\r\n\tb1\r\n\t\tb2\r\n\tJ1\r\n\tJ2\r\n\t\tj\r\n"},
        {1, "A\r\nB\r\n\tb1\r\n\t\tb2\r\n\t\tJ1\r\n\t\tJ2\r\n\t\t\tj\r\n"},
        {2, "A\r\nB\r\n\tb1\r\n\t\tb2\r\n\t\t\tJ1\r\n\t\t\tJ2\r\n\t\t\t\tj\r\n"},
        {5, "A\r\nB\r\n\tb1\r\n\t\tb2\r\n\t\t\tJ1\r\n\t\t\tJ2\r\n\t\t\t\tj\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        CatalogTree start, further;
        fill(start, "A\r\nB\r\n\tb1\r\n\t\tb2\r\n");
        fill(further, "J1\r\nJ2\r\n\tj\r\n");
        further.nodeAt(2)->record().setEntryId("{J}");
        writeEdited(where.workingFolder / "mltreefile", start, nullptr, [](std::string&) {});
        writeEdited(where.workingFolder / "mltreefile1", further, nullptr,
                    [&](std::string& inner) { inner[4 + 165] = static_cast<char>(c.depth); });
        CatalogBook b;
        b.readerMode = true;
        ASSERT_EQ(iniloadtree(b, where.workingFolder / "mltreefile", b.tree, 0).code, 1);
        ASSERT_EQ(iniloadtree(b, where.workingFolder / "mltreefile1", b.tree, 1).code, 1);
        EXPECT_EQ(treeShape(b.tree), c.expected);
        // Four start entries plus three joined ones. The record checked at index 6 shows that
        // records travel with their nodes.
        EXPECT_EQ(b.tree.size(), 7u);
        EXPECT_EQ(b.tree.nodeAt(6)->record().entryId(), "{J}");
        EXPECT_EQ(b.loadedFiles.size(), 2u);
    }
    // Outside reader mode every catalog is the start catalog: it replaces the tree.
    CatalogBook author;
    ASSERT_EQ(iniloadtree(author, where.workingFolder / "mltreefile", author.tree, 0).code, 1);
    ASSERT_EQ(iniloadtree(author, where.workingFolder / "mltreefile1", author.tree, 1).code, 1);
    EXPECT_EQ(treeShape(author.tree), "J1\r\nJ2\r\n\tj\r\n");
}

TEST_F(CatalogFile, InterruptedSaveLeavesTheOldCatalogLoadable) {
    fill(book.tree, "old\r\n");
    saveOk();
    std::string before = qktest::readBytes(catalogPath());

    // The next save gets as far as its scratch file and then the program dies.
    book.tree.setName(book.tree.nodeAt(0), "new");
    BookHeader h = book.header;
    std::string inner = composeInnerImage(h, book.tree, nullptr, 0, pack::Scheme(book.keys));
    std::string scratch =
        composeCatalogFile(inner, book.catalogTime + 0.01, pack::Scheme(book.keys));
    // Only half of a scratch file is written, as a save cut off mid-write would leave it. The
    // catalog itself is untouched.
    qktest::writeBytes(where.workingFolder / "mltreefile~A", scratch.substr(0, scratch.size() / 2));

    EXPECT_EQ(qktest::readBytes(catalogPath()), before);
    CatalogBook back;
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_EQ(back.tree.nodeAt(0)->name(), "old");

    // The next real save overwrites the stale scratch file and succeeds.
    saveOk();
    // The new name is on disk now.
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    EXPECT_EQ(back.tree.nodeAt(0)->name(), "new");
}

TEST_F(CatalogFile, FailedSaveKeepsOldCatalogAndChangeFlag) {
    fill(book.tree, "old\r\n");
    saveOk();
    std::string before = qktest::readBytes(catalogPath());
    double time = book.catalogTime;
    // A folder where the scratch file should go makes the write fail.
    fs::create_directories(where.workingFolder / "mltreefile~A");
    book.tree.setName(book.tree.nodeAt(0), "new");
    book.markChanged();
    // A failed save keeps catalogChanged set and leaves catalogTime where it was, so a retry
    // writes the next step.
    EXPECT_FALSE(savemldata(book, where, 0).ok());
    EXPECT_TRUE(book.catalogChanged);
    EXPECT_EQ(book.catalogTime, time);
    EXPECT_EQ(qktest::readBytes(catalogPath()), before);
}

// A save split across threads writes what was taken; an edit made meanwhile keeps the book
// marked changed for the next save.
TEST_F(CatalogFile, SaveInTwoHalvesWritesWhatWasTakenAndKeepsLaterEdits) {
    fill(book.tree, "A\r\nB\r\n");
    book.markChanged();
    // take copies what it needs while the book is marked changed. write takes no book, and finish
    // updates the book afterwards.
    std::optional<CatalogSave> save = CatalogSave::take(book, where);
    ASSERT_TRUE(save.has_value());
    // An edit made after take is not in this save's file.
    book.tree.setName(book.tree.nodeAt(1), "C");
    book.markChanged();
    ASSERT_TRUE(save->write().ok());
    save->finish(book);
    // finish leaves catalogChanged set because the book was marked changed again after take.
    EXPECT_TRUE(book.catalogChanged);
    ParsedCatalog disk;
    ASSERT_EQ(
        parseCatalogFile(qktest::readBytes(catalogPath()), pack::Scheme(book.keys), disk).code, 1);
    EXPECT_EQ(treeShape(disk.tree), "A\r\nB\r\n");

    save = CatalogSave::take(book, where);
    ASSERT_TRUE(save.has_value());
    ASSERT_TRUE(save->write().ok());
    save->finish(book);
    EXPECT_FALSE(book.catalogChanged);
    // With nothing changed, take returns no save.
    EXPECT_FALSE(CatalogSave::take(book, where).has_value());
    ParsedCatalog again;
    ASSERT_EQ(
        parseCatalogFile(qktest::readBytes(catalogPath()), pack::Scheme(book.keys), again).code, 1);
    EXPECT_EQ(treeShape(again.tree), "A\r\nC\r\n");
    // The time on disk matches the book's catalogTime after finish.
    EXPECT_DOUBLE_EQ(again.time, book.catalogTime);
}

TEST_F(CatalogFile, TruncatedAndCorruptFilesFailCleanly) {
    fill(book.tree, "A\r\n\ta\r\nB\r\n");
    fill(book.recycleBin, "R\r\n");
    saveOk();
    const std::string good = qktest::readBytes(catalogPath());
    std::vector<std::string> bad;
    // Cuts inside the 9-byte prefix, at its edge, and in the packed body.
    for (std::size_t n :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{9},
          std::size_t{10}, std::size_t{20}, good.size() / 2, good.size() - 1})
        bad.push_back(good.substr(0, n));
    // Flips every seventh byte of the packed body, starting right after the prefix.
    for (std::size_t pos = 9; pos < good.size(); pos += 7) {
        std::string flipped = good;
        flipped[pos] = static_cast<char>(flipped[pos] ^ 0x5A);
        bad.push_back(flipped);
    }
    for (const auto& bytes : bad) {
        qktest::writeBytes(catalogPath(), bytes);
        CatalogBook b;
        LoadResult r = loadInto(b, catalogPath());
        if (r.code == 1) continue; // a flip inside a name or record byte is still a catalog
        EXPECT_LE(r.code, 0);
        EXPECT_FALSE(r.quitProgram);
        // Past the prefix, a failure must come with a message. Shorter files may fail silently.
        if (bytes.size() > 9) {
            EXPECT_FALSE(r.message.empty());
        }
        EXPECT_TRUE(b.tree.empty());
    }
}

TEST_F(CatalogFile, InconsistentInnerImagesAreDamaged) {
    CatalogTree t;
    fill(t, "A\r\nB\r\n");
    CatalogTree bin;
    fill(bin, "R\r\n");
    struct Case {
        const char* what;
        std::function<void(std::string&)> edit;
    } cases[] = {
        {"header length negative", [](std::string& s) { qk::RecordWriter(s).i32(0, -1); }},
        {"header length huge", [](std::string& s) { qk::RecordWriter(s).i32(0, 0x7FFFFFFF); }},
        {"inner image cut", [](std::string& s) { s.resize(3); }},
        {"text length past end", [](std::string& s) { setI32(s, 136, 0x7FFFFFF0); }},
        {"text length negative", [](std::string& s) { setI32(s, 136, -5); }},
        {"text length short", [](std::string& s) { setI32(s, 136, 12); }},
        {"count too high", [](std::string& s) { setI32(s, 56, 3); }},
        {"count huge", [](std::string& s) { setI32(s, 56, 0x7FFFFFFF); }},
        {"count negative", [](std::string& s) { setI32(s, 56, -1); }},
        {"count too low", [](std::string& s) { setI32(s, 56, 1); }},
        {"record size negative", [](std::string& s) { setI32(s, 144, -376); }},
        // Records of no size would pass any count through the length check.
        {"record size zero", [](std::string& s) { setI32(s, 144, 0); }},
        {"records cut", [](std::string& s) { s.resize(s.size() - 376 - 10); }},
        {"bin count huge", [](std::string& s) { setI32(s, 156, 0x40000000); }},
        {"bin text past end", [](std::string& s) { setI32(s, 160, 0x7FFFFFFF); }},
        {"bin text negative", [](std::string& s) { setI32(s, 160, -1); }},
    };
    // Each edit makes one length or count disagree with the bytes that are there. All must load as
    // damaged (-1) with a message and an empty tree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEdited(catalogPath(), t, &bin, c.edit);
        CatalogBook b;
        LoadResult r = loadInto(b, catalogPath());
        EXPECT_EQ(r.code, -1) << r.message;
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(b.tree.empty());
    }
}

TEST_F(CatalogFile, WrongKeysCannotReadTheCatalog) {
    fill(book.tree, "A\r\n");
    book.keys = {12, 34};
    saveOk();
    CatalogBook other; // default keys
    // A file saved with keys {12, 34} does not unpack with the default keys.
    EXPECT_EQ(loadInto(other, catalogPath()).code, -1);
    CatalogBook same;
    same.keys = {12, 34};
    EXPECT_EQ(loadInto(same, catalogPath()).code, 1);
}

TEST_F(CatalogFile, BadCatalogIsRenamedNotDeleted) {
    qktest::writeBytes(catalogPath(), std::string("\x02garbage-garbage-garbage"));
    CatalogBook b;
    ASSERT_EQ(loadInto(b, catalogPath()).code, -1);
    // An older mltreefileerr is already there, and the rename replaces it with the bad file.
    qktest::writeBytes(where.workingFolder / "mltreefileerr", "older");
    ASSERT_TRUE(renameBadCatalog(catalogPath()).ok());
    EXPECT_FALSE(fs::exists(catalogPath()));
    EXPECT_EQ(qktest::readBytes(where.workingFolder / "mltreefileerr"),
              "\x02garbage-garbage-garbage");
}

TEST_F(CatalogFile, BookmarkTreeSavesLoadsAndDeletes) {
    fs::path sq = dir.path() / "sqBOOK";
    fill(book.bookmarks, "mark1\r\nmark2\r\n");
    fill(book.tree, "A\r\n");
    book.header.setJoinDepth(4);
    double time = book.catalogTime;
    // savesqmldata writes only the bookmark tree, into its own file.
    ASSERT_TRUE(savesqmldata(book, sq).ok());
    ASSERT_TRUE(fs::exists(sq));

    CatalogBook back;
    back.header.setJoinDepth(7);
    back.catalogTime = 1.5;
    fill(back.recycleBin, "keep\r\n");
    // Loading into the bookmarks tree reads that file without touching the rest of the book.
    ASSERT_EQ(iniloadtree(back, sq, back.bookmarks, 0).code, 1);
    EXPECT_EQ(treeShape(back.bookmarks), "mark1\r\nmark2\r\n");
    EXPECT_EQ(back.bookmarks.nodeAt(1)->record().entryId(), "{ID-1}");
    // The bookmark file is not the book: header, time, bin and loaded list stay.
    EXPECT_EQ(back.header.joinDepth(), 7);
    EXPECT_EQ(back.catalogTime, 1.5);
    EXPECT_EQ(back.recycleBin.size(), 1u);
    EXPECT_TRUE(back.loadedFiles.empty());
    EXPECT_EQ(book.catalogTime, time);

    book.bookmarks.clear();
    ASSERT_TRUE(savesqmldata(book, sq).ok());
    // With no bookmarks, the save deletes the file. A second save with nothing to delete still
    // succeeds.
    EXPECT_FALSE(fs::exists(sq));
    EXPECT_TRUE(savesqmldata(book, sq).ok());
}

TEST_F(CatalogFile, FiftyThousandEntriesRoundTrip) {
    const std::size_t n = 50000;
    CatalogNode* parent = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        // Chapters of 100 entries with a few nested levels.
        CatalogNode* node;
        // Every 100th entry starts a top-level chapter and the rest go under it. Multiples of 7
        // are handed the chapter's last child as parent, which gives a few nested levels.
        if (i % 100 == 0)
            node = parent = book.tree.insert(nullptr, Attach::Add, "chapter " + std::to_string(i),
                                             recordFor(i));
        else
            node = book.tree.insert(i % 7 == 0 ? parent->lastChild() : parent, Attach::AddChild,
                                    "\xCC\xF5\xC4\xBF " + std::to_string(i), recordFor(i));
        (void)node;
    }
    ASSERT_EQ(book.tree.size(), n);
    saveOk();
    CatalogBook back;
    ASSERT_EQ(loadInto(back, catalogPath()).code, 1);
    ASSERT_EQ(back.tree.size(), n);
    EXPECT_EQ(back.header.entryCount(), static_cast<std::int32_t>(n));
    EXPECT_EQ(writeTreeText(back.tree), writeTreeText(book.tree));
    const auto& a = book.tree.order();
    const auto& b = back.tree.order();
    // Records must match node by node in tree order.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(a[i]->record(), b[i]->record()) << i;
    // A multi-block stream that zlib alone reads.
    auto inner = qktest::zlibref::unpackStream(qktest::readBytes(catalogPath()).substr(9),
                                               pack::Scheme(book.keys));
    ASSERT_TRUE(inner);
    // Larger than one packing block, so the stream spans several blocks.
    EXPECT_GT(inner->size(), pack::kBlockSize);
}

TEST_F(CatalogFile, ZlibWrittenCatalogLoadsAndNewOnesReadWithBareZlib) {
    // Written while packing still deflated through zlib (see its folder's README).
    const fs::path old = fs::path(QKBOOK_TEST_DATA_DIR) / "packing/zlib_written/mltreefile";
    book.keys = {17, 201};
    CatalogTree tree, bin;
    fill(tree, "\xB5\xDA"
               "1\r\n\tA\r\n\tB\r\n\t\tC\r\nD\r\n");
    fill(bin, "X\r\n");
    ASSERT_EQ(loadInto(book, old).code, 1);
    EXPECT_EQ(book.catalogTime, 46000.5);
    EXPECT_EQ(book.header.uploadPrefix(), 2);
    EXPECT_EQ(writeTreeText(book.tree), writeTreeText(tree));
    EXPECT_EQ(writeTreeText(book.recycleBin), "X\r\n");
    for (std::size_t i = 0; i < tree.size(); ++i) {
        // Each record loads upgraded, and the first two carry onServer 1 from the file's upload
        // prefix 2.
        EntryRecord want = recordFor(i);
        want.upgradeVersion();
        if (i < 2) want.setOnServer(1);
        EXPECT_EQ(book.tree.nodeAt(i)->record(), want) << i;
    }
    EXPECT_EQ(book.recycleBin.nodeAt(0)->record().entryId(), recordFor(0).entryId());

    // Saved again, it reads with zlib alone: the inner image, and the tree text inside it.
    saveOk(2);
    // The unpack uses only the zlib reference, skipping the 9-byte prefix.
    auto inner = qktest::zlibref::unpackStream(qktest::readBytes(catalogPath()).substr(9),
                                               pack::Scheme(book.keys));
    ASSERT_TRUE(inner);
    // The header follows the 4-byte length. The tree text, packed on its own, follows the header.
    BookHeader h = BookHeader::fromBytes(std::string_view(*inner).substr(4, kBookHeaderSize));
    const std::size_t textAt = 4 + kBookHeaderSize;
    auto text = qktest::zlibref::unpackImage(
        std::string_view(*inner).substr(textAt, static_cast<std::size_t>(h.treeTextLength())),
        pack::Scheme(book.keys));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, writeTreeText(tree));
    // The first record follows the text unpacked, byte for byte.
    EXPECT_EQ(inner->substr(textAt + static_cast<std::size_t>(h.treeTextLength()), kRecordSize),
              book.tree.nodeAt(0)->record().view());
}

TEST_F(CatalogFile, MoreEntriesThanACatalogHoldsAreDamaged) {
    // A catalog that holds the limit loads (FiftyThousandEntriesRoundTrip); one more entry in
    // the file, in the tree or in the recycle bin, is refused.
    std::string text;
    // kMaxEntries + 1 lines: one more than a catalog may hold.
    for (std::size_t i = 0; i <= kMaxEntries; ++i)
        text += "e\r\n";
    CatalogTree big;
    readTreeText(text, big);
    CatalogTree small;
    fill(small, "A\r\n");
    for (bool inBin : {false, true}) {
        SCOPED_TRACE(inBin ? "recycle bin" : "catalog");
        // First the oversized tree as the catalog, then a one-entry catalog with the oversized
        // tree as its bin.
        writeEdited(catalogPath(), inBin ? small : big, inBin ? &big : nullptr,
                    [](std::string&) {});
        CatalogBook b;
        LoadResult r = loadInto(b, catalogPath());
        EXPECT_EQ(r.code, -1) << r.message;
        EXPECT_TRUE(b.tree.empty());
        EXPECT_TRUE(b.recycleBin.empty());
    }
}

// Inputs the catalog fuzzer found (tests/data/catalog/fuzz_crashes), replayed the way the
// fuzzer feeds them: an odd first byte packs the rest as an inner image, an even one makes the
// rest the whole file. Each runs in a child under a memory limit: it must end with a result,
// neither aborting nor running out of memory, and load at most a catalog's worth of entries.
[[noreturn]] static void replayUnderMemoryLimit(const std::string& input) {
    // Far more than a catalog of the limit needs, far less than the faults took.
    const rlim_t limit = rlim_t{1536} << 20;
    const rlimit rl{limit, limit};
    // RLIMIT_AS caps the child's address space at 1536 MiB (1536 << 20 bytes), so an oversized
    // allocation fails in the child.
    setrlimit(RLIMIT_AS, &rl);
    const pack::Scheme scheme(pack::kDefaultBookKeys);
    const std::string rest = input.substr(1);
    const std::string file = (input[0] & 1) ? composeCatalogFile(rest, 46000.0, scheme) : rest;
    bool ok = false;
    {
        ParsedCatalog parsed;
        LoadResult r = parseCatalogFile(file, scheme, parsed);
        // A pass is either a refusal, or a success with both trees within kMaxEntries.
        ok = r.code != 1 || (parsed.tree.size() <= kMaxEntries && parsed.bin.size() <= kMaxEntries);
    } // the trees are freed here, under the same limit
    // _Exit ends the child without destructors or gtest teardown, so only this result sets the
    // exit status.
    std::_Exit(ok ? 0 : 1);
}

TEST(CatalogFuzzInputs, EndCleanlyUnderAMemoryLimit) {
    std::vector<fs::path> files;
    for (const auto& e :
         fs::directory_iterator(fs::path(QKBOOK_TEST_DATA_DIR) / "catalog" / "fuzz_crashes"))
        files.push_back(e.path());
    // Sorted so that inputs run, and failures are reported, in a fixed order.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        const std::string input = qktest::readBytes(p);
        ASSERT_FALSE(input.empty());
        // EXPECT_EXIT runs each input in a child process, so the memory limit applies there and
        // not to the test run.
        EXPECT_EXIT(replayUnderMemoryLimit(input), ::testing::ExitedWithCode(0), "");
    }
}
