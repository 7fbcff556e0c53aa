#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// An entry's background music or video: the media types and their extensions, the entry that
// supplies the media (byte 89: the nearest preceding entry with media), the media switch
// (`musicClick`) and its captions.
namespace qk::view {

namespace mediatext {
inline constexpr const char* kOn = "视频、音乐开(&B)";
inline constexpr const char* kOff = "视频、音乐关(&B)";
inline constexpr const char* kNone = "该目录没有视频或音乐文件!";
inline constexpr const char* kChoose = "选择背景音乐(&S)";
inline constexpr const char* kNoLoopSetting = "6.音乐不进行循环播放";
} // namespace mediatext

inline constexpr int kMediaLink = 15;

// The media type of an extension ("" for a link's first line): 1 ".mid", 2 ".mp3", 3 ".avi",
// 4 ".wmv", 5 ".mpg", 6 ".asf", 11 ".wav", 12 ".wma", 21 ".rm", 22 ".rmvb"; 0 unknown.
int mediaTypeOf(const std::filesystem::path& file);
// The extension of a media type with its dot; "" for 15 and unknown types.
std::string mediaExtension(int type);
// "bgmtmp" + running number + extension in the book's temporary folder.
std::filesystem::path mediaScratchFile(const std::filesystem::path& bookTemp, int number, int type);

// The entry whose media plays for `index`: with `playPrevious` (byte 89) the nearest entry
// before it in catalog order for which `hasMedia` is true, else the entry itself when it has
// media. nullopt when none has.
std::optional<std::size_t> mediaSource(std::size_t index, bool playPrevious,
                                       const std::function<bool(std::size_t)>& hasMedia);

// What a media reference names: a link file (type 15, "outmusic") names the media on its
// first line; an address ("http://", "www.") is taken as it is.
struct MediaTarget {
    std::string location; // UTF-8 path or address
    bool address = false;
};
std::optional<MediaTarget> resolveMedia(const std::string& storedGbk);

// The media switch (`music`, `M2`, `N86`, `SpeedButton66`/`67`).
struct MediaSwitch {
    bool on = false;
    std::string caption() const { return on ? mediatext::kOff : mediatext::kOn; }
};

// Whether the player repeats: unless the book setting "6.音乐不进行循环播放" is ticked.
inline bool mediaLoops(bool noLoopSetting) {
    return !noLoopSetting;
}

} // namespace qk::view
