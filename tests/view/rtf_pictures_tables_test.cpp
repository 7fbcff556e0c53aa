// Pictures (\pict) and tables (\trowd ... \cell ... \row) read into the rich-text model and
// written back, so that opening and saving a document keeps them.
#include <gtest/gtest.h>

#include "rtf_test_support.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_content.h"

using namespace qk::rtf;

namespace {

Document read(const std::string& rtf) {
    Document doc;
    qk::Status st = readRtf(rtf, doc);
    EXPECT_TRUE(st.ok()) << st.message();
    return doc;
}

std::vector<int> pictureRuns(const Document& doc) {
    std::vector<int> out;
    for (const Paragraph& p : doc.paragraphs)
        for (const Run& r : p.runs)
            if (r.picture >= 0) out.push_back(r.picture);
    return out;
}

struct PictureCase {
    const char* name;
    std::string rtf;
    PictureFormat format;
    std::string data;
    int goalWidth;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

const PictureCase kPictureCases[] = {
    {"png_hex_across_lines",
     "{\\rtf1 a{\\pict\\pngblip\\picw2\\pich1\\picwgoal30\\pichgoal15 8950\r\n4e47}b}",
     PictureFormat::Png, "\x89PNG", 30},
    {"jpeg", "{\\rtf1 a{\\pict\\jpegblip\\picw1\\pich1 ffd8ffe0}b}", PictureFormat::Jpeg,
     "\xff\xd8\xff\xe0", 0},
    {"wmf_kept_as_bytes", "{\\rtf1 a{\\pict\\wmetafile8\\picw100\\pich50 d7cdc69a}b}",
     PictureFormat::Wmf, "\xd7\xcd\xc6\x9a", 0},
    {"emf_kept_as_bytes", "{\\rtf1 a{\\pict\\emfblip\\picw100\\pich50 01000000}b}",
     PictureFormat::Emf, std::string("\x01\0\0\0", 4), 0},
    {"binary_data", "{\\rtf1 a{\\pict\\pngblip\\bin3 {}\\}b}", PictureFormat::Png, "{}\\", 0},
    // Word and LibreOffice: the shape's picture, and a metafile copy for older readers.
    {"shape_picture_not_its_copy",
     "{\\rtf1 a{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv x}}}\\pngblip 89504e47}}"
     "{\\nonshppict{\\pict\\wmetafile8 0102}}b}",
     PictureFormat::Png, "\x89PNG", 0},
};

} // namespace

class RtfPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RtfPictures, ReadIntoTheTextAndWrittenBack) {
    const PictureCase& c = GetParam();
    Document doc = read(c.rtf);
    ASSERT_EQ(doc.pictures.size(), 1u) << ::testing::PrintToString(doc);
    EXPECT_EQ(doc.pictures[0].format, c.format);
    EXPECT_EQ(doc.pictures[0].data, c.data);
    EXPECT_EQ(doc.pictures[0].goalWidth, c.goalWidth);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u); // text, picture, text
    EXPECT_EQ(doc.paragraphs[0].runs[0].text, "a");
    EXPECT_EQ(doc.paragraphs[0].runs[1].picture, 0);
    EXPECT_EQ(doc.paragraphs[0].runs[2].text, "b");
    EXPECT_EQ(plainText(doc), "ab");

    Document again = read(writeRtf(doc));
    EXPECT_EQ(again, doc);
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfPictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfPictures, PicturesNotKeptAreDropped) {
    // A bitmap kind this reader does not keep, a picture in hidden text or in a skipped
    // destination, and one whose group never closes.
    for (const char* rtf :
         {"{\\rtf1 a{\\pict\\dibitmap0 0102}b}", "{\\rtf1 a{\\v{\\pict\\pngblip 01}}b}",
          "{\\rtf1 a{\\header{\\pict\\pngblip 01}}b}", "{\\rtf1 a{\\pict\\pngblip}b}"}) {
        SCOPED_TRACE(rtf);
        Document doc = read(rtf);
        EXPECT_TRUE(doc.pictures.empty());
        EXPECT_TRUE(pictureRuns(doc).empty());
        EXPECT_EQ(plainText(doc), "ab");
    }
    Document cut = read("{\\rtf1 a{\\pict\\pngblip 0102");
    EXPECT_TRUE(pictureRuns(cut).empty());
}

