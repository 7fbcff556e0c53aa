/*
 * Constant UTF-8 captions, questions and progress labels for the office menus, which OfficeArea
 * passes through QString::fromUtf8. The ampersand in each new-document caption marks its keyboard
 * accelerator.
 */
#pragma once

// Captions and questions of the Office menus (UTF-8).
namespace qk::ui::office_texts {

inline constexpr const char* kWord = "Word 文档(&W)";
inline constexpr const char* kExcel = "Excel 文档(&E)";
inline constexpr const char* kWordToText = "当前word->文本格式";
inline constexpr const char* kWordToPage = "当前word->网页格式";
inline constexpr const char* kAllWordToPages = "所有word格式->网页格式";
inline constexpr const char* kPageToText = "当前网页->文本格式";
inline constexpr const char* kAllPagesToText = "全部网页->文本格式";
inline constexpr const char* kAskAllWord = "是否确定要全部word格式转换成网页格式吗？";
inline constexpr const char* kConverting = "正在转换文档，请稍候...";
inline constexpr const char* kMaking = "正在生成空白文档，请稍候...";

} // namespace qk::ui::office_texts
