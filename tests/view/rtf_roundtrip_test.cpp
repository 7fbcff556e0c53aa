// Rich text written by this program must read back exactly, whatever it holds.
#include <gtest/gtest.h>

#include <random>

#include "rtf_test_support.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_link_colors.h"

using namespace qk::rtf;
using rtftest::para;
using rtftest::run;

namespace {

// Writes the document, parses the result, and reports a parse failure without stopping, so the
// comparison that follows still shows what differs.
Document readBack(const Document& doc) {
    std::string rtf = writeRtf(doc);
    Document back;
    qk::Status st = readRtf(rtf, back);
    EXPECT_TRUE(st.ok()) << st.message();
    return back;
}

// Takes the four flags by position. Size defaults to 24 half-points, font to index 0, and both
// colours to unset.
CharFormat fmt(bool b, bool i, bool u, bool s, int size = 24, int font = 0,
               std::optional<Color> fg = {}, std::optional<Color> bg = {}) {
    CharFormat f;
    f.bold = b;
    f.italic = i;
    f.underline = u;
    f.strike = s;
    f.sizeHalfPoints = size;
    f.font = font;
    f.color = fg;
    f.background = bg;
    return f;
}

// Builds a ParagraphFormat in aggregate order, with every measurement defaulting to 0 and
// lineMultiple to false.
ParagraphFormat pfmt(Align a, int li = 0, int ri = 0, int fi = 0, int sb = 0, int sa = 0,
                     int sl = 0, bool mult = false) {
    return ParagraphFormat{a, li, ri, fi, sb, sa, sl, mult};
}

struct RoundTripCase {
    const char* name;
    Document doc;
};

// Each case aims at something the writer must escape or encode: characters outside GBK, markup
// characters in text and in font names, GBK trail bytes equal to backslash or braces, exact link
// colours, every paragraph field, empty paragraphs, and extreme sizes.
std::vector<RoundTripCase> roundTripCases() {
    const std::vector<Font> fonts = {{"宋体", 134}, {"Times New Roman", 0}, {"黑体", 134}};
    std::vector<RoundTripCase> cases;
    cases.push_back({"empty", Document{}});
    // Document aggregates as fonts, paragraphs and linkTable; this case has no font table at all.
    cases.push_back({"ascii", Document{{}, {para({run("Hello, world.")})}, {}}});
    cases.push_back({"chinese_with_every_attribute",
                     Document{fonts,
                              {para({run("普通，"), run("粗体", fmt(true, false, false, false)),
                                     run("斜体", fmt(false, true, false, false)),
                                     run("下划线", fmt(false, false, true, false)),
                                     run("删除线", fmt(false, false, false, true)),
                                     run("全部", fmt(true, true, true, true, 36, 2,
                                                     Color{255, 0, 0}, Color{255, 255, 0}))},
                                    pfmt(Align::Center))},
                              {}}});
    cases.push_back(
        {"characters_gbk_lacks",
         Document{fonts,
                  {para({run("欧元€ 表情😀 韩文한글 扩展B𠀀 日文かな ©®"),
                         run("西文字体里的中文", fmt(false, false, false, false, 24, 1))})},
                  {}}});
    // The font name contains the semicolon that ends a font entry, plus braces and a backslash.
    // The text adds tab, newline, carriage return and a control byte, all of which must read back
    // as text: the reader ignores literal newlines and treats markup characters as syntax.
    cases.push_back(
        {"markup_characters", Document{{{"Font;with{braces}\\", 134}},
                                       {para({run("back\\slash {braces} semi;colon ?question")}),
                                        para({run("tab\there\nline break\rcarriage \x01 ctl")}),
                                        para({run(" leading and trailing spaces  ")})},
                                       {}}});
    cases.push_back({"gbk_trail_bytes_that_look_like_markup",
                     // 乗 = 81 5C, 乕 = 81 7B, 乗 and friends end in '\\', '{', '}' bytes.
                     Document{fonts, {para({run("乗乕乗乘乙乚乛乜九乞也")})}, {}}});
    // Link runs must keep their exact colours for textLinkKind to classify them. The link table,
    // with braces and Chinese text, must come back byte for byte.
    cases.push_back(
        {"link_colours_exact",
         Document{fonts,
                  {para({run("目录链接", fmt(false, false, true, false, 24, 0, kCatalogLinkColor)),
                         run("网址", fmt(false, false, true, false, 24, 0, kWebLinkColor)),
                         run("文件", fmt(false, false, false, false, 24, 0, kFileLinkColor)),
                         run("批注", fmt(false, false, false, false, 24, 0, kAnnotationColor)),
                         run("黑色", fmt(false, false, false, false, 24, 0, Color{0, 0, 0}))})},
                  "Haslink??link!!目录链接!@038{12345678-1234-1234-1234-123456789012}"
                  " ##重点!!end??"}});
    cases.push_back(
        {"paragraph_formats",
         Document{fonts,
                  {para({run("左")}, pfmt(Align::Left, 200, 100, 400, 60, 120)),
                   para({run("居中")}, pfmt(Align::Center)),
                   para({run("右")}, pfmt(Align::Right, 0, 720)),
                   para({run("两端")}, pfmt(Align::Justify, 720, 0, -360, 0, 0, 480, true)),
                   para({run("固定行距")}, pfmt(Align::Left, 0, 0, 0, 0, 0, -300, false)),
                   para({run("最小行距")}, pfmt(Align::Left, 0, 0, 0, 0, 0, 360, false))},
                  {}}});
    // Empty paragraphs, one of them with a non-default format, must neither vanish nor merge with
    // their neighbours.
    cases.push_back({"empty_paragraphs", Document{fonts,
                                                  {para({}), para({run("中间")}),
                                                   para({}, pfmt(Align::Right, 300)), para({})},
                                                  {}}});
    // Sizes of 2 and 3276 half-points are tested. Only fonts 0 and 2 are used, yet all three table
    // entries must read back.
    cases.push_back({"fonts_without_runs_and_sizes",
                     Document{fonts,
                              {para({run("小", fmt(false, false, false, false, 2)),
                                     run("大", fmt(false, false, false, false, 3276)),
                                     run("黑体", fmt(false, false, false, false, 24, 2))})},
                              {}}});
    return cases;
}

} // namespace

