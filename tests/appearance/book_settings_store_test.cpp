/*
 * Tests BookSettingsStore, which looks up each setting by its table key, applies the dialog's
 * limits to typed text, and writes the values into the binary start and display records and into
 * ini files when save is called. A fresh store on the same folder reads the saved values back, so
 * each round trip covers both encoding and decoding. Picture settings copy files under fixed names
 * and delete them when cleared. Version fields go through a VersionInfoAccess, here replaced by an
 * in-memory map. The dialog picture helpers and a BMP header parser are tested alongside.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "appearance/book_settings_store.h"
#include "appearance/dialog_pictures.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/start_settings.h"
#include "temp_env.h"

using namespace qk;
using namespace qk::appearance;
namespace fs = std::filesystem;

namespace {

// Finds a table entry by its key string, such as "start:229" or "db/setinifile.ini[pic]btimg", and
// names the key in the failure message when it is not found.
const SettingDef& def(const char* key) {
    const SettingDef* d = findSetting(key);
    EXPECT_NE(d, nullptr) << key;
    return *d;
}

// The version information file kept in memory.
class MemoryVersionInfo : public VersionInfoAccess {
public:
    // A key never written reads as an empty string.
    std::string value(std::string_view key) const override {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    }
    // Each call is counted and merges its pairs into the map, leaving other keys as they were,
    // then reports success.
    Status write(const Values& v) override {
        ++writes;
        for (const auto& [k, x] : v)
            values[k] = x;
        return {};
    }
    std::map<std::string, std::string> values;
    int writes = 0;
};

// The read status is ignored; the record decoders and byte comparisons then see whatever bytes
// came back.
std::string readBytes(const fs::path& f) {
    std::string s;
    fileutil::readFile(f, s);
    return s;
}

} // namespace

// Each case gives the typed text, the text a reloaded store shows, and the raw value at a record
// offset. For example, start:229 shows 25 for "abc" and clamps "500" to 200, and display:738 shows
// 1 while storing 0.
TEST(BookSettingsStore, TypedValuesAreStoredWithTheDialogsClamps) {
    qktest::TempDir dir;
    const struct {
        const char* key;
        const char* typed;
        const char* shown;
        std::size_t offset; // record byte checked, 0 for none
        bool start;
        long stored;
    } cases[] = {
        {"start:229", "abc", "25", 229, true, 25},
        {"start:229", "500", "200", 229, true, 200},
        {"start:229", "60", "60", 229, true, 60},
        {"start:428", "0", "1", 428, true, 0},
        {"start:428", "3", "3", 428, true, 2},
        {"start:428", "x", "1", 428, true, 0},
        {"display:1060", "1", "2", 1060, false, 2},
        {"display:1060", "150", "120", 1060, false, 120},
        {"display:1060", "abc", "0", 1060, false, 0},
        {"display:1107", "300", "255", 1107, false, 255},
        {"display:738", "1", "1", 738, false, 0},
        {"display:738", "0", "0", 738, false, 1},
        {"start:228", "1", "1", 228, true, 0},
        {"start:627", "1", "1", 627, true, 11},
        {"display:1004", "12", "12", 1004, false, 12},
        {"display:1004", "50", "50", 1004, false, 50},
        {"display:1010", "3", "3", 1010, false, 3},
    };
    // Every case uses a new store on the same folder, so files saved by earlier cases are already
    // there; reading through `again` proves the value came back from disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.typed);
        BookSettingsStore store(dir.path());
        ASSERT_TRUE(store.set(def(c.key), c.typed));
        ASSERT_TRUE(store.save());
        BookSettingsStore again(dir.path());
        EXPECT_EQ(again.value(def(c.key)), c.shown);
        // Keys prefixed start: live in the start settings file and keys prefixed display: in the
        // display settings file.
        const std::string rec =
            readBytes(c.start ? startSettingsFile(dir.path()) : displaySettingsFile(dir.path()));
        RecordReader r(rec);
        // These three keys are stored as 32-bit integers; every other checked key is a single
        // byte.
        const bool wide = std::string(c.key) == "start:428" ||
                          std::string(c.key) == "display:1060" ||
                          std::string(c.key) == "display:1004";
        EXPECT_EQ(wide ? r.i32(c.offset) : r.u8(c.offset), c.stored);
    }
}

// With no files yet, the store shows the new-book defaults, such as 50 for display:1004 and
// #75BDFE for display:8. Some display values are also copied into the start record on save.
TEST(BookSettingsStore, NewBookDefaultsAndCopiesIntoTheStartRecord) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
    EXPECT_EQ(store.value(def("display:1004")), "50");
    EXPECT_EQ(store.value(def("display:1003")), "1");
    EXPECT_EQ(store.value(def("display:740")), "1");
    EXPECT_EQ(store.value(def("display:8")), "#75BDFE");
    EXPECT_EQ(store.value(def("display:1107")), "20"); // margins show 20/10 when 0
    EXPECT_EQ(store.value(def("display:1108")), "10");
    EXPECT_EQ(gbk::toUtf8(store.value(def("start:443"))), "在线电子书");
    EXPECT_EQ(store.value(def("db/txtinifile.ini[adset]nexttime")), "60");

    ASSERT_TRUE(store.set(def("display:1003"), "3"));
    ASSERT_TRUE(store.set(def("display:1004"), "21"));
    ASSERT_TRUE(store.set(def("display:1002"), "1"));
    ASSERT_TRUE(store.set(def("display:727"), "1"));
    ASSERT_TRUE(store.set(def("display:8"), "#102030"));
    ASSERT_TRUE(store.set(def("display:1044"), "#0A0B0C"));
    ASSERT_TRUE(store.save());
    // display:1003, 1004, 1002 and 727 land in the start record at offsets 340 (byte), 344
    // (32-bit), 309 and 278.
    const std::string startBytes = readBytes(startSettingsFile(dir.path()));
    RecordReader start(startBytes);
    EXPECT_EQ(start.u8(340), 3);
    EXPECT_EQ(start.i32(344), 21);
    EXPECT_EQ(start.u8(309), 1);
    EXPECT_EQ(start.u8(278), 1);
    const std::string displayBytes = readBytes(displaySettingsFile(dir.path()));
    RecordReader display(displayBytes);
    // "#102030" is stored as a winRgb value; "#0A0B0C" puts its first pair at byte 1044 and its
    // last at byte 1046.
    EXPECT_EQ(display.u32(8), winRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(display.u8(1044), 0x0A);
    EXPECT_EQ(display.u8(1046), 0x0C);
    // Saving also leaves btimgpo set to 1 in the pic section of db/setinifile.ini.
    EXPECT_EQ(readinifile(dir.path() / "db" / "setinifile.ini", "pic", "btimgpo"), "1");
}

// Each refused value returns a failing Status and leaves the earlier value in place. The book name
// is refused when it is empty, blank or the default name, and the Status always carries the same
// message.
TEST(BookSettingsStore, RefusalsChangeNothing) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
    for (const char* name : {"", "  ", "在线电子书"}) {
        Status st = store.set(def("start:443"), gbk::fromUtf8(name));
        ASSERT_FALSE(st);
        EXPECT_EQ(st.message(), "请输入书名！");
    }
    // Other refusals: 11 for display:1004, 6 for display:1040, a colour that is not #RRGGBB, and a
    // flag that is not a number. display:1072 instead accepts a non-number and keeps 200.
    EXPECT_FALSE(store.set(def("display:1004"), "11")); // 11 is never stored
    EXPECT_FALSE(store.set(def("display:1040"), "6"));
    EXPECT_FALSE(store.set(def("display:8"), "red"));
    EXPECT_FALSE(store.set(def("display:740"), "maybe"));
    ASSERT_TRUE(store.set(def("display:1072"), "200"));
    ASSERT_TRUE(store.set(def("display:1072"), "wide")); // a non-number leaves the old width
    EXPECT_EQ(store.value(def("display:1072")), "200");

    ASSERT_TRUE(store.set(def("start:443"), gbk::fromUtf8("我的书")));
    // The last field marks a maximised window, so the top is saved as kMaximisedTop instead of 20,
    // while the left and the height are kept as given.
    store.storeBookDialogState({10, 20, 800, 600, true});
    ASSERT_TRUE(store.save());
    const StartSettings saved = decodeStartSettings(readBytes(startSettingsFile(dir.path())));
    EXPECT_EQ(saved.windowLeft, 10);
    EXPECT_EQ(saved.windowTop, StartSettings::kMaximisedTop);
    EXPECT_EQ(saved.windowHeight, 600);
    EXPECT_EQ(decodeStartSettings(readBytes(startSettingsFile(dir.path()))).bookName,
              gbk::fromUtf8("我的书"));
}

// The banner setting copies its source into db/pic as windowtb plus the source extension, and the
// setting then shows the copy's path.
TEST(BookSettingsStore, PicturesTakeTheirFixedNamesAndGoWhenUnchecked) {
    qktest::TempDir dir;
    const fs::path logo = dir.path() / "src" / "logo.gif";
    fs::create_directories(logo.parent_path());
    std::ofstream(logo) << "GIF89a";
    BookSettingsStore store(dir.path() / "book");
    const SettingDef& banner = def("db/setinifile.ini[pic]btimg");
    ASSERT_TRUE(store.set(banner, logo.string()));
    const fs::path stored = dir.path() / "book" / "db" / "pic" / "windowtb.gif";
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_EQ(store.value(banner), stored.string());

    // Choosing the stored file again keeps it; unchecking empties the key and deletes the file.
    ASSERT_TRUE(store.set(banner, stored.string()));
    EXPECT_TRUE(fs::exists(stored));
    ASSERT_TRUE(store.set(banner, ""));
    EXPECT_EQ(store.value(banner), "");
    // Clearing deletes only the stored copy; the chosen source file stays.
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_TRUE(fs::exists(logo));

    EXPECT_FALSE(store.set(banner, (dir.path() / "missing.gif").string()));
    // As these examples show, the extension comes back lowercased for windowtb, reordered for
    // qkbkimage, and with its case unchanged for softtblimg.
    EXPECT_EQ(pictureExtension("windowtb", "A.SWF"), ".swf");
    EXPECT_EQ(pictureExtension("qkbkimage", "x.jpg.bmp"), ".bmp.jpg");
    EXPECT_EQ(pictureExtension("softtblimg", "d/back.JPG"), ".JPG");
}

// Captions up to 10 keep their number, 11 to 20 are stored one higher and 21 is stored as 50. The
// stored number 11 has no caption, and 12 maps back to caption 11.
TEST(BookSettingsStore, TransitionCaptionsMapToStoredNumbers) {
    EXPECT_EQ(transitionStoredNumber(10), 10);
    EXPECT_EQ(transitionStoredNumber(11), 12);
    EXPECT_EQ(transitionStoredNumber(20), 21);
    EXPECT_EQ(transitionStoredNumber(21), 50);
    EXPECT_EQ(transitionCaptionIndex(11), -1);
    EXPECT_EQ(transitionCaptionIndex(12), 11);
    EXPECT_STREQ(transitionCaption(11), "11-模糊到清晰");
}

// Checks that table keys are unique, and that each non-picture setting accepts its own shown value
// and shows the same text afterwards. Version info is attached because version fields fail without
// it.
TEST(BookSettingsStore, EveryKeyIsUniqueAndRoundTripsItsShownValue) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
    MemoryVersionInfo versionInfo;
    store.setVersionInfo(&versionInfo);
    std::set<std::string> keys;
    for (const SettingDef& d : settingTable()) {
        EXPECT_TRUE(keys.insert(d.key).second) << d.key;
        if (d.kind == SettingKind::IniPicture || d.kind == SettingKind::RecordPicture) continue;
        if (std::string(d.key) == "start:443") continue; // the default name is refused
        const std::string shown = store.value(d);
        EXPECT_TRUE(store.set(d, shown)) << d.key;
        EXPECT_EQ(store.value(d), shown) << d.key;
    }
}

// Without a VersionInfoAccess the version fields cannot be set. Each field is cut to a byte limit:
// 10 for ProductVersion, 20 for OriginalFilename and 40 for CompanyName.
TEST(BookSettingsStore, VersionInformationIsCutAndCarriesTheBookVersion) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
    const SettingDef& product = def("qksoftinfo.ini[softinfo]ProductVersion");
    EXPECT_FALSE(store.set(product, "1.0")); // no file to write to
    MemoryVersionInfo versionInfo;
    store.setVersionInfo(&versionInfo);
    // The book version set through start:572 is what later appears as FILEVERSIONINFO in the
    // version info.
    ASSERT_TRUE(store.set(def("start:572"), "2.5.0.1"));
    const struct {
        const char* key;
        std::string typed, stored;
    } cases[] = {
        {"qksoftinfo.ini[softinfo]ProductVersion", "1.2.3.4-beta", "1.2.3.4-be"}, // 10 bytes
        {"qksoftinfo.ini[softinfo]OriginalFilename", std::string(30, 'x'), std::string(20, 'x')},
        {"qksoftinfo.ini[softinfo]CompanyName", std::string(50, 'c'), std::string(40, 'c')},
        // A double-byte character is never split at the limit.
        {"qksoftinfo.ini[softinfo]ProductVersion", "123456789" + gbk::fromUtf8("版"), "123456789"},
    };
    // In the last case, 9 ASCII bytes plus a two-byte GBK character make 11 bytes; cutting at 10
    // would split the character, so only the 9 bytes stay.
    for (const auto& c : cases) {
        ASSERT_TRUE(store.set(def(c.key), c.typed)) << c.key;
        EXPECT_EQ(store.value(def(c.key)), c.stored) << c.key;
    }
    EXPECT_EQ(versionInfo.values["FILEVERSIONINFO"], "2.5.0.1");
}

// Catalog icons must be exactly 16 by 16, and index 11 has a file while 10 and 21 give an empty
// path. Toolbar pictures are kept for heights 16, 24 and 32 but not for 15, 33 or 0.
TEST(DialogPictures, IconSizesAndPlaces) {
    EXPECT_TRUE(catalogIconSizeAccepted(16, 16));
    for (auto [w, h] : {std::pair{16, 15}, {32, 32}, {15, 16}, {0, 0}})
        EXPECT_FALSE(catalogIconSizeAccepted(w, h)) << w << "x" << h;
    EXPECT_STREQ(catalogIconRefusalUtf8(), "图片的大小要为16*16");
    EXPECT_EQ(catalogIconFile("/b", 11), fs::path("/b/db/mlfiles/11.bmp"));
    EXPECT_EQ(catalogIconFile("/b", 10), fs::path());
    EXPECT_EQ(catalogIconFile("/b", 21), fs::path());
    for (int h : {16, 24, 32})
        EXPECT_TRUE(toolButtonPictureKept(h)) << h;
    for (int h : {15, 33, 0})
        EXPECT_FALSE(toolButtonPictureKept(h)) << h;
    // Each button's file ends in the name's last three characters.
    std::set<std::string> files;
    for (const ToolButtonPicture& b : toolButtonPictures()) {
        const std::string name = b.button;
        // For example, the button whose table key is db/btpic/n16.bmp has the file n16.bmp.
        EXPECT_EQ(std::string(b.file), name.substr(name.size() - 3) + ".bmp");
        EXPECT_TRUE(files.insert(b.file).second) << b.file;
    }
    // The set also proves that all 27 button file names differ.
    EXPECT_EQ(files.size(), 27u);
}

namespace {

// The headers of a 24-bit BMP of the given size (the pixels do not matter here).
std::string bmp(int width, int height) {
    // 54 bytes is the 14-byte BMP file header followed by the 40-byte BITMAPINFOHEADER; only the
    // fields below are filled in.
    std::string b(54, '\0');
    // Writes v little-endian, as BMP headers require.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // File size and pixel-data offset are both 54, since no pixel bytes follow.
    put(2, 54);
    put(10, 54);
    // Info header size, then width and height; a negative height wraps to its two's-complement
    // bytes, which BMP reads as rows stored top-down.
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    return b;
}

} // namespace

// Size checks run when the setting is set. A 20 by 16 icon is refused with the size message and no
// file is stored, a 16 by 16 one is copied to db/mlfiles/11.bmp, and clearing deletes it.
TEST(BookSettingsStore, IconButtonAndAboutPicturesThroughTheTable) {
    qktest::TempDir dir;
    const fs::path book = dir.path() / "book";
    BookSettingsStore store(book);
    ASSERT_TRUE(fileutil::writeFileAtomic(dir.path() / "i16.bmp", bmp(16, 16)));
    ASSERT_TRUE(fileutil::writeFileAtomic(dir.path() / "i20.bmp", bmp(20, 16)));
    ASSERT_TRUE(fileutil::writeFileAtomic(dir.path() / "b24.bmp", bmp(24, -24))); // top-down
    ASSERT_TRUE(fileutil::writeFileAtomic(dir.path() / "b40.bmp", bmp(40, 40)));
    // bmpSize reports a top-down height as positive, and text that is not a BMP gives nullopt.
    EXPECT_EQ(bmpSize(bmp(24, -24)), (std::pair{24, 24}));
    EXPECT_EQ(bmpSize("GIF89a"), std::nullopt);

    const SettingDef& icon = def("db/mlfiles/11.bmp");
    Status refused = store.set(icon, (dir.path() / "i20.bmp").string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "图片的大小要为16*16");
    EXPECT_EQ(store.value(icon), "");
    ASSERT_TRUE(store.set(icon, (dir.path() / "i16.bmp").string()));
    EXPECT_EQ(store.value(icon), (book / "db" / "mlfiles" / "11.bmp").string());
    ASSERT_TRUE(store.set(icon, ""));
    EXPECT_FALSE(fs::exists(book / "db" / "mlfiles" / "11.bmp"));

    // Button pictures 16 to 32 pixels high are kept; another height deletes the file.
    const SettingDef& find = def("db/btpic/n16.bmp");
    // The 24-pixel-high picture is kept as n16.bmp; the 40-pixel one replaces and then deletes it.
    ASSERT_TRUE(store.set(find, (dir.path() / "b24.bmp").string()));
    EXPECT_TRUE(fs::exists(book / "db" / "btpic" / "n16.bmp"));
    ASSERT_TRUE(store.set(find, (dir.path() / "b40.bmp").string()));
    EXPECT_FALSE(fs::exists(book / "db" / "btpic" / "n16.bmp"));

    // The about logo set through the table lands as aboutpic2 with the source extension, as
    // storeAboutPicture does.
    const SettingDef& logo = def("db/upset/inipzs[wspic]aboutpic2");
    ASSERT_TRUE(store.set(logo, (dir.path() / "i16.bmp").string()));
    const fs::path kept = book / "db" / "upset" / "inipzs.files" / "about" / "aboutpic2.bmp";
    EXPECT_EQ(store.value(logo), kept.string());
    ASSERT_TRUE(store.set(logo, store.value(logo))); // the stored one again changes nothing
    EXPECT_TRUE(fs::exists(kept));
    ASSERT_TRUE(store.set(logo, ""));
    EXPECT_FALSE(fs::exists(kept));
}
