// The book block of a program file: slots, trailer, regeneration, version numbers.
#include <gtest/gtest.h>

#include "bookexe/connection_block.h"
#include "bookexe/program_file.h"
#include "bookexe/version_info.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::bookexe;

namespace {

ConnectionFields sampleFields() {
    // Address, user id, a book name of non-ASCII bytes, and a version.
    return {"127.0.0.1:8631/books/author/", "author", "\xB2\xE2\xCA\xD4\xCA\xE9", "1.2.0.0"};
}

} // namespace

TEST(ConnectionBlock, SlotsRoundTripUpToTheirLimitsAndRefuseMore) {
    struct Case {
        ConnectionFields fields;
        bool ok;
    };
    // Largest accepted lengths: address 254, user id 48, book name 128, version 10. One more in
    // any field, or an 11-character version, is refused.
    const Case cases[] = {
        {sampleFields(), true},
        {{"", "", "", ""}, true},
        {{std::string(254, 'a'), std::string(48, 'u'), std::string(128, '\xB0'),
          std::string(10, '9')},
         true},
        {{std::string(255, 'a'), "u", "n", "1"}, false},
        {{"a", std::string(49, 'u'), "n", "1"}, false},
        {{"a", "u", std::string(129, 'n'), "1"}, false},
        {{"a", "u", "n", "1.2.3.4.5.6"}, false},
    };
    for (const Case& c : cases) {
        std::string block;
        // The write result converts to bool; on success the block is always exactly
        // kConnectionBlockSize bytes.
        const bool written = static_cast<bool>(writeConnectionBlock(c.fields, block));
        EXPECT_EQ(written, c.ok) << c.fields.address.size();
        if (!written) continue;
        ASSERT_EQ(block.size(), kConnectionBlockSize);
        // The texts are not readable in the file.
        if (!c.fields.userId.empty()) {
            EXPECT_EQ(block.find(c.fields.userId), std::string::npos);
        }
        ConnectionFields back;
        ASSERT_TRUE(readConnectionBlock(block, back));
        EXPECT_EQ(back.address, c.fields.address);
        EXPECT_EQ(back.userId, c.fields.userId);
        EXPECT_EQ(back.bookName, c.fields.bookName);
        EXPECT_EQ(back.version, c.fields.version);
        // Bytes outside the four slots stay zero.
        EXPECT_EQ(block.substr(256, 640 - 256), std::string(384, '\0'));
        EXPECT_EQ(block.substr(1076), std::string(kConnectionBlockSize - 1076, '\0'));
    }
    // Slot layout: key byte 10..109, then the length plus the key.
    const std::string slot = scrambleSlot("abc", 2, 50);
    // The key byte comes first and the text length follows, offset by the key (3 + key for "abc").
    const int key = static_cast<unsigned char>(slot[0]);
    EXPECT_GE(key, 10);
    EXPECT_LE(key, 109);
    EXPECT_EQ(static_cast<unsigned char>(slot[1]), 3 + key);
    std::string text;
    // Key 10 with a length byte of 70 decodes to length 60, but only 48 bytes follow.
    EXPECT_FALSE(
        unscrambleSlot(std::string(1, '\x0a') + std::string(1, '\x0a' + 60) + std::string(48, 'x'),
                       2, text)); // a length that runs past the slot
}

class ProgramFileTest : public ::testing::Test {
protected:
    fs::path path(const char* name) const { return dir.path() / name; }
    // A stand-in program image.
    fs::path program() const {
        // Each call rewrites the same file with a 5004-byte fake image, which also drops anything
        // attached to it earlier.
        const fs::path p = path("qkbook");
        qktest::writeBytes(p, "\x7f"
                              "ELF" +
                                  std::string(5000, 'p'));
        return p;
    }
    fs::path generate(const fs::path& from, const char* name, const BookBlock& block) const {
        const fs::path out = path(name);
        // When copying, a book program gives up its old book block, so only the program image is
        // copied before the new block is appended.
        EXPECT_TRUE(copyProgramImage(from, out));
        EXPECT_TRUE(appendBookBlock(out, block));
        return out;
    }
    qktest::TempDir dir;
};