TEST(RtfRoundTrip, TableOfDocumentsReadsBackIdentically) {
    // The reference takes a non-const reference so normalize can put each case in place into the
    // form the reader produces before it is written and compared.
    for (RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        normalize(c.doc);
        Document back = readBack(c.doc);
        EXPECT_EQ(back, c.doc) << writeRtf(c.doc);
        // Writing again gives the same bytes: nothing drifts over save cycles.
        EXPECT_EQ(writeRtf(back), writeRtf(c.doc));
    }
}

TEST(RtfRoundTrip, RandomDocumentsReadBackIdentically) {
    // The fixed seed makes every iteration reproducible. A failure prints its iteration number and
    // the written RTF.
    std::mt19937 rng(20261213);
    // The pieces mix Chinese text, markup characters, characters outside GBK, a trail-byte case,
    // control whitespace and an apostrophe, concatenated at random.
    const std::vector<std::string> pieces = {"中文", "abc", " ",  "\t", "\n", "\\",
                                             "{",    "}",   ";",  "€",  "😀",  "乗",
                                             "，。", "?",   "한", "\r", "'"};
    // Returns rng() modulo n, a value in [0, n). n must be positive, which is why the font pick
    // below is guarded when fontCount is 0.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int iteration = 0; iteration < 300; ++iteration) {
        Document doc;
        // Makes 0 to 3 fonts. Odd indexes get Chinese names with charset 134, index 2 gets charset
        // 0, and index 0 gets charset 1.
        int fontCount = pick(4);
        for (int f = 0; f < fontCount; ++f)
            doc.fonts.push_back(
                Font{f % 2 ? "字体" + std::to_string(f) : "Font" + std::to_string(f),
                     f % 2 ? 134 : (f == 2 ? 0 : 1)});
        int paras = pick(6);
        for (int p = 0; p < paras; ++p) {
            Paragraph para;
            // Align is cast from 0 to 3, so all four enum values must exist. firstIndent takes
            // -240, 0 or 240, and line spacing is set on about one paragraph in three.
            para.format.align = static_cast<Align>(pick(4));
            para.format.leftIndent = pick(3) * 120;
            para.format.firstIndent = (pick(3) - 1) * 240;
            para.format.spaceAfter = pick(2) * 60;
            if (pick(3) == 0) {
                para.format.lineSpacing = 240 + pick(3) * 120;
                para.format.lineMultiple = pick(2) == 1;
            }
            int runs = pick(5);
            for (int r = 0; r < runs; ++r) {
                CharFormat f;
                f.bold = pick(2);
                f.italic = pick(2);
                f.underline = pick(2);
                f.strike = pick(4) == 0;
                f.sizeHalfPoints = 16 + 2 * pick(10);
                f.font = fontCount ? pick(fontCount) : 0;
                if (pick(2)) f.color = Color{std::uint8_t(pick(256)), std::uint8_t(pick(256)), 3};
                if (pick(4) == 0) f.background = Color{255, 255, std::uint8_t(pick(256))};
                std::string text;
                // Each run gets 1 to 6 pieces, and each paragraph gets 0 to 4 runs, so empty
                // paragraphs occur too.
                int n = 1 + pick(6);
                for (int k = 0; k < n; ++k)
                    text += pieces[pick(static_cast<int>(pieces.size()))];
                para.runs.push_back(qk::rtf::Run{text, f});
            }
            doc.paragraphs.push_back(para);
        }
        if (pick(3) == 0)
            doc.linkTable = "Haslink??link!!链接" + std::to_string(iteration) + "!!end??";
        normalize(doc);
        Document back = readBack(doc);
        // ASSERT stops at the first mismatch, so one broken case does not flood the output across
        // 300 iterations.
        ASSERT_EQ(back, doc) << "iteration " << iteration << "\n" << writeRtf(doc);
    }
}

