/*
 * Tests the fixed-size binary records for display and start settings. Decode maps known offsets to
 * named fields and keeps the record's bytes; encode writes those fields back over the kept bytes.
 * Save and read store the records under the book's db/upset folder. Records filled with seeded
 * random bytes show that encode rewrites only the named fields, because every other byte must come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <random>

#include "shell/delphi_time.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"
#include "shell/start_settings.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

// Seeded, so the same seed always gives the same bytes and a failure can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// A display record as a settings dialog would leave it: random bytes nobody here names, a
// valid version text, and menu colours that do not trigger the readability rule.
std::string dialogMadeDisplayRecord(unsigned seed) {
    std::string rec = randomBytes(DisplaySettings::kSize, seed);
    RecordWriter w(rec);
    w.str(DisplaySettings::Offsets::versionText, 5, "2.4.3");
    w.u32(DisplaySettings::Offsets::menuBackground, 0x112233);
    w.u32(DisplaySettings::Offsets::menuTextColor, 0x445566);
    // Offsets 715, 716 and 745 hold the three flags that the round-trip test expects true after
    // decoding.
    for (std::size_t off : {715, 716, 745})
        w.u8(off, 1);
    return rec;
}

} // namespace

TEST(DisplaySettings, DefaultsAreTheBuiltInColoursAndFont) {
    DisplaySettings d;
    EXPECT_EQ(d.mainColor, 0x00FEBD75u); // red 117, green 189, blue 254
    EXPECT_EQ(d.editorBackground, 0x00FFFFFFu);
    EXPECT_EQ(d.listBackground, 0x00FFFFFFu);
    EXPECT_EQ(d.menuBackground, 0x00DEE9FFu);
    EXPECT_EQ(d.menuSelectedBackground, 0x00FF6496u);
    EXPECT_EQ(d.menuTextColor, 0u);
    EXPECT_EQ(d.menuSelectedTextColor, 0x000000FFu);
    // buttonColor starts equal to mainColor.
    EXPECT_EQ(d.buttonColor, d.mainColor);
    EXPECT_EQ(d.catalogFontName, gbk::fromUtf8("宋体"));
    EXPECT_EQ(d.catalogFontSize, 9);
    EXPECT_EQ(d.versionText, "2.4.3");
    EXPECT_FALSE(d.saveWithoutAsking || d.saveAsPlainText || d.autoExpandCatalog);
    EXPECT_TRUE(d.pageNameFromFile); // a new book names imported pages after their files

    std::string bytes = encodeDisplaySettings(d);
    // The encoded record is exactly 1728 bytes, the size savesoftinis writes to disk.
    ASSERT_EQ(bytes.size(), 1728u);
    RecordReader r(bytes);
    // mainColor and buttonColor share one value, so offsets 8 and 36 both hold it.
    EXPECT_EQ(r.u32(8), 0x00FEBD75u);
    EXPECT_EQ(r.u32(36), 0x00FEBD75u);
    EXPECT_EQ(r.str(671, 22), gbk::fromUtf8("宋体"));
    EXPECT_EQ(r.i32(696), 9);
    EXPECT_EQ(r.str(705, 5), "2.4.3");
    EXPECT_EQ(r.u8(739), 1);
}

TEST(DisplaySettings, RoundTripKeepsEveryByteNobodySets) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::string rec = dialogMadeDisplayRecord(seed);
        DisplaySettings d = decodeDisplaySettings(rec);
        EXPECT_TRUE(d.saveWithoutAsking && d.saveAsPlainText && d.autoExpandCatalog);
        // Because encoding writes over the decoded bytes, an unchanged decode gives back the
        // random input exactly.
        EXPECT_EQ(encodeDisplaySettings(d), rec) << "seed " << seed;
    }
}

TEST(DisplaySettings, ChangedFieldsLandAtTheirOffsets) {
    std::string rec = dialogMadeDisplayRecord(7);
    DisplaySettings d = decodeDisplaySettings(rec);
    d.catalogFontName = gbk::fromUtf8("黑体");
    d.catalogFontSize = 12;
    d.autoExpandCatalog = false;
    d.listBackground = 0x00ABCDEF;
    std::string out = encodeDisplaySettings(d);
    RecordReader r(out);
    EXPECT_EQ(r.str(671, 22), gbk::fromUtf8("黑体"));
    EXPECT_EQ(r.i32(696), 12);
    EXPECT_EQ(r.u8(745), 0);
    EXPECT_EQ(r.u32(16), 0x00ABCDEFu);
    // Bytes outside the changed fields stay as read (the font field's capacity included).
    for (std::size_t i = 0; i < out.size(); ++i) {
        // In GBK the new font name is 4 bytes, so its length byte at 671 plus 4 text bytes change
        // (671 to 675); the rest of the 22-byte field keeps its old bytes.
        bool changed =
            (i >= 16 && i < 20) || (i >= 671 && i < 676) || (i >= 696 && i < 700) || i == 745;
        if (!changed) {
            ASSERT_EQ(out[i], rec[i]) << "offset " << i;
        }
    }
}

TEST(DisplaySettings, FilesOf1200BytesOrLessAreIgnored) {
    const struct {
        std::size_t size;
        bool read;
    } cases[] = {{0, false},   {1000, false}, {1200, false},
                 {1201, true}, {1728, true},  {2000, true}};
    for (const auto& c : cases) {
        std::string content(c.size, '\0');
        RecordWriter(content).i32(696, 33);
        DisplaySettings d = decodeDisplaySettings(content);
        // The stored bytes are used only when the content is longer than 1200 bytes; otherwise the
        // default size 9 comes back even though offset 696 holds 33.
        EXPECT_EQ(d.catalogFontSize, c.read ? 33 : 9) << c.size;
        // versionText comes out as 2.4.3 in every case, though offset 705 holds only zeros here.
        EXPECT_EQ(d.versionText, "2.4.3") << c.size;
    }
}

TEST(DisplaySettings, MenuTextEqualToItsBackgroundIsMadeReadable) {
    const struct {
        std::uint32_t background, text, expected;
    } cases[] = {{0, 0, 0x00FFFFFF},
                 {0x00DEE9FF, 0x00DEE9FF, 0},
                 {0x00FFFFFF, 0x00FFFFFF, 0},
                 {0x00DEE9FF, 0x00123456, 0x00123456}};
    for (const auto& c : cases) {
        std::string content = encodeDisplaySettings(DisplaySettings());
        RecordWriter w(content);
        // Offsets 20 and 28 hold menuBackground and menuTextColor.
        w.u32(20, c.background);
        w.u32(28, c.text);
        // When the text colour equals its background, decode replaces it: black on black becomes
        // white 0x00FFFFFF and any other equal pair becomes black 0, while distinct colours are
        // kept.
        EXPECT_EQ(decodeDisplaySettings(content).menuTextColor, c.expected);
    }
}

TEST(DisplaySettings, SavedIntoTheBookFolderAndReadBack) {
    qktest::TempDir dir;
    DisplaySettings d;
    d.saveWithoutAsking = true;
    d.catalogFontColor = 0x0000FF;
    ASSERT_TRUE(savesoftinis(d, dir.path()).ok());
    // The file always goes to db/upset/booksoftinis under the book folder.
    fs::path file = dir.path() / "db" / "upset" / "booksoftinis";
    ASSERT_EQ(displaySettingsFile(dir.path()), file);
    EXPECT_EQ(fs::file_size(file), 1728u);
    DisplaySettings back = readsoftinis(file);
    EXPECT_TRUE(back.saveWithoutAsking);
    EXPECT_EQ(back.catalogFontColor, 0x0000FF);
    // Unreadable or damaged files give the defaults.
    EXPECT_EQ(readsoftinis(dir.path() / "missing").catalogFontSize, 9);
    // Passing a folder instead of a file also gives the defaults.
    EXPECT_EQ(readsoftinis(dir.path()).catalogFontSize, 9); // a folder
    // A 1000-byte file falls under the 1200-byte rule and reads as defaults.
    qktest::writeBytes(file, std::string(1000, '\x7F'));
    EXPECT_EQ(readsoftinis(file).mainColor, DisplaySettings().mainColor);
}

TEST(StartSettings, ReadsItsFieldsAndKeepsUnknownBytes) {
    std::string rec = randomBytes(StartSettings::kSize, 11);
    RecordWriter w(rec);
    w.i32(52, 100);
    w.i32(56, 50);
    w.i32(60, 800);
    w.i32(64, 600);
    w.i32(96, 0);
    // A splash time of 0 reads as 1 second, while 3 passes through unchanged.
    w.i32(100, 3);
    w.str(140, 20, "240101120000.bj");
    w.str(583, 41, "{01234567-89AB-4DEF-8123-456789ABCDEF}");
    w.str(443, 128, "\xca\xe9\xc3\xfb"); // GBK book name
    w.str(572, 10, "2.0.0.1");
    StartSettings s = decodeStartSettings(rec);
    EXPECT_EQ(s.windowLeft, 100);
    EXPECT_EQ(s.windowTop, 50);
    EXPECT_EQ(s.windowWidth, 800);
    EXPECT_EQ(s.windowHeight, 600);
    EXPECT_EQ(s.splashSeconds1(), 1); // 0 means 1 second
    EXPECT_EQ(s.splashSeconds2(), 3);
    EXPECT_EQ(s.notesFileName, "240101120000.bj");
    EXPECT_EQ(s.bookGuid, "{01234567-89AB-4DEF-8123-456789ABCDEF}");
    EXPECT_EQ(s.bookName, "\xca\xe9\xc3\xfb");
    EXPECT_EQ(s.bookVersion, "2.0.0.1");
    EXPECT_FALSE(s.maximised());
    // Unknown bytes are kept, so re-encoding returns the random input exactly.
    EXPECT_EQ(encodeStartSettings(s), rec);
}

TEST(StartSettings, ShortOrMissingFilesKeepTheDefaults) {
    qktest::TempDir dir;
    StartSettings base = newBookStartSettings(dtime::now());
    // Records of 707 bytes or fewer, one short of the 708-byte saved size, keep every field of
    // base; its guid shows this.
    for (std::size_t size : {0, 100, 707}) {
        std::string content(size, '\x11');
        EXPECT_EQ(decodeStartSettings(content, base).bookGuid, base.bookGuid) << size;
    }
    EXPECT_EQ(readfilestart1(dir.path() / "none", base).bookGuid, base.bookGuid);
    // A folder path reads like a missing file and returns base.
    EXPECT_EQ(readfilestart1(dir.path(), base).bookGuid, base.bookGuid);
}

TEST(StartSettings, SavingStoresTheWindowPlacementWithTopMinus14WhenMaximised) {
    qktest::TempDir dir;
    const struct {
        WindowPlacement w;
        std::int32_t top;
    } cases[] = {{{10, 20, 640, 480, false}, 20}, {{0, 0, 1920, 1050, true}, -14}};
    for (const auto& c : cases) {
        StartSettings s;
        s.bytes = randomBytes(StartSettings::kSize, 5);
        std::string before = s.bytes;
        ASSERT_TRUE(savefilestart1(s, c.w, dir.path()).ok());
        std::string saved = qktest::readBytes(dir.path() / "db" / "upset" / "bookstart1");
        ASSERT_EQ(saved.size(), 708u);
        RecordReader r(saved);
        EXPECT_EQ(r.i32(52), c.w.left);
        EXPECT_EQ(r.i32(56), c.top);
        EXPECT_EQ(r.i32(60), c.w.width);
        EXPECT_EQ(r.i32(64), c.w.height);
        // Bytes 200 to 499 lie outside the placement fields and must be written as they were.
        EXPECT_EQ(saved.substr(200, 300), before.substr(200, 300));
        StartSettings back = readfilestart1(startSettingsFile(dir.path()));
        EXPECT_EQ(back.maximised(), c.w.maximised);
    }
}

TEST(StartSettings, NewBookGetsAGuidAndANotesFileNameFromTheTime) {
    double when = dtime::encode({2024, 3, 5, 14, 7, 9, 0});
    StartSettings a = newBookStartSettings(when);
    StartSettings b = newBookStartSettings(when);
    // The notes file name is the time as two-digit year, month, day, hour, minute and second,
    // followed by .bj.
    EXPECT_EQ(a.notesFileName, "240305140709.bj");
    ASSERT_EQ(a.bookGuid.size(), 38u);
    EXPECT_EQ(a.bookGuid.front(), '{');
    EXPECT_EQ(a.bookGuid[9], '-');
    // The 38-character braced form has a dash at index 9 and the version digit 4 at index 15, as
    // in a random version 4 GUID.
    EXPECT_EQ(a.bookGuid[15], '4');
    // Two calls with the same time still give different guids, so the guid does not come from the
    // time.
    EXPECT_NE(a.bookGuid, b.bookGuid);
    RecordReader r(a.bytes);
    EXPECT_EQ(r.str(583, 41), a.bookGuid);
    EXPECT_EQ(r.str(140, 20), "240305140709.bj");
}