namespace {

// Two rows of three cells in the form LibreOffice writes, the second cell of the second row
// holding two paragraphs and its third cell empty, then a paragraph and another table.
const std::string kTables =
    "{\\rtf1 before\\par"
    "\\trowd\\trgaph55\\trleft-55\\cellx841\\cellx1502\\cellx2148"
    "\\pard\\plain\\intbl Name\\cell\\pard\\plain\\intbl Kind\\cell\\pard\\intbl Size\\cell\\row"
    "\\pard\\trowd\\trgaph55\\trleft-55\\cellx841\\cellx1502\\cellx2148"
    "\\pard\\intbl alpha\\cell\\pard\\intbl one\\par two\\cell\\pard\\intbl\\cell\\row"
    "\\pard between\\par"
    "\\trowd\\cellx1000\\pard\\intbl solo\\cell\\row"
    "\\pard after\\par}";

} // namespace

TEST(RtfTables, RowsAndCellsBecomeTables) {
    Document doc = read(kTables);
    ASSERT_EQ(doc.tables.size(), 2u);
    ASSERT_EQ(doc.tables[0].rows.size(), 2u);
    EXPECT_EQ(doc.tables[0].rows[0], (TableRow{{841, 1502, 2148}, -55, 55}));
    EXPECT_EQ(doc.tables[1].rows, (std::vector<TableRow>{TableRow{{1000}, 0, 0}}));
    struct Where {
        std::string text;
        int table, row, cell;
    };
    const std::vector<Where> want = {
        {"before", -1, 0, 0},  {"Name", 0, 0, 0}, {"Kind", 0, 0, 1},   {"Size", 0, 0, 2},
        {"alpha", 0, 1, 0},    {"one", 0, 1, 1},  {"two", 0, 1, 1},    {"", 0, 1, 2},
        {"between", -1, 0, 0}, {"solo", 1, 0, 0}, {"after", -1, 0, 0},
    };
    ASSERT_EQ(doc.paragraphs.size(), want.size()) << ::testing::PrintToString(doc);
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Paragraph& p = doc.paragraphs[i];
        EXPECT_EQ(paragraphText(p), want[i].text) << i;
        EXPECT_EQ(p.table, want[i].table) << i;
        if (p.table < 0) continue;
        EXPECT_EQ(p.row, want[i].row) << i;
        EXPECT_EQ(p.cell, want[i].cell) << i;
    }
    EXPECT_EQ(plainText(doc), "before\nName\tKind\tSize\nalpha\tone\ntwo\t\nbetween\nsolo\nafter");

    // Written and read again: the same tables, and a plain-text save keeps rows on lines.
    EXPECT_EQ(read(writeRtf(doc)), doc);
    EXPECT_EQ(saveTextContent(doc, 30).substr(0, 22), "before\r\nName\tKind\tSize");
}

TEST(RtfTables, UnfinishedRowsStayParagraphs) {
    // Cells that never reach \row, and a row definition with fewer edges than cells.
    Document doc = read("{\\rtf1\\pard\\intbl a\\cell b\\cell\\pard c\\par"
                        "\\trowd\\cellx500\\pard\\intbl x\\cell y\\cell\\row}");
    ASSERT_EQ(doc.tables.size(), 1u);
    ASSERT_EQ(doc.paragraphs.size(), 5u);
    for (int i : {0, 1, 2})
        EXPECT_EQ(doc.paragraphs[i].table, -1) << i;
    EXPECT_EQ(doc.tables[0].rows[0].cellRight, (std::vector<int>{500, 1940}));
    EXPECT_EQ(read(writeRtf(doc)), doc);
}

TEST(RtfTables, PicturesInCellsRoundTrip) {
    Document doc;
    doc.tables.push_back(Table{{TableRow{{1200, 2400}, 0, 60}}});
    Paragraph first;
    first.table = 0;
    appendText(first, CharFormat{}, "pic:");
    appendPicture(doc, first, CharFormat{},
                  Picture{PictureFormat::Jpeg, "\xff\xd8jpeg", 4, 3, 60, 45});
    Paragraph second;
    second.table = 0;
    second.cell = 1;
    appendText(second, CharFormat{}, "text");
    doc.paragraphs = {first, second};
    Document back = read(writeRtf(doc));
    EXPECT_EQ(back.tables, doc.tables);
    ASSERT_EQ(back.pictures.size(), 1u);
    EXPECT_EQ(back.pictures[0], doc.pictures[0]);
    EXPECT_EQ(back.paragraphs.size(), 2u);
    EXPECT_EQ(back.paragraphs[1].cell, 1);
}
