/*
 * Captions for the entry property panel, as UTF-8 C strings grouped by page: title and buttons,
 * then icons, rights, music and files, page turning, other settings, information and document
 * attributes. The music filter is one string of caption|patterns pairs, split over three literals
 * that the compiler joins. Its eleven bars give twelve fields, so six pairs, and any new entry
 * needs both a caption and its patterns to keep them alternating.
 */
#pragma once

// Captions of the property panel (UTF-8).
namespace qk::ui::propertytexts {

inline constexpr const char* kTitle = "属性";
inline constexpr const char* kOk = "确定";
inline constexpr const char* kClose = "关闭";

// Most control captions start with the number of their field. The with-subentries boxes on the
// page-turning and other-settings pages carry only that number and no text.
inline constexpr const char* kIconPage = "目录图标";
inline constexpr const char* kDisplayIcon = "3.显示图标";
inline constexpr const char* kSelectedIcon = "4.选中时图标";
inline constexpr const char* kSameAsDisplay = "5.与显示图标一样";
inline constexpr const char* kIconsWithSub = "2.包括子目录图标";
inline constexpr const char* kIconAuto = "初始";
inline constexpr const char* kIconReset = "初始化";
inline constexpr const char* kSetDefault = "设为默认";

inline constexpr const char* kRightsPage = "目录权限";
inline constexpr const char* kReadLevel = "14.阅读级别数";
inline constexpr const char* kEditLevel = "16.编辑级别数";
inline constexpr const char* kCopyLevel = "18.复制级别数";
inline constexpr const char* kPrintLevel = "20.打印级别数";
inline constexpr const char* kPoints = "22.阅读需积分";
inline constexpr const char* kEntryLevel = "24.目录级别数";
// One caption without a field number, unlike the level captions above it.
inline constexpr const char* kLevelWithSub = "包括子目录进行相同设置";

// In a Qt caption a doubled ampersand shows one literal "&" instead of marking the next letter as
// a shortcut key.
inline constexpr const char* kMusicPage = "音乐&&文件";
inline constexpr const char* kHasMusic = "20.当前目录视频、音乐";
inline constexpr const char* kMusicOutside = "21.文件为外部链接";
inline constexpr const char* kPreviousMusic = "23.调用前面目录的音乐";
inline constexpr const char* kPreviousMusicWithSub = "24.包括子目录设置";
inline constexpr const char* kProgramLink = "25.链接外部文件";
inline constexpr const char* kEntryFilePath = "26.目录文件路径";
inline constexpr const char* kChoose = "选择";
inline constexpr const char* kChooseTitle = "选择文件";
// The music dialog's filters as caption|patterns pairs.
inline constexpr const char* kMusicFilter =
    "MIDI文件(*.mid)|*.MID|音频文件(*.mp3;*.wav;*.wma)|*.MP3;*.wav;*.wma|视频文件(*.avi;*.wmv)|"
    "*.AVI;*.wmv|电影文件(mpeg)(*.mpg;*.mpeg)|*.mpg;*.mpeg|Windows Media 文件(*.asf)|*.asf|"
    "Realplay文件(*.rm;*.rmvb)|*.rm;*.rmvb";

inline constexpr const char* kPageTurnPage = "翻页设置";
inline constexpr const char* kModeDefault = "41.默认方式";
inline constexpr const char* kModeHalf = "42.强制半页显示";
inline constexpr const char* kModeFull = "43.强制全页显示";
inline constexpr const char* kModeWithSub = "44.子目录进行相同的设置";
inline constexpr const char* kNameOnPicture = "46.翻页图片上显示目录名";
inline constexpr const char* kNameWithSub = "47.";
inline constexpr const char* kAutoPaging = "48.文本自动分页显示";
inline constexpr const char* kAutoPagingWithSub = "49.";

inline constexpr const char* kOtherPage = "其它设置";
inline constexpr const char* kExpandOnOpen = "30.打开电子书时，该目录自动展开";
// The caption continues on the next line, so the wrapped text stays one constant.
inline constexpr const char* kFilesLinked =
    "33.当前目录内部文件有进行链接(设置后本目录加密功能减弱)";
inline constexpr const char* kUseTemplate = "34.当前目录调用网页模板显示";
inline constexpr const char* kUseTemplateWithSub = "35.";
inline constexpr const char* kPictureAsPage = "38.网页方式显示图片(效果有效)";
inline constexpr const char* kPictureAsPageWithSub = "39.";
inline constexpr const char* kWebAddress = "50.直接链接网址";

inline constexpr const char* kInfoPage = "目录信息";
inline constexpr const char* kEntryId = "目录ID";
inline constexpr const char* kCreated = "创建时间";
inline constexpr const char* kModified = "修改时间";
inline constexpr const char* kDataSize = "数据大小";

inline constexpr const char* kDocumentPage = "文档属性";
inline constexpr const char* kIssuingUnit = "发文单位";
inline constexpr const char* kDocumentNumber = "发布文号";
inline constexpr const char* kPublishDate = "发布日期";
inline constexpr const char* kEffectiveDate = "生效日期";
inline constexpr const char* kFileStatus = "文件状态";

} // namespace qk::ui::propertytexts
