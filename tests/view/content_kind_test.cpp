/*
 * Covers the two-way mapping between file names and numeric content kinds: getistxt reads a kind
 * from a file name and getfileext gives the extension written for a kind. Also covers the view
 * each kind opens in, the fixed messages for missing viewers and newer files, and which viewer
 * flags a message text confirms. The round-trip test ties the import and export tables together,
 * so a change to one must be mirrored in the other.
 */
#include <gtest/gtest.h>

#include "view/content_kind.h"
#include "view/gbk_literal.h"

using namespace qk::view;

// Matching ignores case (.HTM, .PNG), and only the last path component counts. "dir.v2/file" has
// no extension and gives 0, while a dotted folder in a backslash path still yields 27 for b.PNG.
// Unknown extensions such as .zip fall back to 0, the same kind as .rtf.
TEST(ContentKind, ImportTable) {
    struct Case {
        const char* file;
        int kind;
    } cases[] = {
        {"a.htm", 10},      {"a.html", 10},         {"a.htmx", 10}, {"a.HTM", 10},  {"a.mht", 1},
        {"a.docx", 42},     {"a.docm", 2},          {"a.doc", 2},   {"a.xlsx", 43}, {"a.xls", 3},
        {"a.pptx", 47},     {"a.ppt", 7},           {"a.pps", 25},  {"a.pdf", 4},   {"a.chm", 5},
        {"a.exe", 6},       {"a.jpg", 11},          {"a.jpeg", 11}, {"a.gif", 12},  {"a.rtf", 0},
        {"a.txt", 30},      {"a.swf", 13},          {"a.ico", 14},  {"a.tif", 15},  {"a.tiff", 15},
        {"a.bmp", 16},      {"a.dwg", 20},          {"a.dwt", 21},  {"a.dxf", 22},  {"a.max", 23},
        {"a.psd", 24},      {"a.wps", 17},          {"a.vsd", 18},  {"a.djvu", 19}, {"a.ceb", 26},
        {"a.png", 27},      {"a.gd", 28},           {"a.gdb", 28},  {"a.zip", 0},   {"noext", 0},
        {"dir.v2/file", 0}, {"C:\\x.y\\b.PNG", 27},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getistxt(c.file), c.kind) << c.file;
}

// Three outcomes: an extension, an empty string for kinds inside 0..60 that write no extension (8,
// 9, 29, 35, 40, 60), and no value at all above 60 or below 0.
TEST(ContentKind, ExportTable) {
    struct Case {
        int kind;
        const char* ext; // nullptr: outside the table
    } cases[] = {
        {0, ".rtf"},  {1, ".mht"},   {2, ".doc"},    {3, ".xls"},   {4, ".pdf"},   {5, ".chm"},
        {6, ".exe"},  {7, ".ppt"},   {8, ""},        {9, ""},       {10, ".htm"},  {11, ".jpg"},
        {12, ".gif"}, {13, ".swf"},  {14, ".ico"},   {15, ".tif"},  {16, ".bmp"},  {17, ".wps"},
        {18, ".vsd"}, {19, ".djvu"}, {20, ".dwg"},   {21, ".dwt"},  {22, ".dxf"},  {23, ".max"},
        {24, ".psd"}, {25, ".pps"},  {26, ".ceb"},   {27, ".png"},  {28, ".gd"},   {29, ""},
        {30, ".txt"}, {35, ""},      {40, ""},       {42, ".docx"}, {43, ".xlsx"}, {47, ".pptx"},
        {60, ""},     {61, nullptr}, {255, nullptr}, {-1, nullptr},
    };
    for (const auto& c : cases) {
        auto ext = getfileext(c.kind);
        if (c.ext) {
            ASSERT_TRUE(ext.has_value()) << c.kind;
            EXPECT_EQ(*ext, c.ext) << c.kind;
        } else {
            EXPECT_FALSE(ext.has_value()) << c.kind;
        }
    }
}

// Every non-empty extension in 0..60 must read back to its own kind, e.g. ".docx" to 42. Kinds
// with an empty extension are skipped.
TEST(ContentKind, RoundTripOfEveryWrittenExtension) {
    for (int k = 0; k <= 60; ++k) {
        auto ext = getfileext(k);
        if (!ext || ext->empty()) continue;
        EXPECT_EQ(getistxt("x" + *ext), k) << *ext;
    }
}

