/*
 * UTF-8 captions for the drop window's context menu, plus two message texts. Callers convert each
 * one with QString::fromUtf8, so a changed caption shows up as soon as it is rebuilt.
 */
#pragma once

// Captions and questions of the drop window (UTF-8).
namespace qk::ui::drop_texts {

inline constexpr const char* kPaste = "新建目录粘贴(&N)";
inline constexpr const char* kInsertPaste = "对象插入粘贴(&I)";
inline constexpr const char* kMonitorOn = "启用剪贴板监视(&p)";
inline constexpr const char* kMonitorOff = "关闭剪贴板监视(&p)";
inline constexpr const char* kImport = "批量导入文档(&D)";
inline constexpr const char* kFileDrops = "启用文件拖放";
inline constexpr const char* kTextDrops = "启用文本拖放";
inline constexpr const char* kPickerOn = "打开获取RGB值(&R)";
inline constexpr const char* kPickerOff = "关闭获取RGB值";
inline constexpr const char* kShowMain = "显示主窗口(&S)";
inline constexpr const char* kClose = "关闭悬浮窗(&C)";
inline constexpr const char* kHelp = "帮助(&H)";
// Asked by DropWindow::takeDrop when local files reach the window in text mode; answering yes only
// switches the mode.
inline constexpr const char* kSwitchToFiles =
    "如果是拖放文件请切换到启用拖放文件设置!\n是否切换到启用拖放文件设置!?";
// Shown by KeyGuard for a SwallowNoRight key action.
inline constexpr const char* kNoRight = "没有该项权限!";

} // namespace qk::ui::drop_texts
