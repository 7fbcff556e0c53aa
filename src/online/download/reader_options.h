#pragma once

#include <cstddef>
#include <string_view>

#include "shell/folders.h"

// The book settings that change a reader's road, and where the book's start settings record
// ("bookstart1") keeps them.
namespace qk::online {

struct ReaderOptions {
    FolderSet folders;               // in reader form ("o" scratch folders)
    bool askBeforeCharging = true;   // "28.需要积分的目录进行提示"
    bool offlineAllowed = false;     // "45.可进行离线阅读"
    bool realtimeUpdate = false;     // "47、目录数据实时更新"
    bool hideUnreadable = false;     // "29.隐藏没有阅读权限的目录"
    bool loginWithoutWindow = false; // "26.不显示登录框直接登录"
    // Take the flags above from the book's start settings as soon as they are downloaded
    // (the desktop reader); off: the caller's values stand (qkb fetch, tests).
    bool fromBookSettings = false;
};

// Byte offsets of the flags in the start settings record.
namespace startflag {
inline constexpr std::size_t kDirectLogin = 627; // 11 when set
inline constexpr std::size_t kAskPoints = 631;
inline constexpr std::size_t kOffline = 633;
inline constexpr std::size_t kHideUnreadable = 634;
inline constexpr std::size_t kRealtime = 636;
inline constexpr unsigned char kDirectLoginOn = 11;
} // namespace startflag

// Sets the five flags from a start settings record's bytes. A record too short to hold them
// leaves the options as they are.
void readerFlagsFromStart(std::string_view record, ReaderOptions& options);

} // namespace qk::online
