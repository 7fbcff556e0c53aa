/*
 * UTF-8 captions, hints and messages for the page-editing bar and for calls to outside editors.
 * The wording matches the system's own. The texts are grouped as button captions and hints, the
 * six formatting commands, and messages for entries that cannot be edited or outside programs that
 * fail to open or return their result.
 */
#pragma once

// Texts of page editing and the outside editors (UTF-8; the system's own wording).
namespace qk::ui::editing_texts {

inline constexpr const char* kEditPage = "编辑网页";
inline constexpr const char* kBrowsePage = "浏览网页";
inline constexpr const char* kSource = "网页源码";
inline constexpr const char* kFont = "字体";
inline constexpr const char* kNew = "新建";
inline constexpr const char* kConvert = "转换";
inline constexpr const char* kOutsideEditor = "调用外部编辑器";
inline constexpr const char* kTxt = "TXT";
inline constexpr const char* kTxtHint = "切换到文本格式";
inline constexpr const char* kHtm = "HTM";
inline constexpr const char* kHtmHint = "切换到网页格式";
inline constexpr const char* kCom = "COM";
inline constexpr const char* kSwitchHint = "文本编辑框和网页格式编辑框切换";
inline constexpr const char* kNoUnderline = "去链接下划线";
inline constexpr const char* kKeepLinks = "不对网页进行图片等链接处理";
inline constexpr const char* kKeepLinksHint = "勾上该选项后，会加快网页处理速度";
// Six formatting captions in one array: bold, italic and underline, then left, centre and right
// alignment. Any code that indexes it depends on this order.
inline constexpr const char* kCommandCaptions[] = {"粗体",   "斜体", "下划线",
                                                   "左对齐", "居中", "右对齐"};

// The refusals that follow each name one kind of entry that cannot be edited here, or the kinds
// that can.
inline constexpr const char* kPictureNotPage = "先到目录属性中设置图片以网页形式显示!";
inline constexpr const char* kWebLinkEntry = "该目录是网页链接不能再进行编辑!";
inline constexpr const char* kOnlyPages = "打开的是网页文档才可编辑!";
inline constexpr const char* kOnlyPagesSource = "打开的是网页文档才可编辑源码!";
inline constexpr const char* kPackedSite = "该目录是网站打包，不能进行编辑!";
inline constexpr const char* kOnlyDocuments = "打开的是网页或word、excel、ppt文档才可操作!";
// Shown when an outside editor from an earlier call has not yet been closed.
inline constexpr const char* kEditorStillOpen = "前次调用的外部编辑器还没关闭，请先关闭后再调用!";
// These failures each name the outside program that could not be opened.
inline constexpr const char* kNoWord = "打开失败，可能是本机没有装word软件!";
inline constexpr const char* kNoExcel = "打开失败，可能是本机没有装excel软件!";
inline constexpr const char* kNoPowerPoint = "打开失败，可能是本机没有装ppt软件!";
inline constexpr const char* kNoHtmlEditor = "调用外部程序失败，可能是本机没有装FrontPage!";
inline constexpr const char* kTakeBackFailed = "调用外部修改失败";

} // namespace qk::ui::editing_texts