TEST_F(ProgramFileTest, TrailerFoundOnABookProgramAndAbsentOnThePlainProgram) {
    const fs::path plain = program();
    ProgramInfo info;
    ASSERT_TRUE(readProgramInfo(plain, info));
    EXPECT_FALSE(info.hasBook);
    // A plain program counts entirely as image.
    EXPECT_EQ(info.imageLength, fs::file_size(plain));

    qktest::writeBytes(path("settings.pkg"), std::string(333, 's'));
    BookBlock block;
    block.fields = sampleFields();
    block.packKey = 77;
    block.settingsPackage = path("settings.pkg");
    block.icon = "ICON";
    block.versionStrings = {{"FILEVERSIONINFO", "1.2.0.0"}, {"CompanyName", "Maker"}};
    block.publicKey = std::string(32, 'k');
    const fs::path book = generate(plain, "book.exe", block);

    ASSERT_TRUE(readProgramInfo(book, info));
    ASSERT_TRUE(info.hasBook);
    // The trailer's marker is expected within 345 to 682.
    EXPECT_GE(info.marker, 345);
    EXPECT_LE(info.marker, 682);
    EXPECT_EQ(info.packKey, 77);
    EXPECT_EQ(info.imageLength, fs::file_size(plain));
    EXPECT_EQ(info.fields.address, block.fields.address);
    EXPECT_EQ(info.fields.bookName, block.fields.bookName);
    EXPECT_EQ(info.settingsLength, 333u);
    // settingsOffset and settingsLength locate the package bytes inside the generated file.
    EXPECT_EQ(qktest::readBytes(book).substr(info.settingsOffset, 333), std::string(333, 's'));
    EXPECT_EQ(info.icon, "ICON");
    EXPECT_EQ(info.versionStrings, block.versionStrings);
    EXPECT_EQ(info.publicKey, block.publicKey);
    // The program image in front is byte for byte the program.
    EXPECT_EQ(qktest::readBytes(book).substr(0, info.imageLength), qktest::readBytes(plain));
}

TEST_F(ProgramFileTest, RegeneratingFromABookProgramLeavesTheOldBlockBehind) {
    BookBlock first;
    first.fields = sampleFields();
    first.icon = std::string(900, 'i');
    const fs::path old = generate(program(), "old.exe", first);

    BookBlock second;
    second.fields = {"other.example/book/", "someone", "Other", "2.0"};
    const fs::path again = generate(old, "new.exe", second);
    ProgramInfo info;
    ASSERT_TRUE(readProgramInfo(again, info));
    EXPECT_EQ(info.fields.userId, "someone");
    EXPECT_TRUE(info.icon.empty());
    // The image length equals the plain program's size even though the copy was taken from a book
    // program.
    EXPECT_EQ(info.imageLength, fs::file_size(path("qkbook")));
    // The old 900-byte icon is absent anywhere in the new file.
    EXPECT_EQ(qktest::readBytes(again).find(std::string(900, 'i')), std::string::npos);
}

