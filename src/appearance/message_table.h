#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// The main window's numbered messages, slots 1..170, GBK. The language file may replace them.
namespace qk::appearance {

// Codes the deferred message and the content store use.
enum MessageCode : int {
    kMsgSaveFailedFileDeleted = 25, // "保存数据出错，可能是数据文件被删除！"
    kMsgSaveFailed = 28,            // "保存数据出错！"
    kMsgPackFailed = 32,            // "保存数据出错32！"
    kMsgEmptyQuery = 105,           // "查找的关键词不能为空!"
};

// Where the maker's download address of message 33 is kept: "inifile.ini" [support] download.
inline constexpr const char* kDownloadAddressKey = "download";
inline constexpr const char* kDefaultDownloadAddress = "https://example.org/qkbook/";
// The download address from the program settings file (GBK), the default when unset.
std::string downloadAddress(const std::filesystem::path& programSettingsFile);

class MessageTable {
public:
    static constexpr int kSlots = 170;

    MessageTable() = default; // all slots empty
    // The built-in texts; `downloadAddressGbk` goes into message 33.
    static MessageTable defaults(std::string_view downloadAddressGbk = kDefaultDownloadAddress);

    // Text of slot n (GBK); empty for an empty or out-of-range slot.
    const std::string& text(int n) const;
    // Sets slot n; out-of-range numbers are ignored.
    void set(int n, std::string textGbk);

    // The caption of message boxes: "提示 2.4.3", "QKDX 2.4.3" in foreign-language mode (GBK).
    const std::string& caption() const { return caption_; }
    void setCaption(std::string captionGbk) { caption_ = std::move(captionGbk); }

private:
    std::array<std::string, kSlots + 1> slots_{};
    std::string caption_;
};

} // namespace qk::appearance