// Gaps are not uniform. 31 and 39 go to NewerVersion while 40 and 60 open as pages. Everything
// from 61 up is treated as made by a newer version.
TEST(ContentKind, ViewTargets) {
    struct Case {
        int kind;
        ViewTarget target;
    } cases[] = {
        {0, ViewTarget::TextView},         {30, ViewTarget::TextView},
        {10, ViewTarget::PageView},        {1, ViewTarget::PageView},
        {12, ViewTarget::PageView},        {19, ViewTarget::PageView},
        {11, ViewTarget::PictureView},     {14, ViewTarget::PictureView},
        {15, ViewTarget::PictureView},     {16, ViewTarget::PictureView},
        {27, ViewTarget::PictureView},     {5, ViewTarget::Launch},
        {6, ViewTarget::Launch},           {18, ViewTarget::VisioWindow},
        {20, ViewTarget::CadWindow},       {23, ViewTarget::CadWindow},
        {24, ViewTarget::PhotoshopWindow}, {8, ViewTarget::NewerVersion},
        {9, ViewTarget::NewerVersion},     {29, ViewTarget::NewerVersion},
        {31, ViewTarget::NewerVersion},    {39, ViewTarget::NewerVersion},
        {40, ViewTarget::PageView},        {60, ViewTarget::PageView},
        {61, ViewTarget::NewerVersion},    {200, ViewTarget::NewerVersion},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewTargetOf(c.kind), c.target) << c.kind;
}

// Kinds 25 and 7 share one message. Kind 26 splices its second argument between two fixed parts.
// Page and picture kinds need no external viewer and give an empty message.
TEST(ContentKind, MissingViewerMessages) {
    EXPECT_EQ(missingViewerMessage(2), G("本机未安装Word软件,不能显示Word文档!"));
    EXPECT_EQ(missingViewerMessage(25), missingViewerMessage(7));
    EXPECT_EQ(missingViewerMessage(26, "http://example.test/"),
              G("本机未安装Apabi Reader,不能阅读CEB文档!请到") + "http://example.test/" +
                  G("工具里下载安装!"));
    EXPECT_EQ(missingViewerMessage(10), "");
    EXPECT_EQ(missingViewerMessage(11), "");
}

// The version and the display name are both spliced into one fixed sentence.
TEST(ContentKind, NewerVersionMessage) {
    EXPECT_EQ(newerVersionMessage("2.4.3", G("青柏")),
              G("该文书是用更高版本的软件制作!请用大等于2.4.3版本的青柏打开!"));
}

// (0, 10) and (252, 0) count as empty, while (252, 10) and (1000, 0) do not. These pairs match the
// dispatcher cases entry(10, 0) and entry(0, 252), where no file is fetched.
TEST(ContentKind, EntriesWithoutContent) {
    EXPECT_TRUE(hasNoContent(0, 10));
    EXPECT_TRUE(hasNoContent(252, 0));
    EXPECT_FALSE(hasNoContent(252, 10));
    EXPECT_FALSE(hasNoContent(1000, 0));
}

// The result is a bit mask indexed by the Viewer enum value, and the viewer is found from the
// message text alone.
TEST(ContentKind, ConfirmInstalledMarksByMessageText) {
    auto bit = [](Viewer v) { return 1u << static_cast<int>(v); };
    EXPECT_EQ(viewersConfirmedBy(missingViewerMessage(2)), bit(Viewer::Word));
    EXPECT_EQ(viewersConfirmedBy(missingViewerMessage(4)), bit(Viewer::Acrobat));
    EXPECT_EQ(viewersConfirmedBy(missingViewerMessage(20)), bit(Viewer::AutoCad));
    EXPECT_EQ(viewersConfirmedBy(missingViewerMessage(28, "x")), bit(Viewer::GdReader));
    // The 2007 messages mark the older flags, as the substrings say.
    EXPECT_EQ(viewersConfirmedBy(missingViewerMessage(42)), bit(Viewer::Word));
}

// The record overload writes the detected kind into the record, replacing the earlier 10, and also
// returns it.
TEST(ContentKind, GetistxtStoresIntoTheRecord) {
    qk::catalog::EntryRecord r;
    r.setContentKind(10);
    EXPECT_EQ(getistxt("notes.TXT", r), 30);
    EXPECT_EQ(r.contentKind(), 30);
}