TEST_F(ProgramFileTest, SkinPackTravelsFromThePlainProgramIntoEveryBookProgram) {
    const fs::path plain = program();
    const std::string image = qktest::readBytes(plain);
    qktest::writeBytes(path("old.pack"), std::string(100, 'o'));
    qktest::writeBytes(path("skins.pack"), std::string(700, 's'));
    // Attached twice: the second pack takes the first one's place behind the same image.
    ASSERT_TRUE(attachSkinPack(plain, path("old.pack")));
    ASSERT_TRUE(attachSkinPack(plain, path("skins.pack")));
    ProgramInfo info;
    ASSERT_TRUE(readProgramInfo(plain, info));
    EXPECT_FALSE(info.hasBook);
    EXPECT_EQ(info.imageLength, image.size());
    // The image bytes stay unchanged and the pack is not counted as image.
    EXPECT_EQ(qktest::readBytes(plain).substr(0, image.size()), image);
    FileSpan pack;
    ASSERT_TRUE(findSkinPack(plain, pack));
    EXPECT_EQ(qktest::readBytes(plain).substr(pack.offset, pack.length), std::string(700, 's'));

    // A book program made from it, and one made from that book program, keep the pack.
    BookBlock block;
    block.fields = sampleFields();
    block.icon = "ICON";
    // The book block is given the plain program's pack span to copy along.
    ASSERT_TRUE(findSkinPack(plain, block.skins));
    const fs::path book = generate(plain, "book.exe", block);
    ASSERT_TRUE(readProgramInfo(book, info));
    EXPECT_TRUE(info.hasBook);
    EXPECT_EQ(info.icon, "ICON");
    EXPECT_EQ(info.imageLength, image.size());
    ASSERT_TRUE(findSkinPack(book, block.skins));
    const fs::path again = generate(book, "again.exe", block);
    ASSERT_TRUE(findSkinPack(again, pack));
    EXPECT_EQ(qktest::readBytes(again).substr(pack.offset, pack.length), std::string(700, 's'));
    // Regenerating from a book program with the same block yields a file of the same size, so
    // neither the old block nor the pack is duplicated.
    EXPECT_EQ(fs::file_size(again), fs::file_size(book));

    // Skins go into the plain program only; a program without a pack says so.
    EXPECT_FALSE(attachSkinPack(book, path("skins.pack")));
    // program() rewrites the plain file without a pack, so none is found.
    EXPECT_FALSE(findSkinPack(program(), pack));
}

TEST_F(ProgramFileTest, DamagedTrailersAreErrorsNotCrashes) {
    BookBlock block;
    block.fields = sampleFields();
    const fs::path book = generate(program(), "book.exe", block);
    const std::string bytes = qktest::readBytes(book);
    const std::size_t trailer = bytes.size() - kTrailerSize;
    // Directory offset past the end; a directory length that is not 80; a cut file.
    for (auto damage : {std::pair<std::size_t, char>{trailer + 7, '\x7f'},
                        std::pair<std::size_t, char>{trailer + 12, '\x51'}}) {
        std::string bad = bytes;
        bad[damage.first] = damage.second;
        qktest::writeBytes(path("bad.exe"), bad);
        ProgramInfo info;
        EXPECT_FALSE(readProgramInfo(path("bad.exe"), info));
    }
    // Bytes between 5000 and the trailer are cut, so the offsets the trailer records no longer fit
    // the file.
    std::string cut = bytes.substr(0, 5000) + bytes.substr(trailer);
    qktest::writeBytes(path("cut.exe"), cut);
    ProgramInfo info;
    EXPECT_FALSE(readProgramInfo(path("cut.exe"), info));
}

TEST(VersionNumber, PartsArePackedModulo256) {
    // Each part is taken modulo 256 (300 → 44, 256 → 0, 257 → 1). Non-numbers and missing parts
    // give 0, and parts after the fourth are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2", "1.2.0.0"},     {"1.2.300.4", "1.2.44.4"}, {"1.0.0.0", "1.0.0.0"},
        {"a.2.b.9", "0.2.0.9"}, {"", "0.0.0.0"},           {"256.257.1.1.7", "0.1.1.1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(versionNumberText(packVersionNumber(in)), out) << in;
}

TEST(VersionNumber, SoftInfoFileIsReadBackPackedWithTheDefaultVersionWhenMissing) {
    qktest::TempDir dir;
    const fs::path file = dir.path() / "qksoftinfo.ini";
    VersionStrings strings = readSoftInfo(file);
    // A missing file yields one entry holding the default version.
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].second, "1.0.0.0");
    ASSERT_TRUE(writeSoftInfo(file, {{"FILEVERSIONINFO", "3.1.260"}, {"CompanyName", "Maker"}}));
    // The written file does not hold the company name as plain text.
    EXPECT_EQ(qktest::readBytes(file).find("Maker"), std::string::npos);
    strings = readSoftInfo(file);
    ASSERT_EQ(strings.size(), 2u);
    // The version is stored packed: 260 becomes 4 and the missing fourth part 0.
    EXPECT_EQ(strings[0].second, "3.1.4.0");
    EXPECT_EQ(strings[1], (std::pair<std::string, std::string>{"CompanyName", "Maker"}));
}
