// RTF written by LibreOffice from Chinese documents (fixtures made once with the real
// program, see tests/data/rtf/README) must read with the right text, colours and emphasis.
#include <gtest/gtest.h>

#include "rtf_test_support.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_link_colors.h"

using namespace qk::rtf;

namespace {

// Expected formatting of one run; flags is checked letter by letter, and size is in half points,
// so 24 is 12 pt and 36 is 18 pt.
struct RunCheck {
    std::string text;
    std::string flags; // "b" bold, "i" italic, "u" underline, "s" strike
    std::optional<Color> color;
    std::optional<Color> background;
    int size;
};

// Expected text and alignment of one paragraph; alignment defaults to left, so fixtures name only
// the other alignments.
struct ParaCheck {
    std::string text;
    Align align = Align::Left;
};

// One RTF file from the test data directory, its paragraphs in order, and runs that may be found
// anywhere in it.
struct Fixture {
    const char* file;
    std::vector<ParaCheck> paragraphs;
    std::vector<RunCheck> runs;
};

// Lets gtest name a failing parameter by its file instead of printing every expected run.
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.file;
}

const Color kRed{255, 0, 0};
const Color kYellow{255, 255, 0};

// Both fixtures written from the same ODF source (directly and through .docx).
Fixture stylesFixture(const char* file) {
    // Both files share one set of expectations, so the reader must give the same model whichever
    // way the file was exported.
    return Fixture{
        file,
        {{"居中标题", Align::Center},
         {"正文：粗体、斜体、下划线、删除线。"},
         {"红色绿色粗体文书内目录超链接"},
         {"右对齐", Align::Right},
         {"两端对齐并缩进的段落，第一行缩进。大号字高亮", Align::Justify},
         {"制表\t符和\n换行"},
         {"宋体文字 \xf0\xa0\x80\x80 ¥ €"}},
        {{"居中标题", "b", {}, {}, 24},
         {"正文：", "", {}, {}, 24},
         {"粗体", "b", {}, {}, 24},
         {"斜体", "i", {}, {}, 24},
         {"下划线", "u", {}, {}, 24},
         {"删除线", "s", {}, {}, 24},
         {"红色", "", kRed, {}, 24},
         {"绿色粗体", "b", Color{0, 128, 0}, {}, 24},
         {"文书内目录超链接", "u", kCatalogLinkColor, {}, 24},
         {"大号字", "", {}, {}, 36},
         {"高亮", "", {}, kYellow, 24}},
    };
}

// The 20-point run is expected as 40 half points, and here the link-coloured run has no underline,
// unlike in the styles fixture.
Fixture htmlFixture() {
    return Fixture{
        "lo_colours_html.rtf",
        {{"第一章 总则", Align::Center},
         {"普通文字，粗体文字，斜体文字，下划线文字，删除线文字。"},
         {"红色文字和蓝色文字以及目录链接。"},
         {"右对齐段落", Align::Right},
         {"二十磅大字黄色底纹"},
         {"English mixed 中英文混排 & symbols € ©"}},
        {{"第一章 总则", "b", {}, {}, 24},
         {"普通文字，", "", {}, {}, 24},
         {"粗体文字", "b", {}, {}, 24},
         {"斜体文字", "i", {}, {}, 24},
         {"下划线文字", "u", {}, {}, 24},
         {"删除线文字", "s", {}, {}, 24},
         {"红色文字", "", kRed, {}, 24},
         {"蓝色文字", "", Color{0, 0, 255}, {}, 24},
         {"目录链接", "", kCatalogLinkColor, {}, 24},
         {"二十磅大字", "", {}, {}, 40},
         {"黄色底纹", "", {}, kYellow, 24}},
    };
}

// The run that holds exactly `text`, or that starts with it.
const Run* runWith(const Document& doc, const std::string& text) {
    // The exact-match pass covers the whole document first, so a run that only begins with the
    // text is taken only when no run equals it.
    for (const Paragraph& p : doc.paragraphs)
        for (const Run& r : p.runs)
            if (r.text == text) return &r;
    // The prefix pass covers runs where the expected text is followed by more text in the same
    // run.
    for (const Paragraph& p : doc.paragraphs)
        for (const Run& r : p.runs)
            if (r.text.rfind(text, 0) == 0) return &r;
    return nullptr;
}

} // namespace

