/*
 * Maps file extensions to content-kind codes and back, and sorts codes by where they are shown and
 * which external viewer they need. getistxt scans kImport by prefix and getfileext looks a code up
 * in kExport; isKnownKind, viewTargetOf and viewerOf decide routing from the code alone. The
 * message helpers build GBK text from UTF-8 literals through G, and viewersConfirmedBy reads a
 * panel text back into a bit set indexed by Viewer.
 */
#include "view/content_kind.h"

#include <array>
#include <utility>

#include "shell/gbk.h"
#include "view/gbk_literal.h"

namespace qk::view {

namespace {

// One import row: an extension prefix, dot included, and the kind it gives.
struct ImportRow {
    std::string_view ext;
    int kind;
};

// Order matters: prefixes, ".docx" before ".doc".
constexpr std::array<ImportRow, 32> kImport = {{
    {".htm", 10},  {".mht", 1},  {".docx", 42}, {".xlsx", 43}, {".pptx", 47}, {".doc", 2},
    {".xls", 3},   {".pdf", 4},  {".chm", 5},   {".exe", 6},   {".ppt", 7},   {".jpg", 11},
    {".jpeg", 11}, {".gif", 12}, {".rtf", 0},   {".txt", 30},  {".swf", 13},  {".ico", 14},
    {".tif", 15},  {".bmp", 16}, {".dwg", 20},  {".max", 23},  {".psd", 24},  {".dwt", 21},
    {".dxf", 22},  {".wps", 17}, {".vsd", 18},  {".djvu", 19}, {".pps", 25},  {".ceb", 26},
    {".png", 27},  {".gd", 28},
}};

struct KindRow {
    int kind;
    std::string_view ext;
};

// One row per kind that has an extension of its own; kinds 8 and 9 have rows with an empty
// extension.
constexpr std::array<KindRow, 33> kExport = {{
    {0, ".rtf"},   {1, ".mht"},   {2, ".doc"},   {3, ".xls"},  {4, ".pdf"},  {5, ".chm"},
    {6, ".exe"},   {7, ".ppt"},   {8, ""},       {9, ""},      {10, ".htm"}, {11, ".jpg"},
    {12, ".gif"},  {13, ".swf"},  {14, ".ico"},  {15, ".tif"}, {16, ".bmp"}, {17, ".wps"},
    {18, ".vsd"},  {19, ".djvu"}, {20, ".dwg"},  {21, ".dwt"}, {22, ".dxf"}, {23, ".max"},
    {24, ".psd"},  {25, ".pps"},  {26, ".ceb"},  {27, ".png"}, {28, ".gd"},  {30, ".txt"},
    {42, ".docx"}, {43, ".xlsx"}, {47, ".pptx"},
}};

} // namespace

int getistxt(std::string_view fileName) {
    // Only the last path component counts, with either slash as separator, so a dot in a folder
    // name is never taken for an extension.
    std::size_t slash = fileName.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // A name without a dot gets kind 0.
    if (dot == std::string_view::npos) return 0;
    std::string ext = gbk::lower(name.substr(dot));
    for (const auto& row : kImport)
        if (ext.compare(0, row.ext.size(), row.ext) == 0) return row.kind;
    return 0;
}

int getistxt(std::string_view fileName, catalog::EntryRecord& record) {
    int k = getistxt(fileName);
    record.setContentKind(static_cast<std::uint8_t>(k));
    return k;
}

std::optional<std::string> getfileext(int k) {
    // Codes outside 0 to kind::Last give nullopt.
    if (k < 0 || k > kind::Last) return std::nullopt;
    for (const auto& row : kExport)
        if (row.kind == k) return std::string(row.ext);
    // An in-range code with no row gives an empty string, not nullopt.
    return std::string(); // rows without an extension (29, 31-41, 44-46, 48-60)
}

std::string displayExtension(int k) {
    std::string ext = getfileext(k).value_or("");
    // Only known kinds routed to the page view get ".htm": kind 40 has no row, counts as known and
    // falls through to PageView, so it gets ".htm"; kind 29 counts as unknown and stays empty.
    if (ext.empty() && isKnownKind(k) && viewTargetOf(k) == ViewTarget::PageView) ext = ".htm";
    return ext;
}

// Kind 12 is not in this list, so it goes to the page view.
bool isPictureKind(int k) {
    return k == kind::Jpeg || k == kind::Icon || k == kind::Tiff || k == kind::Bitmap ||
           k == kind::Png;
}

bool isKnownKind(int k) {
    if (k < 0 || k > kind::Last) return false;
    // 8 and 9 count as unknown even though kExport has rows for them.
    if (k == 8 || k == 9 || k == 29) return false;
    if (k >= 31 && k <= 39) return false;
    return true;
}

ViewTarget viewTargetOf(int k) {
    // Tests run in order; unknown and out-of-range codes go to NewerVersion before any other test.
    if (!isKnownKind(k)) return ViewTarget::NewerVersion;
    if (k == kind::RichText || k == kind::PlainText) return ViewTarget::TextView;
    if (k == kind::Chm || k == kind::Program) return ViewTarget::Launch;
    if (k == kind::Visio) return ViewTarget::VisioWindow;
    if (k >= kind::CadDrawing && k <= kind::Model3d) return ViewTarget::CadWindow;
    if (k == kind::Photoshop) return ViewTarget::PhotoshopWindow;
    if (isPictureKind(k)) return ViewTarget::PictureView;
    // Every other known kind, for instance 1, 2, 4, 10, 12 and 13, is shown in the page view.
    return ViewTarget::PageView;
}

// Kinds without a case here need no viewer, so missingViewerMessage returns empty for them and
// DisplayDispatcher::viewerPresent counts them as present.
Viewer viewerOf(int k) {
    switch (k) {
    case kind::Word:
        return Viewer::Word;
    case kind::Excel:
        return Viewer::Excel;
    case kind::Pdf:
        return Viewer::Acrobat;
    case kind::PowerPoint:
    case kind::PowerPointShow:
        return Viewer::PowerPoint;
    case kind::Wps:
        return Viewer::Wps;
    case kind::Visio:
        return Viewer::Visio;
    case kind::CadDrawing:
    case kind::CadTemplate:
    case kind::CadExchange:
        return Viewer::AutoCad;
    case kind::Model3d:
        return Viewer::Max3d;
    case kind::Photoshop:
        return Viewer::Photoshop;
    case kind::Ceb:
        return Viewer::ApabiReader;
    case kind::Gd:
        return Viewer::GdReader;
    case kind::Docx:
        return Viewer::Word2007;
    case kind::Xlsx:
        return Viewer::Excel2007;
    case kind::Pptx:
        return Viewer::PowerPoint2007;
    default:
        return Viewer::None;
    }
}

// Viewer::None gives an empty view.
std::string_view viewerExtension(Viewer v) {
    switch (v) {
    case Viewer::Word:
        return ".doc";
    case Viewer::Word2007:
        return ".docx";
    case Viewer::Excel:
        return ".xls";
    case Viewer::Excel2007:
        return ".xlsx";
    case Viewer::PowerPoint:
        return ".ppt";
    case Viewer::PowerPoint2007:
        return ".pptx";
    case Viewer::Acrobat:
        return ".pdf";
    case Viewer::AutoCad:
        return ".dwg";
    case Viewer::Max3d:
        return ".max";
    case Viewer::Photoshop:
        return ".psd";
    case Viewer::Wps:
        return ".wps";
    case Viewer::Visio:
        return ".vsd";
    case Viewer::ApabiReader:
        return ".ceb";
    case Viewer::GdReader:
        return ".gd";
    case Viewer::None:
        break;
    }
    return {};
}

// The UTF-8 literal is converted once, at the end. The two reader cases return early because the
// site sits between two converted parts; None returns empty without calling G.
std::string missingViewerMessage(int k, std::string_view site) {
    const char* utf8 = nullptr;
    switch (viewerOf(k)) {
    case Viewer::Word:
        utf8 = "本机未安装Word软件,不能显示Word文档!";
        break;
    case Viewer::Excel:
        utf8 = "本机未安装Excel软件,不能显示Excel文档!";
        break;
    case Viewer::Acrobat:
        utf8 = "本机未安装Adobe Acrobat 文档阅读软件,不能显示*.PDF文档!";
        break;
    case Viewer::PowerPoint:
        utf8 = "本机未安装powerpoint软件,不能显示幻灯片文档!";
        break;
    case Viewer::Wps:
        utf8 = "本机未安装WPS 2005版软件 ,不能显示wps文档!";
        break;
    case Viewer::Visio:
        utf8 = "本机未安装visio绘图软件 ,不能显示vsd文档!";
        break;
    case Viewer::AutoCad:
        utf8 = "本机未安装AutoCAD软件,不能显示CAD文件!";
        break;
    case Viewer::Max3d:
        utf8 = "本机未安装3DMAX软件,不能显示3DMAX文件!";
        break;
    case Viewer::Photoshop:
        utf8 = "本机未安装PhotoShop软件,不能显示*.psd文件!";
        break;
    case Viewer::ApabiReader:
        return G("本机未安装Apabi Reader,不能阅读CEB文档!请到") + std::string(site) +
               G("工具里下载安装!");
    case Viewer::GdReader:
        return G("本机未安装书生阅读器,不能阅读GD文档!请到") + std::string(site) +
               G("工具里下载安装!");
    case Viewer::Word2007:
        utf8 = "本机未安装Word 2007及以上版本阅读器软件,不能显示该格式Word(docx)文档!";
        break;
    case Viewer::Excel2007:
        utf8 = "本机未安装Excel 2007以上版本阅读软件,不能显示Excel2007 格式文档!";
        break;
    case Viewer::PowerPoint2007:
        utf8 = "本机未安装powerpoint 2007软件,不能显示幻灯片文档!";
        break;
    case Viewer::None:
        return {};
    }
    // utf8 is set here, since every case that breaks out of the switch assigns it.
    return G(utf8);
}

std::string newerVersionMessage(std::string_view version, std::string_view displayNameGbk) {
    return G("该文书是用更高版本的软件制作!请用大等于") + std::string(version) + G("版本的") +
           std::string(displayNameGbk) + G("打开!");
}

// Rich text of exactly 252 bytes also counts as empty; other kinds of 252 bytes do not.
bool hasNoContent(std::int32_t dataLength, int k) {
    return dataLength == 0 || (k == kind::RichText && dataLength == 252);
}

std::uint32_t viewersConfirmedBy(std::string_view text) {
    // A text holding a needle anywhere sets that viewer's bit, and several bits can be set at
    // once. Viewers with no row here never get one.
    static const std::pair<const char*, Viewer> marks[] = {
        {"ord", Viewer::Word},       {"xcel", Viewer::Excel},  {"power", Viewer::PowerPoint},
        {"PDF", Viewer::Acrobat},    {"CAD", Viewer::AutoCad}, {"MAX", Viewer::Max3d},
        {".psd", Viewer::Photoshop}, {"WPS", Viewer::Wps},     {"visio", Viewer::Visio},
        {"GD", Viewer::GdReader},
    };
    std::uint32_t bits = 0;
    for (const auto& [needle, v] : marks)
        if (gbk::find(text, needle) != std::string_view::npos) bits |= 1u << static_cast<int>(v);
    return bits;
}

} // namespace qk::view
