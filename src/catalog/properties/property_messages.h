#pragma once

// Texts of the property panel (UTF-8).
namespace qk::catalog::msg {

inline constexpr const char* kOutsideFileNeedsEmptyEntry =
    "数据文件不为空,不能设置外部文件，新建一空目录后再设置!";
inline constexpr const char* kWebAddressNeedsEmptyEntry =
    "数据文件为空才能设置链接，新建一网页格式空目录后再设置!";
// The file status choices of "文件状态".
inline constexpr const char* kStatusValid = "有效";
inline constexpr const char* kStatusInvalid = "失效";
// The single-line file that carries an outside music or video address.
inline constexpr const char* kOutMusicFile = "outmusic";

} // namespace qk::catalog::msg