class RtfFromLibreOffice : public ::testing::TestWithParam<Fixture> {};

TEST_P(RtfFromLibreOffice, ReadsTextColoursAndEmphasis) {
    const Fixture& f = GetParam();
    std::string rtf = rtftest::readFile(rtftest::dataPath(f.file));
    ASSERT_FALSE(rtf.empty()) << f.file;
    Document doc;
    // readRtf fills doc and returns a status; a failed read stops this case before any indexing.
    ASSERT_TRUE(readRtf(rtf, doc).ok());

    // On a count mismatch the whole document is printed, to show where paragraphs were split or
    // joined.
    ASSERT_EQ(doc.paragraphs.size(), f.paragraphs.size()) << ::testing::PrintToString(doc);
    for (std::size_t i = 0; i < f.paragraphs.size(); ++i) {
        SCOPED_TRACE(f.paragraphs[i].text);
        EXPECT_EQ(paragraphText(doc.paragraphs[i]), f.paragraphs[i].text);
        EXPECT_EQ(doc.paragraphs[i].format.align, f.paragraphs[i].align);
    }
    for (const RunCheck& c : f.runs) {
        SCOPED_TRACE(c.text);
        const qk::rtf::Run* r = runWith(doc, c.text);
        ASSERT_NE(r, nullptr) << ::testing::PrintToString(doc);
        auto has = [&](char flag) { return c.flags.find(flag) != std::string::npos; };
        EXPECT_EQ(r->format.bold, has('b'));
        EXPECT_EQ(r->format.italic, has('i'));
        EXPECT_EQ(r->format.underline, has('u'));
        EXPECT_EQ(r->format.strike, has('s'));
        // LibreOffice names black explicitly at times; automatic and black look the same.
        std::optional<Color> color = r->format.color;
        // Explicit black is cleared before comparing, so fixtures list black text with no colour.
        if (color == Color{0, 0, 0}) color.reset();
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(r->format.background, c.background);
        EXPECT_EQ(r->format.sizeHalfPoints, c.size);
    }

    // What was read from a foreign file survives our own save and load unchanged.
    Document again;
    // Writing and reading again must give an equal Document, so anything the reader keeps must
    // also be written.
    ASSERT_TRUE(readRtf(writeRtf(doc), again).ok());
    EXPECT_EQ(again, doc);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfFromLibreOffice,
                         ::testing::Values(stylesFixture("lo_styles_fodt.rtf"),
                                           stylesFixture("lo_styles_docx.rtf"), htmlFixture()),
                         [](const auto& info) {
                             // The test name is the file name up to its first dot, for example
                             // lo_styles_fodt.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(RtfFromLibreOffice, IndentsAndSpacingOfTheJustifiedParagraph) {
    for (const char* file : {"lo_styles_fodt.rtf", "lo_styles_docx.rtf"}) {
        SCOPED_TRACE(file);
        Document doc;
        ASSERT_TRUE(readRtf(rtftest::readFile(rtftest::dataPath(file)), doc).ok());
        ASSERT_GE(doc.paragraphs.size(), 5u);
        // Paragraph 4 is the justified paragraph in both files.
        const ParagraphFormat& p = doc.paragraphs[4].format;
        // 0.5 in, 0.25 in, 0.25 in, 0.1 in, 0.2 in in twips.
        EXPECT_EQ(p.leftIndent, 720);
        EXPECT_EQ(p.rightIndent, 360);
        EXPECT_EQ(p.firstIndent, 360);
        EXPECT_EQ(p.spaceBefore, 144);
        EXPECT_EQ(p.spaceAfter, 288);
        // The Chinese run is shown in the SimSun font the source named.
        const qk::rtf::Run* r = runWith(doc, "宋体文字");
        ASSERT_NE(r, nullptr);
        // The font index is checked against the font table first, so a bad index fails the test
        // instead of reading past the table.
        ASSERT_LT(static_cast<std::size_t>(r->format.font), doc.fonts.size());
        EXPECT_EQ(doc.fonts[r->format.font].name, "SimSun");
    }
}
