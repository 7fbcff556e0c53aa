#pragma once

// Captions of the main window's menus and tool bars for the text tools, the import and the
// context menus, as the program shows them.
namespace qk::ui::menutexts {

inline constexpr const char* kFormatMenu = "格式(&O)";
inline constexpr const char* kTextToolBar = "文本工具栏";
inline constexpr const char* kConvert = "转换";

// "批量导入文件(&P)" `N59` and the catalog tool button `SpeedButton44`.
inline constexpr const char* kImportMenu = "批量导入文件(&P)";
inline constexpr const char* kImportButton = "导入";
inline constexpr const char* kImportHint = "批量导入";

// The content area's context menu `PopupMenu2`.
inline constexpr const char* kCut = "剪切(&T)";
inline constexpr const char* kCopy = "复制(&C)";
inline constexpr const char* kPaste = "粘贴(&P)";
inline constexpr const char* kSelectAll = "全选(&A)";
inline constexpr const char* kWordWrap = "自动换行";

// The catalog's context menu `PopupMenu1`, as readers have it.
inline constexpr const char* kExpandAll = "展开全部目录(&O)";
inline constexpr const char* kCollapseAll = "关闭全部目录(&C)";

} // namespace qk::ui::menutexts
