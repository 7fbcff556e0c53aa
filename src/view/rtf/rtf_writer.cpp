#include "view/rtf/rtf_writer.h"

#include <vector>

#include "view/rtf/rtf_codepage.h"

namespace qk::rtf {
namespace {

const char kHex[] = "0123456789abcdef";

class Writer {
public:
    explicit Writer(const Document& doc) : doc_(doc) {}

    std::string run() {
        collectColors();
        out_.reserve(estimateSize());
        out_ += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1";
        writeFonts();
        writeColors();
        if (!doc_.linkTable.empty()) {
            // The \* prefix lets RTF readers that do not know this destination skip the group. The
            // text is escaped with GBK bytes but not as body text, so a newline becomes \'0a
            // rather than \line.
            out_ += "\r\n{\\*\\qklinks ";
            escape(doc_.linkTable, true, false);
            out_ += '}';
        }
        out_ += "\r\n\\viewkind4";
        const auto& paragraphs = doc_.paragraphs;
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            const Paragraph& p = paragraphs[i];
            const Paragraph* next = i + 1 < paragraphs.size() ? &paragraphs[i + 1] : nullptr;
            const TableRow* row = rowOf(p);
            if (!row) {
                writeParagraph(p, "\\par");
                continue;
            }
            // A row starts when the previous paragraph is outside tables or in another row, so
            // each row gets its \trowd definition once, before its first paragraph.
            const bool rowStarts = i == 0 || !sameRow(paragraphs[i - 1], p);
            if (rowStarts) {
                writeRowDefinition(*row);
                cellsWritten_ = 0;
            }
            // Cells without paragraphs in between still need their end marks.
            for (; cellsWritten_ < p.cell; ++cellsWritten_)
                out_ += "\r\n\\pard\\intbl\\cell";
            // Example: a three-cell row with paragraphs only in cells 0 and 2. The first paragraph
            // ends with \cell because the next one is in another cell, and cellsWritten_ becomes
            // 1. The second adds one empty \cell mark, ends with \cell and sets cellsWritten_ to
            // 3, so no padding comes before \row. Two paragraphs in the same cell are separated by
            // \par.
            const bool cellEnds = !next || !sameRow(p, *next) || next->cell != p.cell;
            writeParagraph(p, cellEnds ? "\\cell" : "\\par", true);
            if (cellEnds) ++cellsWritten_;
            if (!next || !sameRow(p, *next)) {
                for (; cellsWritten_ < static_cast<int>(row->cellRight.size()); ++cellsWritten_)
                    out_ += "\r\n\\pard\\intbl\\cell";
                out_ += "\\row";
            }
        }
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    // Rough size guess: 64 per paragraph and 48 per run for control words, and three output bytes
    // per text byte. A picture needs two hex digits per byte plus a CR LF every 64 bytes, which is
    // 2 per 32 bytes; a 6400-byte picture gives 128 + 12800 + 200. The guess only sizes the
    // reservation.
    std::size_t estimateSize() const {
        std::size_t n = 256;
        for (const Paragraph& p : doc_.paragraphs) {
            n += 64;
            for (const Run& r : p.runs)
                n += 48 + r.text.size() * 3;
        }
        for (const Picture& p : doc_.pictures)
            n += 128 + p.data.size() * 2 + p.data.size() / 32;
        return n;
    }

    void collectColors() {
        auto add = [&](const std::optional<Color>& c) {
            if (!c) return;
            for (const Color& known : colors_)
                if (known == *c) return;
            colors_.push_back(*c);
        };
        for (const Paragraph& p : doc_.paragraphs)
            for (const Run& r : p.runs) {
                add(r.format.color);
                add(r.format.background);
            }
    }

    // Index into \colortbl. The table opens with an empty default entry (the ';' after \colortbl),
    // so the first collected colour is 1. A colour that was never collected gets 0, that default
    // entry.
    int colorIndex(const Color& c) const {
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == c) return static_cast<int>(i) + 1;
        return 0;
    }

    // A font index outside the table counts as kCharsetDefault. Text is written as GBK bytes only
    // when codepageForCharset, given 936 as its second argument, yields 936.
    bool fontUsesGbk(int index) const {
        int charset = kCharsetDefault;
        if (index >= 0 && static_cast<std::size_t>(index) < doc_.fonts.size())
            charset = doc_.fonts[index].charset;
        return codepageForCharset(charset, 936) == 936;
    }

