#pragma once

#include <cstdint>
#include <string>

// The property panel's fields, page by page, as plain data: the UI binds its controls to them
// (texts are GBK, as the record keeps them). The comments give each control's caption.
namespace qk::catalog {

// Which icon field the icon buttons fill.
enum class IconField { display, selected }; // "3.显示图标" / "4.选中时图标"

struct IconPage {
    std::string displayIcon = "0";  // "3.显示图标", 0..20
    std::string selectedIcon = "0"; // "4.选中时图标", 0..20
    IconField activeField = IconField::display;
    bool selectedSameAsDisplay = false; // "5.与显示图标一样"
    bool withSubEntries = false;        // "2.包括子目录图标"
};

// A level field with its "包括子目录进行相同设置" box.
struct LevelField {
    std::string value = "0"; // 0..255; not a number counts as 0
    bool withSubEntries = false;
};

struct RightsPage {        // "目录权限"
    LevelField readLevel;  // "14.阅读级别数"      byte 143
    LevelField editLevel;  // "16.编辑级别数"      byte 144
    LevelField copyLevel;  // "18.复制级别数"      byte 165
    LevelField printLevel; // "20.打印级别数"      byte 166
    LevelField points;     // "22.阅读需积分"      byte 342
    LevelField entryLevel; // "24.目录级别数"      byte 343
};

struct MusicPage {                    // "音乐&&文件"
    bool hasMusic = false;            // "20.当前目录视频、音乐"
    std::string musicFile;            // its file name or address
    bool musicIsOutsideLink = false;  // "21.文件为外部链接"
    bool playPreviousMusic = false;   // "23.调用前面目录的音乐"   byte 89
    bool playPreviousWithSub = false; // "24.包括子目录设置"
    std::string programLink;          // "25.链接外部文件"
    std::string entryFilePath;        // "26.目录文件路径"
};

struct PageTurnPage {      // "翻页设置"
    std::uint8_t mode = 0; // "41.默认方式" 0 / "42.强制半页显示" 1 / "43.强制全页显示" 2
    bool modeWithSub = false;       // "44.子目录进行相同的设置"
    bool nameOnPicture = false;     // "46.翻页图片上显示目录名"   byte 95
    bool nameWithSub = false;       // "47."
    bool autoPaging = true;         // "48.文本自动分页显示"      byte 90, stored inverted
    bool autoPagingWithSub = false; // "49."
};

struct OtherPage {             // "其它设置"
    bool expandOnOpen = false; // "30.打开电子书时，该目录自动展开"        byte 164
    bool filesLinked = false;  // "33.当前目录内部文件有进行链接..."        byte 162
    bool useTemplate = false;  // "34.当前目录调用网页模板显示"            byte 145
    bool useTemplateWithSub = false; // "35."
    bool pictureAsPage = false; // "38.网页方式显示图片(效果有效)"          byte 167
    bool pictureAsPageWithSub = false; // "39."
    std::string webAddress; // "50.直接链接网址"                        byte 163 = 2
};

struct InfoPage {              // "目录信息", read only
    std::string entryId;       // "目录ID"
    std::string created;       // "创建时间"
    std::string modified;      // "修改时间"
    std::int32_t dataSize = 0; // "数据大小"
};

struct DocumentPage {           // "文档属性"
    std::string issuingUnit;    // "发文单位" (40)
    std::string documentNumber; // "发布文号" (40)
    std::string publishDate;    // "发布日期" (10)
    std::string effectiveDate;  // "生效日期" (10)
    std::string fileStatus;     // "文件状态": "有效" or "失效" (6)
};

struct PropertyModel {
    IconPage icons;
    RightsPage rights;
    MusicPage music;
    PageTurnPage pageTurn;
    OtherPage other;
    InfoPage info;
    DocumentPage document;
};

// What the panel shows that is not kept in the record: the entry's music, its program link
// and its link data (outside file or web address), supplied by whoever keeps them.
struct EntryExtras {
    std::string musicFile;
    std::string programLink;
    std::string linkedFile; // the outside file the content links to (link kind 1)
    std::string webAddress; // the direct web address (link kind 2)
};

} // namespace qk::catalog
