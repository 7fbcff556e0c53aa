/*
 * UTF-8 captions for the catalog menu, its panels and their buttons; callers turn them into
 * QStrings with QString::fromUtf8, as the panels do.
 */
#pragma once

// Captions of the catalog pane's commands and panels (UTF-8).
namespace qk::ui::catalogtexts {

// kMenu is the menu title. A caption with "(&X)" carries a Qt mnemonic, where the letter after &
// becomes the keyboard accelerator.
inline constexpr const char* kMenu = "目录";
inline constexpr const char* kAddAfter = "添加新目录(&N)";
inline constexpr const char* kAddChild = "添加子目录(&Z)";
inline constexpr const char* kInsertBefore = "插入目录(前)(&I)";
inline constexpr const char* kRename = "重命名目录(&F)";
inline constexpr const char* kDelete = "删除目录(&D)";
inline constexpr const char* kMove = "移动目录(&M)";
inline constexpr const char* kUp = "上移目录";
inline constexpr const char* kDown = "下移目录";
inline constexpr const char* kLeft = "左移目录";
inline constexpr const char* kRight = "右移目录";
inline constexpr const char* kTop = "移到顶部";
inline constexpr const char* kBottom = "移到底部";
inline constexpr const char* kCounts = "目录数统计";
inline constexpr const char* kRecycleBin = "回收站";
inline constexpr const char* kSort = "目录排序";
inline constexpr const char* kAscending = "升序";
inline constexpr const char* kDescending = "降序";
inline constexpr const char* kNumbering = "目录编号";
inline constexpr const char* kSetCategory = "设置当前目录为分类目录";
inline constexpr const char* kClearCategory = "取消当前目录为分类目录";
inline constexpr const char* kFileUnderCategory = "当前目录加入到分类目录";
inline constexpr const char* kProperties = "属性(&S)";

// Button captions for the panels; kOk is shared by the numbering panel and the category picker.
inline constexpr const char* kRestore = "还原";
inline constexpr const char* kRestoreAll = "全部还原";
inline constexpr const char* kEmpty = "清空";
inline constexpr const char* kPurge = "删除";
inline constexpr const char* kClose = "关闭";
inline constexpr const char* kOk = "确定";

// Row labels of the numbering form, in the order prefix, start number and digit count.
inline constexpr const char* kPrefixLabel = "目录名";
inline constexpr const char* kStartLabel = "起始序号";
inline constexpr const char* kDigitsLabel = "编号位数";

inline constexpr const char* kPickerTitle = "选择添加的分类目录";
// kRecentBox is the checkbox caption and kRecentDays the label after the days field, so the two
// read around the number in between.
inline constexpr const char* kRecentBox = "添加修改时间为";
inline constexpr const char* kRecentDays = "天前的目录到分类";

inline constexpr const char* kOpenBook = "打开电子书目录";

} // namespace qk::ui::catalogtexts