    // Each entry is {\fN\fnil\fcharsetC name;}, where N is the font's position in doc_.fonts and
    // is the number that runs cite with \f. The name is encoded according to that font's own
    // charset.
    void writeFonts() {
        if (doc_.fonts.empty()) return;
        out_ += "\r\n{\\fonttbl";
        for (std::size_t i = 0; i < doc_.fonts.size(); ++i) {
            const Font& f = doc_.fonts[i];
            out_ += "{\\f";
            number(static_cast<int>(i));
            out_ += "\\fnil\\fcharset";
            number(f.charset);
            out_ += ' ';
            escape(f.name, fontUsesGbk(static_cast<int>(i)), false, true);
            out_ += ";}";
        }
        out_ += '}';
    }

    void writeColors() {
        if (colors_.empty()) return;
        out_ += "\r\n{\\colortbl;";
        for (const Color& c : colors_) {
            out_ += "\\red";
            number(c.r);
            out_ += "\\green";
            number(c.g);
            out_ += "\\blue";
            number(c.b);
            out_ += ';';
        }
        out_ += '}';
    }

    // Digits end an RTF control word, so no delimiter is needed: word("fs", 24) gives \fs24 and
    // word("li", -360) gives \li-360.
    void word(const char* w, int value) {
        out_ += '\\';
        out_ += w;
        number(value);
    }

    // Returns the table row a paragraph belongs to, or null when its table, row or cell number
    // falls outside the model. Such paragraphs are written as ordinary \par paragraphs.
    const TableRow* rowOf(const Paragraph& p) const {
        if (p.table < 0 || static_cast<std::size_t>(p.table) >= doc_.tables.size()) return nullptr;
        const Table& t = doc_.tables[static_cast<std::size_t>(p.table)];
        if (p.row < 0 || static_cast<std::size_t>(p.row) >= t.rows.size()) return nullptr;
        const TableRow& r = t.rows[static_cast<std::size_t>(p.row)];
        if (p.cell < 0 || static_cast<std::size_t>(p.cell) >= r.cellRight.size()) return nullptr;
        return &r;
    }

    bool sameRow(const Paragraph& a, const Paragraph& b) const {
        return rowOf(a) && rowOf(b) && a.table == b.table && a.row == b.row;
    }

    // Cells get plain borders: the model keeps none, and a table without lines reads badly.
    void writeRowDefinition(const TableRow& row) {
        out_ += "\r\n\\trowd";
        word("trgaph", row.cellGap);
        word("trleft", row.leftEdge);
        for (int right : row.cellRight) {
            out_ += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                    "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            word("cellx", right);
        }
    }

    // \pard resets every paragraph property, so each paragraph states its whole format. Zero
    // values and left alignment are left out because they are the reset state.
    void writeParagraph(const Paragraph& p, const char* end, bool inTable = false) {
        const ParagraphFormat& f = p.format;
        out_ += "\r\n\\pard";
        if (inTable) out_ += "\\intbl";
        switch (f.align) {
        case Align::Left:
            break;
        case Align::Center:
            out_ += "\\qc";
            break;
        case Align::Right:
            out_ += "\\qr";
            break;
        case Align::Justify:
            out_ += "\\qj";
            break;
        }
        if (f.leftIndent) word("li", f.leftIndent);
        if (f.rightIndent) word("ri", f.rightIndent);
        if (f.firstIndent) word("fi", f.firstIndent);
        if (f.spaceBefore) word("sb", f.spaceBefore);
        if (f.spaceAfter) word("sa", f.spaceAfter);
        if (f.lineSpacing) {
            word("sl", f.lineSpacing);
            word("slmult", f.lineMultiple ? 1 : 0);
        }
        for (const Run& r : p.runs)
            writeRun(r);
        out_ += end;
    }

