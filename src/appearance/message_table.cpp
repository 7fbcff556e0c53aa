/*
 * Holds the numbered GBK messages and the message-box caption, and builds the default table from
 * UTF-8 literals. builtInTable converts the literals once. defaults copies that table and fills
 * slot 33 from the download address, which downloadAddress reads from the program settings file.
 * text and set both check the slot number against 1..kSlots.
 */
#include "appearance/message_table.h"

#include <utility>

#include "shell/error_log.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace qk::appearance {
namespace {

struct BuiltIn {
    int slot;
    const char* utf8;
};

// The built-in texts (UTF-8 here, GBK at run time). Slot 33 is made with the download address.
constexpr BuiltIn kBuiltIn[] = {
    {3, "输入密码错误!!!"},
    {4, "现在可以"},
    {5, "现在可阅读了!"},
    {10, "保存后生效！"},
    {11, "先打开4.5.6以前版制作的文书再进行转换！"},
    {12, "升级成功！"},
    {14, "密码修改成功!"},
    {15, "输入打开文档密码错误!"},
    {17, "文件格式错误！"},
    {18, "输入的密码与主文件密码不一致！"},
    {19, "选择的主文件的升级密码不能为空！"},
    {20, "升级文件最多不能超过20个！"},
    {21, "先选择升级的主文件！"},
    {22, "数据文件已被删除！"},
    {23, "主文件要是浏览打开模式！"},
    {24, "密码已存储，在需要的时候调用！"},
    {25, "保存数据出错，可能是数据文件被删除！"},
    {28, "保存数据出错！"},
    {29, "异常101！"},
    {31, "没有该目录内容的打印权限！"},
    {32, "保存数据出错32！"},
    {46, "请下载最新版使用！"},
    {48, "积分不够，不能阅读该目录，请与作者联系！"},
    {49, "没有该目录的阅读权限，请与制作者联系!"},
    {101, "密码错误"},
    {102, "要重新保存或重新生成可执行文件后生效!"},
    {103, "修改文书"},
    {104, "输入密码错误!!!"},
    {105, "查找的关键词不能为空!"},
    {106, "没有找到记录"},
    {107, "已搜索 "},
    {110, "文件格式错误！！"},
    {111, "查找结束!"},
    {113, "可执行文件出现错误，不能打开!"},
    {114, "该目录没有视频或音乐文件!"},
    {115, "请选中某行再添加页内书签!"},
    {116, "页内书签"},
    {117, "页内书签添加成功"},
    {118, "打开"},
    {119, "两次输入的密码不一致!"},
    {140, "视频、音乐开(&B)"},
    {141, "视频、音乐关(&B)"},
    {143, "停止翻页(&F)"},
    {144, "自动翻页(&T)"},
};

const MessageTable& builtInTable() {
    // Built on the first call and then shared. defaults() copies it each time, so changes to a
    // returned table never reach the shared one.
    static const MessageTable table = [] {
        MessageTable t;
        for (const BuiltIn& b : kBuiltIn)
            t.set(b.slot, gbk::fromUtf8(b.utf8));
        t.setCaption(noticeCaptionGbk());
        return t;
    }();
    return table;
}

} // namespace

std::string downloadAddress(const std::filesystem::path& programSettingsFile) {
    std::string v = gbk::trim(readinifile(programSettingsFile, kSupportSection, kDownloadAddressKey,
                                          kDefaultDownloadAddress));
    // A key holding only blanks trims to empty and also gives the default.
    return v.empty() ? std::string(kDefaultDownloadAddress) : v;
}

MessageTable MessageTable::defaults(std::string_view downloadAddressGbk) {
    MessageTable t = builtInTable();
    // These are static, so the two GBK conversions happen only once. Slot 33 becomes head +
    // address + tail, with the address inserted as given, without conversion.
    static const std::string head = gbk::fromUtf8("青柏软件目录下没有目录树文件，请到");
    static const std::string tail = gbk::fromUtf8("下载相应文件");
    t.set(33, head + std::string(downloadAddressGbk) + tail);
    return t;
}

const std::string& MessageTable::text(int n) const {
    static const std::string empty;
    // Slot 0 exists in the array but cannot be read here. Numbers 0 and above kSlots return a
    // shared static empty string, so the returned reference stays valid.
    return (n >= 1 && n <= kSlots) ? slots_[static_cast<std::size_t>(n)] : empty;
}

void MessageTable::set(int n, std::string textGbk) {
    // Numbers outside 1..kSlots drop the text without any error.
    if (n >= 1 && n <= kSlots) slots_[static_cast<std::size_t>(n)] = std::move(textGbk);
}

} // namespace qk::appearance