TEST(RtfWriter, WritesGbkAsHexBytesAndOthersAsUnicodeForOtherReaders) {
    Document doc{{{"宋体", 134}, {"Arial", 0}},
                 {para({run("中"), run("€😀"), run("文", fmt(false, false, false, false, 24, 1))})},
                 {}};
    std::string rtf = writeRtf(doc);
    // rfind with position 0 is a prefix test, so the output must begin with exactly these words.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1", 0), 0u) << rtf;
    // The font name in GBK bytes: 宋体 = CB CE CC E5.
    EXPECT_NE(rtf.find("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\'d6\\'d0"), std::string::npos) << rtf;          // 中
    EXPECT_NE(rtf.find("\\u8364?"), std::string::npos) << rtf;            // € is not in GBK
    EXPECT_NE(rtf.find("\\u-10179?\\u-8704?"), std::string::npos) << rtf; // 😀 as a pair
    // Text in a Western font cannot be GBK bytes there: \'xx would be read as cp1252.
    EXPECT_NE(rtf.find("\\u25991?"), std::string::npos) << rtf; // 文
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "RTF must stay 7-bit";
}

TEST(RtfWriter, LargeDocumentWritesAndReadsInOnePass) {
    // 3 MiB of rich text: the size limit of an entry. Runs alternate to defeat merging.
    Document doc{{{"宋体", 134}}, {}, {}};
    const std::string line = "这是一段用于测试的中文文字，包含标点。Mixed ASCII text 123.";
    std::size_t bytes = 0;
    // Each paragraph's size is measured by writing it alone with the font table, so the header is
    // counted once per paragraph, and the loop stops once those sizes add up to 3 MiB.
    while (bytes < 3u * 1024 * 1024) {
        Paragraph p;
        p.runs.push_back(run(line));
        p.runs.push_back(run(line, fmt(true, false, false, false)));
        doc.paragraphs.push_back(p);
        bytes += writeRtf(Document{doc.fonts, {p}, {}}).size();
    }
    Document back = readBack(doc);
    // Comparing the counts first gives a short message when paragraphs are lost, before the full
    // comparison prints a very large document.
    EXPECT_EQ(back.paragraphs.size(), doc.paragraphs.size());
    EXPECT_EQ(back, doc);
}
