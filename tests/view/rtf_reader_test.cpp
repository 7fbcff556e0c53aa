// Reading RTF as other programs write it: code pages, Unicode escapes, skipped parts and
// the character and paragraph properties the text view keeps.
#include <gtest/gtest.h>

#include "rtf_test_support.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/text_link_colors.h"

using namespace qk::rtf;

namespace {

// Parses with readRtf and reports a failed parse as a non-fatal failure, then still returns
// whatever Document was filled, so the caller's own checks run and show more detail.
Document read(const std::string& rtf) {
    Document doc;
    qk::Status st = readRtf(rtf, doc);
    EXPECT_TRUE(st.ok()) << st.message();
    return doc;
}

// Run whose text contains `text` (nullptr when none does).
const Run* findRun(const Document& doc, const std::string& text) {
    // Searches paragraphs and runs in document order and returns the first run that contains the
    // substring, so the search text must be unique across runs for the intended run to be found.
    for (const Paragraph& p : doc.paragraphs)
        for (const Run& r : p.runs)
            if (r.text.find(text) != std::string::npos) return &r;
    return nullptr;
}

// Shared header that sets code page 936 as the document default and three fonts: f0 with charset
// 134 (its name given as hex bytes), f1 with charset 0 and f2 with charset 136. The outer group is
// left open, so each case appends its body and the closing brace.
const std::string kGbkHeader =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset136 MingLiU;}}";

// One table row holds a name used as the test-name suffix and in failure output, the RTF input,
// and the expected plainText in UTF-8.
struct TextCase {
    const char* name;
    std::string rtf;
    std::string text; // plainText of the result
};

// gtest prints a parameter through this overload; printing only the name keeps the long RTF input
// out of the test's parameter description.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

const TextCase kTextCases[] = {
    {"gbk_hex_bytes", kGbkHeader + "\\f0 \\'d6\\'d0\\'ce\\'c4abc\\par}", "中文abc"},
    {"gbk_raw_bytes", kGbkHeader + "\\f0 \xd6\xd0\xce\xc4\\par}", "中文"},
    {"ansicpg936_without_font_table", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'b9\\'fa}", "中国"},
    {"western_font_is_cp1252", kGbkHeader + "\\f1 caf\\'e9\\par}", "café"},
    {"big5_font", kGbkHeader + "\\f2 \\'a4\\'a4\\'a4\\'e5\\par}", "中文"},
    {"unicode_with_one_fallback", "{\\rtf1\\ansi\\uc1 \\u20013?\\u25991?x}", "中文x"},
    {"unicode_with_two_byte_fallback", kGbkHeader + "\\uc2\\u20013\\'d6\\'d0\\u25991\\'ce\\'c4}",
     "中文"},
    {"unicode_without_fallback", "{\\rtf1\\uc0\\u20013\\u25991 ok}", "中文ok"},
    {"unicode_negative_and_surrogates", "{\\rtf1\\u-3913?\\u-10179?\\u-8704?}",
     "\xef\x82\xb7\xf0\x9f\x98\x80"},
    {"uc_is_group_scoped", "{\\rtf1{\\uc2\\u20013??}\\u25991?}", "中文"},
    {"fallback_ends_at_group_end", "{\\rtf1\\uc3{\\u20013?}ab}", "中ab"},
    {"escaped_markup", "{\\rtf1 a\\\\b\\{c\\}d}", "a\\b{c}d"},
    {"line_tab_par", "{\\rtf1 one\\line two\\tab three\\par four\\par}", "one\ntwo\tthree\nfour"},
    {"text_after_last_par_is_kept", "{\\rtf1 a\\par b}", "a\nb"},
    {"backslash_newline_is_par", "{\\rtf1 a\\\nb}", "a\nb"},
    {"literal_newlines_are_ignored", "{\\rtf1 a\r\nb\nc}", "abc"},
    {"special_characters", "{\\rtf1 \\ldblquote x\\rdblquote \\emdash\\~y}",
     "\xe2\x80\x9cx\xe2\x80\x9d\xe2\x80\x94\xc2\xa0y"},
    {"unknown_optional_destination", "{\\rtf1 a{\\*\\unknownthing b{c}d}e}", "ae"},
    {"unknown_word_is_ignored", "{\\rtf1 a\\frobnicate42 b}", "ab"},
    {"info_stylesheet_fldinst_skipped",
     "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
     "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}}",
     "shown"},
    {"pict_and_bin_skipped", "{\\rtf1 a{\\pict\\bin4 }}{x}b}c}", "ab"},
    {"bin_outside_pict", "{\\rtf1 a\\bin3 {}\\}", "a"},
    {"hidden_text_dropped", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", "abd"},
    {"after_root_group_ignored", "{\\rtf1 a}b{c}", "a"},
    {"table_cells_tab_separated", "{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\nc"},
    {"link_table_destination", "{\\rtf1{\\*\\qklinks Haslink\\'d6\\'d0}x}", "x"},
};

} // namespace

