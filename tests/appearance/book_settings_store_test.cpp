#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "appearance/book_settings_store.h"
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

const SettingDef& def(const char* key) {
    const SettingDef* d = findSetting(key);
    EXPECT_NE(d, nullptr) << key;
    return *d;
}

std::string readBytes(const fs::path& f) {
    std::string s;
    fileutil::readFile(f, s);
    return s;
}

} // namespace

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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.typed);
        BookSettingsStore store(dir.path());
        ASSERT_TRUE(store.set(def(c.key), c.typed));
        ASSERT_TRUE(store.save());
        BookSettingsStore again(dir.path());
        EXPECT_EQ(again.value(def(c.key)), c.shown);
        const std::string rec =
            readBytes(c.start ? startSettingsFile(dir.path()) : displaySettingsFile(dir.path()));
        RecordReader r(rec);
        const bool wide = std::string(c.key) == "start:428" ||
                          std::string(c.key) == "display:1060" ||
                          std::string(c.key) == "display:1004";
        EXPECT_EQ(wide ? r.i32(c.offset) : r.u8(c.offset), c.stored);
    }
}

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
    const std::string startBytes = readBytes(startSettingsFile(dir.path()));
    RecordReader start(startBytes);
    EXPECT_EQ(start.u8(340), 3);
    EXPECT_EQ(start.i32(344), 21);
    EXPECT_EQ(start.u8(309), 1);
    EXPECT_EQ(start.u8(278), 1);
    const std::string displayBytes = readBytes(displaySettingsFile(dir.path()));
    RecordReader display(displayBytes);
    EXPECT_EQ(display.u32(8), winRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(display.u8(1044), 0x0A);
    EXPECT_EQ(display.u8(1046), 0x0C);
    EXPECT_EQ(readinifile(dir.path() / "db" / "setinifile.ini", "pic", "btimgpo"), "1");
}

TEST(BookSettingsStore, RefusalsChangeNothing) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
    for (const char* name : {"", "  ", "在线电子书"}) {
        Status st = store.set(def("start:443"), gbk::fromUtf8(name));
        ASSERT_FALSE(st);
        EXPECT_EQ(st.message(), "请输入书名！");
    }
    EXPECT_FALSE(store.set(def("display:1004"), "11")); // 11 is never stored
    EXPECT_FALSE(store.set(def("display:1040"), "6"));
    EXPECT_FALSE(store.set(def("display:8"), "red"));
    EXPECT_FALSE(store.set(def("display:740"), "maybe"));
    ASSERT_TRUE(store.set(def("display:1072"), "200"));
    ASSERT_TRUE(store.set(def("display:1072"), "wide")); // a non-number leaves the old width
    EXPECT_EQ(store.value(def("display:1072")), "200");

    ASSERT_TRUE(store.set(def("start:443"), gbk::fromUtf8("我的书")));
    store.storeBookDialogState({10, 20, 800, 600, true});
    ASSERT_TRUE(store.save());
    const StartSettings saved = decodeStartSettings(readBytes(startSettingsFile(dir.path())));
    EXPECT_EQ(saved.windowLeft, 10);
    EXPECT_EQ(saved.windowTop, StartSettings::kMaximisedTop);
    EXPECT_EQ(saved.windowHeight, 600);
    EXPECT_EQ(decodeStartSettings(readBytes(startSettingsFile(dir.path()))).bookName,
              gbk::fromUtf8("我的书"));
}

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
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_TRUE(fs::exists(logo));

    EXPECT_FALSE(store.set(banner, (dir.path() / "missing.gif").string()));
    EXPECT_EQ(pictureExtension("windowtb", "A.SWF"), ".swf");
    EXPECT_EQ(pictureExtension("qkbkimage", "x.jpg.bmp"), ".bmp.jpg");
    EXPECT_EQ(pictureExtension("softtblimg", "d/back.JPG"), ".JPG");
}

TEST(BookSettingsStore, TransitionCaptionsMapToStoredNumbers) {
    EXPECT_EQ(transitionStoredNumber(10), 10);
    EXPECT_EQ(transitionStoredNumber(11), 12);
    EXPECT_EQ(transitionStoredNumber(20), 21);
    EXPECT_EQ(transitionStoredNumber(21), 50);
    EXPECT_EQ(transitionCaptionIndex(11), -1);
    EXPECT_EQ(transitionCaptionIndex(12), 11);
    EXPECT_STREQ(transitionCaption(11), "11-模糊到清晰");
}

TEST(BookSettingsStore, EveryKeyIsUniqueAndRoundTripsItsShownValue) {
    qktest::TempDir dir;
    BookSettingsStore store(dir.path());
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
