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

struct Run {
    std::string text; // UTF-8
    CharFormat format;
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

struct Paragraph {
    ParagraphFormat format;
    std::vector<Run> runs;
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
    friend bool operator==(const Document&, const Document&) = default;
};

// Drops empty runs and merges neighbours with the same format, the form every reader
// and converter here produces.
void normalize(Paragraph& paragraph);
void normalize(Document& document);

// Appends to the last run when the format matches, else starts a run.
void appendText(Paragraph& paragraph, const CharFormat& format, std::string_view utf8);

// Text of all paragraphs joined with "\n" (line breaks inside a paragraph stay "\n" too).
std::string plainText(const Document& document);
std::string paragraphText(const Paragraph& paragraph);

// Index of the font named `name`, appended when missing.
int fontIndex(Document& document, const std::string& name, int charset = kCharsetGb2312);

} // namespace qk::rtf
