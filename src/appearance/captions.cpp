/*
 * Builds the built-in GBK caption set once from UTF-8 literal tables, hands out copies of it, and
 * looks up and flattens captions for the UI. builtIn() converts every table on its first call;
 * defaults() returns a copy, so a caller that edits its Captions (as applyLanguageText does) never
 * changes the shared set. menuCaption and assignments both walk the catalog menu before the
 * content menu. assignments emits the tabs first, then the toolbar slots in ascending order, then
 * the menu items.
 */
#include "appearance/captions.h"

#include "shell/gbk.h"

namespace qk::appearance {
namespace {

struct Named {
    const char* name;
    const char* utf8;
};

constexpr const char* kTabs[] = {"目录", "搜索", "收藏", "索引"};

// Each pair is a toolbar slot and its text. The slot number is used directly as the index into
// Captions::toolbar, so slot 18 fills toolbar[18] and later becomes SpeedButton18. Slots not
// listed here stay empty.
constexpr std::pair<int, const char*> kToolbar[] = {
    {1, "隐藏"},  {2, "新建"},  {3, "保存"},  {4, "上传"},  {5, "另存"},  {7, "后退"},
    {8, "前进"},  {16, "查找"}, {17, "帮助"}, {18, "COM"},  {20, "书库"}, {21, "笔记"},
    {30, "显示"}, {46, "上页"}, {47, "下页"}, {49, "选项"}, {51, "目录"}, {52, "搜索"},
    {53, "收藏"}, {54, "索引"}, {60, "首页"}, {65, "打印"}, {66, "音乐"}, {67, "音乐"},
    {78, "关于"}, {79, "评论"},
};

constexpr Named kCatalogMenu[] = {
    {"O1", "展开全部目录(&O)"}, {"C4", "关闭全部目录(&C)"},          {"N86", "视频、音乐(&M)"},
    {"Z3", "摘要(&Z)"},         {"CHMEXE2", "导出当前目录文档内容"}, {"N109", "附件另存为"},
    {"N120", "添加到收藏(&A)"}, {"N142", "在主窗口中播放视频"},
};

constexpr Named kContentMenu[] = {
    {"B1", "后退(&B)"},        {"Qj", "前进(&F)"},
    {"Pri", "打印(&P)"},       {"N29", "查找(&F)"},
    {"R2", "替换(&R)"},        {"N25", "复制(&C)"},
    {"N26", "粘贴(&P)"},       {"N27", "全选(&A)"},
    {"A2", "添加到书签(&A)"},  {"N51", "在新窗口中打开网页(&N)"},
    {"N43", "关闭超链接(&Q)"}, {"N65", "自动换行"},
    {"N24", "剪切(&T)"},
};

const Captions& builtIn() {
    // The lambda runs once, on the first call; all later calls return the same converted object.
    static const Captions c = [] {
        Captions c;
        for (std::size_t i = 0; i < 4; ++i)
            c.tabs[i] = gbk::fromUtf8(kTabs[i]);
        for (const auto& [slot, text] : kToolbar)
            c.toolbar[static_cast<std::size_t>(slot)] = gbk::fromUtf8(text);
        for (const Named& n : kCatalogMenu)
            c.catalogMenu.emplace_back(n.name, gbk::fromUtf8(n.utf8));
        for (const Named& n : kContentMenu)
            c.contentMenu.emplace_back(n.name, gbk::fromUtf8(n.utf8));
        c.readingPasswordTitle = gbk::fromUtf8("阅读密码");
        c.entryPasswordTitle = gbk::fromUtf8("目录密码");
        c.bookPasswordTitle = gbk::fromUtf8("打开图书密码");
        return c;
    }();
    return c;
}

} // namespace

Captions Captions::defaults() {
    return builtIn();
}

std::string Captions::menuCaption(const std::string& objectName) const {
    // When a name is in both menus, the catalog menu's caption wins. A name in neither menu gives
    // an empty string, which cannot be told apart from an empty caption.
    for (const auto* menu : {&catalogMenu, &contentMenu})
        for (const auto& [name, caption] : *menu)
            if (name == objectName) return caption;
    return {};
}

std::vector<ControlText> Captions::assignments() const {
    std::vector<ControlText> out;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        out.push_back(
            {"TabSheet" + std::to_string(i + 1), ControlText::Property::Caption, tabs[i]});
    // Slots start at 1, and index 0 of the array is never read. Empty slots are skipped, so no
    // assignment is made for a button without slot text. The password titles never appear in the
    // output.
    for (int n = 1; n <= kToolbarSlots; ++n)
        if (!toolbar[static_cast<std::size_t>(n)].empty())
            out.push_back({"SpeedButton" + std::to_string(n), ControlText::Property::Caption,
                           toolbar[static_cast<std::size_t>(n)]});
    for (const auto* menu : {&catalogMenu, &contentMenu})
        for (const auto& [name, caption] : *menu)
            out.push_back({name, ControlText::Property::Caption, caption});
    return out;
}

} // namespace qk::appearance
