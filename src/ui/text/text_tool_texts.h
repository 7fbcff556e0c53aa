/*
 * Holds the captions and messages of the text tools as shared constants. They cover the command
 * names of the tool bar and format menu, the question asked before converting all text entries,
 * and the labels of the paragraph dialog.
 */
#pragma once

// Captions and messages of the text view's editing tools, as the program shows them.
namespace qk::ui::texttools {

inline constexpr const char* kBold = "粗体";
inline constexpr const char* kItalic = "斜体";
inline constexpr const char* kUnderline = "下划线";
inline constexpr const char* kAlignLeft = "左对齐";
inline constexpr const char* kAlignCenter = "居中";
inline constexpr const char* kAlignRight = "右对齐";
inline constexpr const char* kFont = "字体";
inline constexpr const char* kParagraph = "段落";
inline constexpr const char* kFormatPainter = "格式刷";
inline constexpr const char* kZoomIn = "放大字体";
inline constexpr const char* kZoomOut = "缩小字体";
inline constexpr const char* kCurrentToPage = "当前文本文档->网页格式";
inline constexpr const char* kAllToPage = "所有文本文档->网页格式";
inline constexpr const char* kTidy = "整理文本格式";
// Shown with Yes and No before all text entries are converted to pages.
inline constexpr const char* kAllToPageQuestion = "是否确定要全部文本格式转换成网页格式吗？";

// The paragraph dialog `TForm3`.
inline constexpr const char* kParagraphCaption = "间距设置";
inline constexpr const char* kFirstLine = "首行缩进";
inline constexpr const char* kLeft = "左缩进";
inline constexpr const char* kRight = "右缩进";
inline constexpr const char* kBefore = "段前";
inline constexpr const char* kAfter = "段后";
// Tells the user that an indent of 10 is about one Chinese character wide.
inline constexpr const char* kIndentNote = "说明：缩进量为10大约缩进一个汉字";
inline constexpr const char* kLineSpacing = "行距";
// The dialog's four line spacing choices, followed by the label of the custom value's field.
inline constexpr const char* kSpacingMinimum = "最小值";
inline constexpr const char* kSpacingSingle = "单倍行距";
inline constexpr const char* kSpacingDouble = "2倍行距";
inline constexpr const char* kSpacingCustom = "自定义行距";
inline constexpr const char* kSpacingValue = "设置值：";
inline constexpr const char* kOk = "确定";
inline constexpr const char* kSetDefault = "设成默认值";

} // namespace qk::ui::texttools
