/*
 * Tests the built-in GBK message texts by slot, the download address placed into message 33 and
 * read from an ini file, the slot limits of set, and the default captions with the control
 * assignments built from them.
 */
#include <gtest/gtest.h>

#include "appearance/captions.h"
#include "appearance/message_table.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;
using namespace qk::appearance;

TEST(MessageTable, BuiltInTextsAreGbkInTheirSlots) {
    MessageTable t = MessageTable::defaults();
    const struct {
        int slot;
        const char* utf8;
    } cases[] = {
        {3, "输入密码错误!!!"},
        {4, "现在可以"},
        {25, "保存数据出错，可能是数据文件被删除！"},
        {28, "保存数据出错！"},
        {32, "保存数据出错32！"},
        {103, "修改文书"},
        {105, "查找的关键词不能为空!"},
        {107, "已搜索 "},
        {119, "两次输入的密码不一致!"},
        {140, "视频、音乐开(&B)"},
        {144, "自动翻页(&T)"},
    };
    // Each listed slot holds the GBK encoding of its UTF-8 text.
    for (const auto& c : cases)
        EXPECT_EQ(t.text(c.slot), gbk::fromUtf8(c.utf8)) << c.slot;
    // kMsgSaveFailedFileDeleted names slot 25.
    EXPECT_EQ(t.text(kMsgSaveFailedFileDeleted), t.text(25));
    EXPECT_EQ(t.caption(), gbk::fromUtf8("提示 2.4.3"));

    // Out of slots 1 to kSlots, 45 have text; 0, 1, 2, 142, 170, 171 and -1 read as empty.
    int filled = 0;
    for (int n = 1; n <= MessageTable::kSlots; ++n)
        filled += t.text(n).empty() ? 0 : 1;
    EXPECT_EQ(filled, 45);
    for (int n : {0, 1, 2, 142, 170, 171, -1})
        EXPECT_EQ(t.text(n), "") << n;
}

// The address given to defaults is spliced into the middle of message 33.
TEST(MessageTable, Message33CarriesTheDownloadAddress) {
    EXPECT_EQ(gbk::toUtf8(MessageTable::defaults("http://dl.example/").text(33)),
              "青柏软件目录下没有目录树文件，请到http://dl.example/下载相应文件");
}

TEST(MessageTable, DownloadAddressIsASetting) {
    qktest::TempDir dir;
    auto ini = dir.path() / "inifile.ini";
    // When the support/download key is absent, the default address is returned.
    EXPECT_EQ(downloadAddress(ini), kDefaultDownloadAddress);
    writeinifile(ini, "support", "download", "http://127.0.0.1:8000/");
    EXPECT_EQ(downloadAddress(ini), "http://127.0.0.1:8000/");
}

TEST(MessageTable, SetIgnoresSlotsOutsideTheTable) {
    MessageTable t;
    // Slots 0 and 171 are ignored while 170 is stored, so 170 is the highest slot.
    t.set(0, "x");
    t.set(171, "x");
    t.set(170, "last");
    EXPECT_EQ(t.text(170), "last");
    EXPECT_EQ(t.text(0), "");
}

TEST(Captions, BuiltInCaptionsAndTheirAssignments) {
    Captions c = Captions::defaults();
    EXPECT_EQ(c.tabs[3], gbk::fromUtf8("索引"));
    EXPECT_EQ(c.toolbar[79], gbk::fromUtf8("评论"));
    EXPECT_EQ(c.toolbar[18], "COM");
    EXPECT_EQ(c.toolbar[6], "");
    EXPECT_EQ(c.catalogMenu.size(), 8u);
    EXPECT_EQ(c.contentMenu.size(), 13u);
    EXPECT_EQ(c.menuCaption("N24"), gbk::fromUtf8("剪切(&T)"));
    EXPECT_EQ(c.bookPasswordTitle, gbk::fromUtf8("打开图书密码"));

    // One assignment per tab, per named toolbar button and per menu item: 4 + 26 + 8 + 13 = 51,
    // starting with TabSheet1.
    auto a = c.assignments();
    EXPECT_EQ(a.size(), 4u + 26u + 8u + 13u);
    EXPECT_EQ(a.front().objectName, "TabSheet1");
    bool hasButton79 = false;
    for (const auto& x : a)
        hasButton79 |= x.objectName == "SpeedButton79";
    EXPECT_TRUE(hasButton79);
}
