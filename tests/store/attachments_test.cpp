/*
 * Tests the attachment container kept beside an entry as a .fj file. It covers the helpers for
 * stored names, KB sizes and record and marker encoding, then AttachmentFile, whose add, remove
 * and replace rewrite the file, and finally the book commands that attach files to a catalog
 * entry. Changes are made through one AttachmentFile and checked by loading a second one from the
 * same path, so only what reached disk is compared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/catalog_book.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/attachments/attachment_file.h"
#include "store/attachments/entry_attachments.h"
#include "store_test_util.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::store;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBack(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(qk::fileutil::readFile(p, s)) << p;
    return s;
}

// Filler whose bytes vary with position instead of repeating one value; each byte is seed plus a
// value below 31.
std::string bigText(std::size_t n, char seed) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(seed + (i * 7 + i / 13) % 31));
    return s;
}

} // namespace

TEST(AttachmentRecord, NamesAndSizes) {
    const std::string seventy = std::string(66, 'a') + ".doc";
    // A 70-byte name keeps a 56-byte stem, then ~ and the original length 70, then the extension:
    // 56 + 3 + 4 = 63 bytes.
    EXPECT_EQ(storedAttachmentName(seventy), std::string(56, 'a') + "~70.doc");
    EXPECT_EQ(storedAttachmentName("short.txt"), "short.txt");
    // A double-byte character is never cut in half.
    const std::string wide = std::string(55, 'b') + qk::gbk::fromUtf8("章") + "xxxxxx.pdf";
    // The two-byte GBK character would straddle byte 56, so the stem stops at 55; the suffix
    // carries the original length 55 + 2 + 10 = 67.
    EXPECT_EQ(storedAttachmentName(wide), std::string(55, 'b') + "~67.pdf");

    struct {
        std::uint64_t bytes;
        std::int32_t kb;
    } sizes[] = {{1, 1}, {511, 1}, {1023, 1}, {1536, 2}, {3000, 3}, {1048576, 1024}};
    for (auto c : sizes)
        EXPECT_EQ(attachmentSizeKb(c.bytes), c.kb) << c.bytes;

    AttachmentRecord r{100, 50, 3, true, "x.txt"};
    const auto bytes = r.encode();
    // The encoded record holds 1 at byte 32 and 5, the length of x.txt, at byte 33.
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes[33], 5);
    const auto back = AttachmentRecord::decode(bytes);
    EXPECT_EQ(back.position, 100);
    EXPECT_EQ(back.packedLength, 50);
    EXPECT_EQ(back.name, "x.txt");

    // Whatever the salt, a marker starts with 255 and 0, and flipping one bit of byte 17 makes
    // isAttachmentMarker reject it.
    for (int salt : {0, 77, 255}) {
        auto m = makeAttachmentMarker(static_cast<std::uint8_t>(salt));
        EXPECT_EQ(m[0], 255);
        EXPECT_EQ(m[1], 0);
        EXPECT_TRUE(isAttachmentMarker(m));
        m[17] ^= 1;
        EXPECT_FALSE(isAttachmentMarker(m));
    }
}

TEST(AttachmentFile, AddExtractDeleteRenumbers) {
    qktest::TempDir dir;
    const fs::path src = dir.path() / "src";
    writeFile(src / "a.txt", "first");
    writeFile(src / "b.bin", bigText(300000, 'A'));
    writeFile(src / "c.txt", "x");
    writeFile(src / "empty.dat", "");

    AttachmentFile file(dir.path() / "1" / "{E}.fj");
    // The .fj file does not exist yet, and loading it succeeds with no attachments; the adds then
    // create it under folder 1.
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.count(), 0u);
    for (const char* n : {"a.txt", "b.bin", "c.txt", "empty.dat"})
        ASSERT_TRUE(file.add(src / n)) << n;

    AttachmentFile again(file.path());
    ASSERT_TRUE(again.load());
    ASSERT_EQ(again.count(), 4u);
    // Index 2 is the one-byte c.txt, shown as 1 KB; the 300000-byte b.bin shows as 293.
    EXPECT_EQ(again.list()[2].sizeKb, 1); // 1 byte
    EXPECT_EQ(again.list()[1].sizeKb, 293);
    for (std::size_t i = 0; i < 4; ++i) {
        const fs::path out = dir.path() / "out" / std::to_string(i);
        ASSERT_TRUE(again.extract(i, out));
        EXPECT_EQ(readBack(out), readBack(src / qk::gbk::toUtf8(again.list()[i].name)));
    }

    // Deleting the second of three leaves the first and the former third.
    ASSERT_TRUE(again.remove(3));
    // After index 3 goes, index 1 is b.bin; removing it moves c.txt down to index 1.
    ASSERT_TRUE(again.remove(1));
    AttachmentFile after(file.path());
    ASSERT_TRUE(after.load());
    ASSERT_EQ(after.count(), 2u);
    EXPECT_EQ(after.list()[0].name, "a.txt");
    EXPECT_EQ(after.list()[1].name, "c.txt");
    ASSERT_TRUE(after.extract(1, dir.path() / "c.out"));
    EXPECT_EQ(readBack(dir.path() / "c.out"), "x");

    // An attachment edited outside is taken back in its place under its name.
    writeFile(dir.path() / "edited.tmp", "edited text");
    // replace takes new bytes for index 0 but keeps its name and its place in the list.
    ASSERT_TRUE(after.replace(0, dir.path() / "edited.tmp"));
    ASSERT_TRUE(after.load());
    ASSERT_EQ(after.count(), 2u);
    EXPECT_EQ(after.list()[0].name, "a.txt");
    ASSERT_TRUE(after.extract(0, dir.path() / "a.out"));
    EXPECT_EQ(readBack(dir.path() / "a.out"), "edited text");
    EXPECT_EQ(after.list()[1].name, "c.txt");

    ASSERT_TRUE(after.remove(0));
    ASSERT_TRUE(after.remove(0));
    // Removing the last attachment deletes the .fj file, after which another remove fails.
    EXPECT_FALSE(fs::exists(file.path()));
    EXPECT_FALSE(after.remove(0));
}

TEST(AttachmentFile, DeletingNeverGrowsTheFileForEver) {
    qktest::TempDir dir;
    const fs::path big = dir.path() / "big.bin";
    writeFile(big, bigText(200000, 'k'));
    writeFile(dir.path() / "keep.txt", "keep me");
    AttachmentFile file(dir.path() / "{E}.fj");
    ASSERT_TRUE(file.add(dir.path() / "keep.txt"));
    std::uint64_t largest = 0;
    for (int round = 0; round < 12; ++round) {
        // Each round adds the 200000-byte file and removes it again.
        ASSERT_TRUE(file.add(big));
        ASSERT_TRUE(file.remove(1));
        largest = std::max<std::uint64_t>(largest, fs::file_size(file.path()));
        // After every round, unused space is at most half the file, so removal compacts the file
        // instead of letting it grow with each round.
        EXPECT_LE(file.unusedBytes() * 2, file.fileSize());
    }
    // Never more than the kept file plus about two copies of the big one.
    std::uint64_t one = 0;
    {
        AttachmentFile probe(dir.path() / "probe.fj");
        ASSERT_TRUE(probe.add(big));
        one = fs::file_size(probe.path());
    }
    // After twelve rounds the file must stay below three times the size of a file holding the big
    // one alone.
    EXPECT_LT(largest, 3 * one);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.count(), 1u);
    ASSERT_TRUE(file.extract(0, dir.path() / "k.out"));
    EXPECT_EQ(readBack(dir.path() / "k.out"), "keep me");
}

TEST(AttachmentFile, DamagedFilesAreRefused) {
    qktest::TempDir dir;
    writeFile(dir.path() / "a.txt", "payload");
    const fs::path path = dir.path() / "{E}.fj";
    {
        AttachmentFile file(path);
        ASSERT_TRUE(file.add(dir.path() / "a.txt"));
    }
    const std::string good = readBack(path);
    struct {
        const char* what;
        std::size_t at;
        char value;
    } cases[] = {{"format", 0, 9},
                 {"count", 9, 100},
                 {"table position", 16, 0x7F},
                 {"marker", 17, 1},
                 {"record position", 0, 0}};
    for (auto c : cases) {
        std::string bad = good;
        // The record position case reads the table offset little-endian from bytes 13 and 14 of
        // the good file before patching.
        if (std::string(c.what) == "record position") {
            // The table's first record points into the head.
            const std::size_t table =
                static_cast<unsigned char>(good[13]) | (static_cast<unsigned char>(good[14]) << 8);
            bad[table] = 3;
        } else {
            bad[c.at] = c.value;
        }
        writeFile(path, bad);
        AttachmentFile file(path);
        EXPECT_FALSE(file.load()) << c.what;
        // A refused load also leaves count at 0, so nothing from the damaged file is listed.
        EXPECT_EQ(file.count(), 0u) << c.what;
    }
    // A file cut to 10 bytes is refused as well.
    writeFile(path, good.substr(0, 10));
    EXPECT_FALSE(AttachmentFile(path).load());
}

TEST(EntryAttachments, BookCommandsSortAndMarkTheEntry) {
    qktest::TempDir dir;
    writeFile(dir.path() / "src" / "z.txt", "zz");
    writeFile(dir.path() / "src" / "m.txt", "mm");
    qk::catalog::CatalogBook book;
    std::vector<fs::path> files{dir.path() / "src" / "z.txt", dir.path() / "src" / "m.txt"};
    qk::catalog::CatalogNode empty;
    // An empty catalog node is refused with the kEmptyCatalog message.
    EXPECT_EQ(attachFiles(book, empty, dir.path() / "work", files).message(),
              attachtext::kEmptyCatalog);

    auto rec = storetest::newRecord(2);
    rec.setOnServer(1);
    auto* node = book.tree.insert(nullptr, qk::catalog::Attach::Add, "one", rec);
    ASSERT_TRUE(attachFiles(book, *node, dir.path() / "work", files));
    // Attaching resets the entry's onServer value to 0 and marks the catalog changed.
    EXPECT_EQ(node->record().onServer(), 0);
    EXPECT_TRUE(book.catalogChanged);
    std::vector<AttachmentRecord> list;
    ASSERT_TRUE(listAttachments(dir.path() / "work", node->record(), list));
    ASSERT_EQ(list.size(), 2u);
    // The list is sorted by name, so m.txt comes before z.txt although it was given second.
    EXPECT_EQ(list[0].name, "m.txt");
    // The container is named after the entry id, in the entry's subfolder 2.
    EXPECT_TRUE(fs::exists(dir.path() / "work" / "2" / (node->record().entryId() + ".fj")));
    // Detaching index 0 removes m.txt, the first in sorted order.
    ASSERT_TRUE(detachFile(book, *node, dir.path() / "work", 0));
    ASSERT_TRUE(listAttachments(dir.path() / "work", node->record(), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "z.txt");
}