// Parameterised fixture over kTextCases, in which each row becomes its own test.
class RtfReadText : public ::testing::TestWithParam<TextCase> {};

// Compares the whole plain text and prints the RTF input when the comparison fails.
TEST_P(RtfReadText, DecodesText) {
    const TextCase& c = GetParam();
    EXPECT_EQ(plainText(read(c.rtf)), c.text) << c.rtf;
}

// The lambda makes each row's name the test-name suffix. gtest needs these names to be unique and
// made of letters, digits and underscores, which every name in the table keeps.
INSTANTIATE_TEST_SUITE_P(Cases, RtfReadText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Font names given as hex bytes decode through the font's own charset, and entries keep the order
// of the table.
TEST(RtfReader, FontTableNamesAndCharsets) {
    Document doc = read(kGbkHeader + "x}");
    ASSERT_EQ(doc.fonts.size(), 3u);
    EXPECT_EQ(doc.fonts[0], (Font{"宋体", 134}));
    EXPECT_EQ(doc.fonts[1], (Font{"Arial", 0}));
    EXPECT_EQ(doc.fonts[2], (Font{"MingLiU", 136}));

    // Entries without braces, out-of-order numbers, \panose inside an entry.
    doc = read("{\\rtf1\\deff5{\\fonttbl\\f5\\fcharset134 A;\\f2{\\*\\panose 0203}B;}"
               "\\f2 x\\plain y}");
    // Indexes in Document::fonts are positions in the table, not RTF font numbers: \f5 becomes 0
    // and \f2 becomes 1. The panose group inside the second entry is skipped, so that entry's name
    // reads "B".
    ASSERT_EQ(doc.fonts.size(), 2u);
    EXPECT_EQ(doc.fonts[0].name, "A");
    EXPECT_EQ(doc.fonts[1].name, "B");
    // With no \par, all the text falls into one paragraph, and it splits into two runs where
    // \plain changes the font.
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.font, 1); // \f2
    EXPECT_EQ(doc.paragraphs[0].runs[1].format.font, 0); // \plain: back to \deff5
}

// The colour table starts with an empty entry, so \cf1, \cf2 and \cf3 index red, the near-blue and
// yellow. Each property is followed by its off form.
TEST(RtfReader, CharacterPropertiesAndTheirOffForms) {
    Document doc = read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red3\\green3\\blue253;"
                        "\\red255\\green255\\blue0;}"
                        "\\b B\\b0 \\i I\\i0 \\ul U\\ulnone \\uldb D\\ul0 \\strike S\\strike0 "
                        "\\fs36 F\\fs24 \\cf1 R\\cf2 L\\cf0 A\\highlight3 H\\highlight0 "
                        "\\cb3 C\\cb0 \\chcbpat3 P\\chcbpat0 \\b\\i\\cf1 X\\plain Z}");
    // Returns a default CharFormat when the run is missing, so one absent letter fails once here
    // instead of dereferencing null.
    auto fmtOf = [&](const char* t) {
        const qk::rtf::Run* r = findRun(doc, t);
        EXPECT_NE(r, nullptr) << t;
        return r ? r->format : CharFormat{};
    };
    EXPECT_TRUE(fmtOf("B").bold);
    EXPECT_TRUE(fmtOf("I").italic);
    EXPECT_TRUE(fmtOf("U").underline);
    EXPECT_TRUE(fmtOf("D").underline);
    EXPECT_TRUE(fmtOf("S").strike);
    // \fs counts half-points, so \fs36 is 18 points.
    EXPECT_EQ(fmtOf("F").sizeHalfPoints, 36);
    EXPECT_EQ(fmtOf("R").color, (Color{255, 0, 0}));
    EXPECT_EQ(fmtOf("L").color, (Color{3, 3, 253}));
    // \cf0 means no colour at all (nullopt), not the empty first table entry.
    EXPECT_EQ(fmtOf("A").color, std::nullopt);
    // Three different control words, \highlight, \cb and \chcbpat, all fill the same background
    // field with table entry 3.
    EXPECT_EQ(fmtOf("H").background, (Color{255, 255, 0}));
    EXPECT_EQ(fmtOf("C").background, (Color{255, 255, 0}));
    EXPECT_EQ(fmtOf("P").background, (Color{255, 255, 0}));
    CharFormat x = fmtOf("X");
    EXPECT_TRUE(x.bold && x.italic);
    EXPECT_EQ(x.color, (Color{255, 0, 0}));
    // \plain clears every character property, including the bold, italic and colour set just
    // before X.
    EXPECT_EQ(fmtOf("Z"), CharFormat{});
    // Each off form really switches off: "I" is italic and nothing else.
    CharFormat italicOnly;
    italicOnly.italic = true;
    EXPECT_EQ(fmtOf("I"), italicOnly);
    EXPECT_EQ(fmtOf("A").sizeHalfPoints, 24);
    EXPECT_FALSE(fmtOf("A").underline || fmtOf("A").strike);
}