    // The bytes follow as hex, 64 bytes (128 digits) per line. Scales of 100 and goal sizes of 0
    // are left out.
    void writePicture(const Picture& p) {
        out_ += "{\\pict";
        switch (p.format) {
        case PictureFormat::Png:
            out_ += "\\pngblip";
            break;
        case PictureFormat::Jpeg:
            out_ += "\\jpegblip";
            break;
        case PictureFormat::Emf:
            out_ += "\\emfblip";
            break;
        case PictureFormat::Wmf:
            word("wmetafile", p.metafileMapping);
            break;
        }
        word("picw", p.sourceWidth);
        word("pich", p.sourceHeight);
        if (p.goalWidth) word("picwgoal", p.goalWidth);
        if (p.goalHeight) word("pichgoal", p.goalHeight);
        if (p.scaleX != 100) word("picscalex", p.scaleX);
        if (p.scaleY != 100) word("picscaley", p.scaleY);
        for (std::size_t i = 0; i < p.data.size(); ++i) {
            if (i % 64 == 0) out_ += "\r\n";
            const auto b = static_cast<unsigned char>(p.data[i]);
            out_ += kHex[b >> 4];
            out_ += kHex[b & 15];
        }
        out_ += '}';
    }

    void writeRun(const Run& r) {
        if (r.picture >= 0) {
            if (static_cast<std::size_t>(r.picture) < doc_.pictures.size())
                writePicture(doc_.pictures[static_cast<std::size_t>(r.picture)]);
            return;
        }
        if (r.text.empty()) return;
        const CharFormat& f = r.format;
        // \plain resets character formatting, so each run carries its full format and inherits
        // nothing from the run before it; the font and size are always written.
        out_ += "\\plain";
        word("f", f.font);
        word("fs", f.sizeHalfPoints);
        if (f.bold) out_ += "\\b";
        if (f.italic) out_ += "\\i";
        if (f.underline) out_ += "\\ul";
        if (f.strike) out_ += "\\strike";
        if (f.color) word("cf", colorIndex(*f.color));
        if (f.background) {
            int index = colorIndex(*f.background);
            word("highlight", index);
            // The background is written both as \highlight and as \chcbpat, so readers that honour
            // either one show it.
            word("chcbpat", index);
        }
        // The space ends the last control word, so text that starts with a letter or digit is not
        // read as part of that word. RTF readers drop this space.
        out_ += ' ';
        escape(r.text, fontUsesGbk(f.font), true);
    }

    void number(int v) { out_ += std::to_string(v); }

    void hexByte(unsigned char b) {
        out_ += "\\'";
        out_ += kHex[b >> 4];
        out_ += kHex[b & 15];
    }

    void unicodeEscape(char32_t cp) {
        auto one = [&](unsigned v) {
            out_ += "\\u";
            number(v >= 0x8000 ? static_cast<int>(v) - 65536 : static_cast<int>(v));
            out_ += '?';
        };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            one(0xD800 + (cp >> 10));
            one(0xDC00 + (cp & 0x3FF));
        } else {
            one(cp);
        }
    }

    // `inText`: tabs and line breaks become \tab and \line; `isName`: ';' would end a
    // font table entry, so it is escaped.
    void escape(const std::string& utf8, bool gbk, bool inText, bool isName = false) {
        std::size_t pos = 0;
        while (pos < utf8.size()) {
            char32_t cp = nextUtf8(utf8, pos);
            if (cp == '\\' || cp == '{' || cp == '}') {
                out_ += '\\';
                out_ += static_cast<char>(cp);
            } else if (inText && cp == '\n') {
                out_ += "\\line ";
            } else if (inText && cp == '\t') {
                out_ += "\\tab ";
            } else if (cp < 0x20 || cp == 0x7F || (isName && cp == ';')) {
                hexByte(static_cast<unsigned char>(cp));
            } else if (cp < 0x80) {
                out_ += static_cast<char>(cp);
            } else {
                bytes_.clear();
                if (gbk && gbk_.encode(cp, bytes_)) {
                    for (char b : bytes_)
                        hexByte(static_cast<unsigned char>(b));
                } else {
                    unicodeEscape(cp);
                }
            }
        }
    }

    const Document& doc_;
    int cellsWritten_ = 0; // cells of the current row already ended
    std::vector<Color> colors_;
    std::string out_;
    std::string bytes_;
    GbkEncoder gbk_;
};

} // namespace

std::string writeRtf(const Document& document) {
    return Writer(document).run();
}

} // namespace qk::rtf
