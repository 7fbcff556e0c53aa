/*
 * Tests applying a language ini file to the message table and the captions. loadlang reads a file,
 * and applyLanguageText takes the text directly. Both fill the tables in place and return which
 * control captions and hints to set. Each test starts from the built-in GBK defaults and checks
 * which keys replace them and which are ignored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "appearance/captions.h"
#include "appearance/language_file.h"
#include "appearance/message_table.h"
#include "shell/gbk.h"
#include "temp_env.h"

using namespace qk;
using namespace qk::appearance;
namespace fs = std::filesystem;

namespace {

// The tables hold GBK text, so UTF-8 literals are converted before they are compared.
std::string G(const char* utf8) {
    return gbk::fromUtf8(utf8);
}

// QKBOOK_TEST_DATA_DIR is a preprocessor macro that supplies the folder with the sample language
// file.
const fs::path kSample = fs::path(QKBOOK_TEST_DATA_DIR) / "appearance" / "slanguage_sample.ini";

// Returns the first entry with this object name and property, or null when the loader produced
// none.
const ControlText* findControl(const LanguageResult& r, const std::string& name,
                               ControlText::Property prop) {
    auto it = std::find_if(r.controls.begin(), r.controls.end(), [&](const ControlText& c) {
        return c.objectName == name && c.property == prop;
    });
    return it == r.controls.end() ? nullptr : &*it;
}

// gtest builds a new fixture for every test, so each test starts from unchanged defaults.
class LanguageFile : public ::testing::Test {
protected:
    MessageTable messages = MessageTable::defaults();
    Captions captions = Captions::defaults();
};

} // namespace

TEST_F(LanguageFile, AMissingFileChangesNothing) {
    // A file that cannot be read gives loaded false, no control entries and untouched tables.
    LanguageResult r = loadlang("/nonexistent/slanguage.ini", messages, captions);
    EXPECT_FALSE(r.loaded);
    EXPECT_TRUE(r.controls.empty());
    EXPECT_EQ(messages.caption(), G("提示 2.4.3"));
    EXPECT_EQ(messages.text(105), G("查找的关键词不能为空!"));
}

TEST_F(LanguageFile, AnEmptyFileStillSwitchesToForeignLanguageMode) {
    // Text without sections still counts as loaded: the message caption switches to "QKDX 2.4.3"
    // while the tab captions stay Chinese.
    LanguageResult r = applyLanguageText("", messages, captions);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(messages.caption(), "QKDX 2.4.3");
    EXPECT_EQ(captions.tabs[0], G("目录"));
    EXPECT_EQ(messages.text(107), G("已搜索 ")); // no second blank without a translation
}

// Only message 105 changes; message 106 keeps its Chinese text.
TEST_F(LanguageFile, OnlyUsertsWithOneMessage) {
    applyLanguageText("[USERTS]\r\nmstsarr105=Please enter a keyword\r\n", messages, captions);
    EXPECT_EQ(messages.text(105), "Please enter a keyword");
    EXPECT_EQ(messages.caption(), "QKDX 2.4.3");
    EXPECT_EQ(messages.text(106), G("没有找到记录"));
    // Without a PageControl section the tab captions stay Chinese.
    EXPECT_EQ(captions.tabs, Captions::defaults().tabs);
}

TEST_F(LanguageFile, SampleFileIsAppliedKeyByKey) {
    LanguageResult r = loadlang(kSample, messages, captions);
    ASSERT_TRUE(r.loaded);

    EXPECT_EQ(captions.tabs[0], "Catalog");
    EXPECT_EQ(captions.tabs[1], G("搜索"));
    EXPECT_EQ(captions.tabs[2], "Favourites");

    // Messages: "|" becomes a line feed; only whole characters count as "|".
    EXPECT_EQ(messages.text(33), "Line one\nLine two");
    EXPECT_EQ(messages.text(105), "Please enter a keyword");
    EXPECT_EQ(messages.text(107), "Searched ");
    EXPECT_EQ(messages.text(3), G("皘\n癩"));
    EXPECT_EQ(messages.text(1), "");                  // only from an ignored section
    EXPECT_EQ(messages.text(106), G("没有找到记录")); // duplicate section ignored

    // Toolbar: a slot with a built-in text is replaced, other buttons get the caption directly.
    EXPECT_EQ(captions.toolbar[2], "New");
    // Slot 6 has no built-in text, so the SpeedButton6 caption goes into the control list; slot 2
    // is replaced in the table, so no SpeedButton2 caption entry is made.
    EXPECT_EQ(captions.toolbar[6], "");
    ASSERT_NE(findControl(r, "SpeedButton6", ControlText::Property::Caption), nullptr);
    EXPECT_EQ(findControl(r, "SpeedButton6", ControlText::Property::Caption)->text, "Six");
    EXPECT_EQ(findControl(r, "SpeedButton2", ControlText::Property::Caption), nullptr);

    EXPECT_EQ(findControl(r, "SpeedButton1", ControlText::Property::Hint)->text,
              "Hide the catalog");
    EXPECT_NE(findControl(r, "SpeedButton105", ControlText::Property::Hint), nullptr);
    EXPECT_NE(findControl(r, "Button53", ControlText::Property::Caption), nullptr);
    EXPECT_NE(findControl(r, "ColorButton27", ControlText::Property::Caption), nullptr);
    EXPECT_EQ(findControl(r, "Label1", ControlText::Property::Caption)->text, "Name");
    // Names outside the ranges the loader accepts produce neither a caption nor a hint.
    for (const char* never : {"SpeedButton106", "SpeedButton98", "Button54", "Label99"}) {
        EXPECT_EQ(findControl(r, never, ControlText::Property::Caption), nullptr) << never;
        EXPECT_EQ(findControl(r, never, ControlText::Property::Hint), nullptr) << never;
    }
    // The sample's "never read" values sit in places the loader must skip.
    for (const ControlText& c : r.controls)
        EXPECT_NE(c.text, "never read") << c.objectName;

    // Menu captions are looked up by item name; C4 and N142 keep their defaults because the sample
    // does not replace them.
    EXPECT_EQ(captions.menuCaption("O1"), "Expand all");
    EXPECT_EQ(captions.menuCaption("C4"), G("关闭全部目录(&C)"));
    EXPECT_EQ(captions.menuCaption("Pri"), "Print");
    EXPECT_EQ(captions.menuCaption("N142"), G("在主窗口中播放视频"));
    EXPECT_EQ(captions.readingPasswordTitle, "Reading password");
    EXPECT_EQ(captions.entryPasswordTitle, G("目录密码"));
}

// Leading junk bytes with a NUL, a lone 0x81 byte, and an unclosed section header do not stop the
// keys after them.
TEST_F(LanguageFile, BrokenBytesDoNotStopTheRest) {
    using namespace std::string_literals;
    const std::string text = "\xFF\xFE\x00garbage\r\n[USERTS]\r\nmstsarr5=\x81\r\nmstsarr6=ok\r\n"
                             "[PageControl\r\nTabSheet1=lost\r\n"s;
    // The s suffix makes a std::string literal whose length includes the embedded NUL; a plain
    // char literal would end there.
    ASSERT_EQ(text[2], '\0');
    applyLanguageText(text, messages, captions);
    // The invalid byte is kept as it is rather than dropped.
    EXPECT_EQ(messages.text(5), "\x81");
    EXPECT_EQ(messages.text(6), "ok");
    // The header without its closing bracket opens no PageControl section, so TabSheet1 is not
    // applied.
    EXPECT_EQ(captions.tabs[0], G("目录"));
}