TEST(RtfReader, GroupsRestoreCharacterState) {
    // Each closing brace restores the format in force at its opening brace: d returns to plain
    // bold after the italic group closes, and e returns to a's format. There are five runs because
    // each change of format starts a new run.
    Document doc = read("{\\rtf1 a{\\b b{\\i c}d}e}");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].format.bold && runs[2].format.italic);
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_EQ(runs[3].format, runs[1].format);
    EXPECT_EQ(runs[4].text, "e");
    EXPECT_EQ(runs[4].format, runs[0].format);
}

TEST(RtfReader, ParagraphProperties) {
    Document doc = read("{\\rtf1\\pard\\qc C\\par\\pard\\qr R\\par\\pard\\qj\\li720\\ri360\\fi-360"
                        "\\sb120\\sa240\\sl360\\slmult1 J\\par\\pard\\sl-300\\slmult0 E\\par"
                        "\\pard L\\par\\qc\\pard N\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 6u);
    EXPECT_EQ(doc.paragraphs[0].format.align, Align::Center);
    EXPECT_EQ(doc.paragraphs[1].format.align, Align::Right);
    // The fields follow \li, \ri, \fi, \sb, \sa, \sl and \slmult in order: 720, 360, -360, 120,
    // 240, 360, true. The measurements are kept as the twips given.
    EXPECT_EQ(doc.paragraphs[2].format,
              (ParagraphFormat{Align::Justify, 720, 360, -360, 120, 240, 360, true}));
    // A negative \sl is kept as it is, and \slmult0 leaves lineMultiple false.
    EXPECT_EQ(doc.paragraphs[3].format.lineSpacing, -300);
    EXPECT_FALSE(doc.paragraphs[3].format.lineMultiple);
    EXPECT_EQ(doc.paragraphs[4].format, ParagraphFormat{});
    EXPECT_EQ(doc.paragraphs[5].format, ParagraphFormat{}); // \pard after \qc resets it
}

TEST(RtfReader, ParagraphFormatIsTheOneInForceAtPar) {
    // The paragraph mark carries the format; a property given mid-paragraph applies to all.
    Document doc = read("{\\rtf1\\pard first \\qc half\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    EXPECT_EQ(doc.paragraphs[0].format.align, Align::Center);
}

TEST(RtfReader, DoubleByteAssociatedPropertiesApplyToChineseRuns) {
    // The form LibreOffice writes: \ab, \afs and \af after \dbch are the Chinese text's own.
    Document doc = read("{\\rtf1\\deff0{\\fonttbl{\\f0\\fcharset0 Serif;}{\\f1\\fcharset134 Hei;}}"
                        "\\plain\\f0\\fs24\\dbch\\af1 {\\dbch\\ab\\dbch B}{\\dbch\\afs40 S}"
                        "{\\loch\\ab L}{\\dbch\\ai I}}");
    // \dbch\af1 at the outer level makes font 1 the double-byte font. B's group adds \ab, so B is
    // bold in font 1. S gets \afs40 but is not bold because the \ab group has closed. L's \ab
    // comes after \loch, so L stays unbolded and keeps font 0 from \f0.
    const qk::rtf::Run* b = findRun(doc, "B");
    const qk::rtf::Run* s = findRun(doc, "S");
    const qk::rtf::Run* l = findRun(doc, "L");
    const qk::rtf::Run* i = findRun(doc, "I");
    ASSERT_TRUE(b && s && l && i);
    EXPECT_TRUE(b->format.bold);
    EXPECT_EQ(b->format.font, 1);
    EXPECT_EQ(s->format.sizeHalfPoints, 40);
    EXPECT_FALSE(s->format.bold);
    EXPECT_FALSE(l->format.bold); // associated bold outside \dbch is for other scripts
    EXPECT_EQ(l->format.font, 0);
    EXPECT_TRUE(i->format.italic);
}

// The code page follows the font chosen for double-byte text. \f0 has charset 0 and \ansi gives no
// \ansicpg, yet after \dbch\af1 the hex bytes decode through charset 134.
TEST(RtfReader, DoubleByteFontDecidesTheCodePage) {
    Document doc =
        read("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset134 SimSun;}}"
             "\\f0\\loch ab\\dbch\\af1 \\'d6\\'d0}");
    EXPECT_EQ(plainText(doc), "ab中");
}

TEST(RtfReader, LinkTableTravelsInItsDestination) {
    // The destination's content goes into linkTable and none of it reaches the text. Its hex
    // escapes come out as UTF-8, while ?, ! and @ pass through unchanged.
    Document doc = read("{\\rtf1{\\*\\qklinks Haslink??link!!\\'d6\\'d0!@003abc!!end??}x}");
    EXPECT_EQ(doc.linkTable, "Haslink??link!!中!@003abc!!end??");
}

TEST(RtfReader, RefusesDataThatIsNotRtf) {
    // The cases are empty input, text with no braces, a truncated header, a space before \rtf1,
    // and a missing opening brace. After each rejected read the Document must equal a default one,
    // so the two pre-filled paragraphs have to be cleared.
    for (std::string bad : {"", "plain text", "{\\rt", "{ \\rtf1}", "\\rtf1"}) {
        Document doc;
        doc.paragraphs.resize(2);
        EXPECT_FALSE(readRtf(bad, doc).ok()) << bad;
        EXPECT_EQ(doc, Document{}) << bad;
    }
    // looksLikeRtf must accept a UTF-8 byte order mark, a line break and spaces before the opening
    // brace.
    EXPECT_TRUE(looksLikeRtf("\xEF\xBB\xBF\r\n  {\\rtf1}"));
}

TEST(RtfReader, RichEditStyleDocumentWithTextLink) {
    // The shape the Windows rich-text control saves: GBK bytes straight after control words,
    // a colour table starting with a blank automatic entry, \cf0 and \ulnone to end a link.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2"
        "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n{\\colortbl ;\\red3\\green3\\blue253;}\r\n"
        "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs20\\'d6\\'d0\\'ce\\'c4\\cf1\\ul\\'c1\\'b4\\'bd"
        "\\'d3\\cf0\\ulnone\\'ce\\'b2\\par\r\n\\pard\\qc\\b\\'b1\\'ea\\'cc\\'e2\\b0\\par\r\n}\r\n";
    // Because the colour table's first entry is blank, \cf1 selects the second entry, which
    // textLinkKind classifies as a catalog link. The \r\n bytes in the source add no text.
    Document doc = read(rtf);
    ASSERT_EQ(doc.fonts.size(), 1u);
    EXPECT_EQ(doc.fonts[0], (Font{"宋体", 134}));
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    const auto& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "中文");
    EXPECT_EQ(runs[0].format.sizeHalfPoints, 20);
    EXPECT_EQ(runs[1].text, "链接");
    EXPECT_EQ(textLinkKind(runs[1].format.color), TextLinkKind::Catalog);
    EXPECT_TRUE(runs[1].format.underline);
    EXPECT_EQ(runs[2].text, "尾");
    EXPECT_EQ(runs[2].format.color, std::nullopt);
    EXPECT_EQ(paragraphText(doc.paragraphs[1]), "标题");
    EXPECT_EQ(doc.paragraphs[1].format.align, Align::Center);
    EXPECT_TRUE(doc.paragraphs[1].runs[0].format.bold);
}
