#pragma once

// Captions and messages of the text link editor (`Panel3`) and the link commands.
namespace qk::ui::linktexts {

inline constexpr const char* kEditorButton = "超链接设置";
inline constexpr const char* kCatalogLink = "文书内目录超链接";
inline constexpr const char* kWebLink = "因特网超链接";
inline constexpr const char* kFileLink = "外部文件超链接";
inline constexpr const char* kEmbedMedia = "外部音乐或视频嵌入主窗体显示";
inline constexpr const char* kNoUnderline = "超链接不要下划线";
inline constexpr const char* kBrowse = "浏览";
inline constexpr const char* kOk = "确定";
inline constexpr const char* kChooseFileCaption = "选择外部链接文件";
// The file dialog's filter, pairs of description and patterns.
inline constexpr const char* kFileFilter = "所有文件(*.*)|*.*|可执行文件(*.exe)|*.EXE"
                                           "|MIDI文件(*.mid)|*.MID"
                                           "|音频文件(*.mp3;wav;*wma)|*.MP3;wav;*wma"
                                           "|视频文件(*.avi;*.wmv)|*.AVI;*.wmv"
                                           "|电影文件(mpeg)(*.mpg;*.mpeg)|*.mpg;*mpeg"
                                           "|Windows Media 文件(*.asf)|*.asf";

// "插入超链接(&I)" in the text view's context menu.
inline constexpr const char* kInsertLinkMenu = "插入超链接(&I)";
inline constexpr const char* kInsertPrevious = "前一页超链接(&F)";
inline constexpr const char* kInsertNext = "后一页超链接(&B)";
inline constexpr const char* kInsertTop = "返回顶部(&T)";
inline constexpr const char* kInsertHome = "首页超链接(&A)";

// The page link editor (`Panel37`) and the page commands.
inline constexpr const char* kPageLinkButton = "目录链接"; // ColorButton5
inline constexpr const char* kPageLinkEntry = "目录";
inline constexpr const char* kPageLinkKeyword = "关键词";
inline constexpr const char* kPageLinkText = "链接文字";
inline constexpr const char* kInsert = "插入";
inline constexpr const char* kChooseEntry = "请选择目录!";
// `ComboBox1`, in this order.
inline constexpr const char* kSpecialLinks[] = {"插入首页",   "插入上一页", "插入下一页",
                                                "插入前一级", "插入后一级", "插入返回顶部",
                                                "插入E书评论"};
inline constexpr const char* kSiblingLinks = "生成同级目录链接";               // N166
inline constexpr const char* kParentLinks = "生成目录链接到父目录";            // N187
inline constexpr const char* kEmptyParentLinks = "生成所有空目录的子目录链接"; // N186
inline constexpr const char* kPageToPicture = "当前网页转换成图片";            // N195
inline constexpr const char* kGifNamesToJpg = "当前目录网页gif后缀整理成jpg";  // N36
inline constexpr const char* kBack = "后退(&B)";                               // B1
inline constexpr const char* kForward = "前进(&F)";                            // QJ

} // namespace qk::ui::linktexts
