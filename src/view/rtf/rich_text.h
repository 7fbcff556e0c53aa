#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Toolkit-free rich text: what the text view shows and what an ".rtf" entry holds.
//
// Texts in this model are UTF-8, not GBK: rich text may carry characters GBK cannot
// hold (they arrive as \uN), and the editor works in Unicode anyway. The GBK border is
// the RTF writer (\'xx for GBK characters) and the plain-text conversion.
//
// Inside run text, '\t' is a tab and '\n' a line break within the paragraph; paragraphs
// themselves are the elements of Document::paragraphs. Lengths are in twips
// (1/20 point), font sizes in half points, as RTF keeps them.
namespace qk::rtf {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

enum class Align { Left, Center, Right, Justify };

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int sizeHalfPoints = 24;
    int font = 0;                    // index into Document::fonts
    std::optional<Color> color;      // none: the automatic (window text) colour
    std::optional<Color> background; // none: no highlight
    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// A picture as \pict holds it. PNG and JPEG are shown as they are; a metafile is kept byte for
// byte, so that saving does not lose it (the view shows a frame of its size in its place).
enum class PictureFormat { Png, Jpeg, Wmf, Emf };

struct Picture {
    PictureFormat format = PictureFormat::Png;
    std::string data;    // the picture's bytes
    int sourceWidth = 0; // \picw, \pich: pixels for bitmaps, HIMETRIC for metafiles
    int sourceHeight = 0;
    int goalWidth = 0; // \picwgoal, \pichgoal: the size shown, in twips (0: from the source)
    int goalHeight = 0;
    int scaleX = 100; // \picscalex, \picscaley: percent of the goal size
    int scaleY = 100;
    int metafileMapping = 8; // \wmetafileN
    friend bool operator==(const Picture&, const Picture&) = default;
};

// A run is text, or one picture (`picture` indexes Document::pictures; its text is empty).
struct Run {
    std::string text; // UTF-8
    CharFormat format;
    int picture = -1;
    friend bool operator==(const Run&, const Run&) = default;
};

struct ParagraphFormat {
    Align align = Align::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0; // relative to leftIndent; negative for a hanging first line
    int spaceBefore = 0;
    int spaceAfter = 0;
    // 0: single. With lineMultiple, lineSpacing/240 lines; otherwise at least lineSpacing
    // twips, or exactly -lineSpacing twips when negative.
    int lineSpacing = 0;
    bool lineMultiple = false;
    friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

// One row of a table: where each cell ends. Rows that follow each other make a table.
struct TableRow {
    std::vector<int> cellRight; // \cellx: right edge of each cell, twips from the left margin
    int leftEdge = 0;           // \trleft
    int cellGap = 0;            // \trgaph: half the space between two cells' texts
    friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct Table {
    std::vector<TableRow> rows;
    friend bool operator==(const Table&, const Table&) = default;
};

// Paragraphs of a table stay in Document::paragraphs in reading order (row by row, cell by
// cell), each saying where it sits; every cell holds at least one paragraph.
struct Paragraph {
    ParagraphFormat format;
    std::vector<Run> runs;
    int table = -1; // index into Document::tables; -1 outside tables
    int row = 0;
    int cell = 0;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

// RTF character sets of the font table.
constexpr int kCharsetAnsi = 0;
constexpr int kCharsetDefault = 1;
constexpr int kCharsetGb2312 = 134;

struct Font {
    std::string name; // UTF-8
    int charset = kCharsetGb2312;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Document {
    std::vector<Font> fonts;
    std::vector<Paragraph> paragraphs;
    // The entry's text-link table ("Haslink??link!!..."), UTF-8. Travels inside the RTF in a
    // private destination that other readers skip.
    std::string linkTable;
    std::vector<Table> tables{};
    std::vector<Picture> pictures{};
    friend bool operator==(const Document&, const Document&) = default;
};

// Drops empty runs and merges neighbours with the same format, the form every reader
// and converter here produces.
void normalize(Paragraph& paragraph);
void normalize(Document& document);

// Appends to the last run when the format matches, else starts a run.
void appendText(Paragraph& paragraph, const CharFormat& format, std::string_view utf8);
// Adds `picture` to the document and a run showing it to `paragraph`.
void appendPicture(Document& document, Paragraph& paragraph, const CharFormat& format,
                   Picture picture);

// Text of all paragraphs joined with "\n" (line breaks inside a paragraph stay "\n" too);
// the cells of a table row are joined with "\t".
std::string plainText(const Document& document);
std::string paragraphText(const Paragraph& paragraph);

// Index of the font named `name`, appended when missing.
int fontIndex(Document& document, const std::string& name, int charset = kCharsetGb2312);

} // namespace qk::rtf
