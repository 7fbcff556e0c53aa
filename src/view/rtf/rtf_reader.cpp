/*
 * Parses an RTF byte stream into a Document of paragraphs, runs, fonts, tables, pictures and a
 * link table. Reader walks the input once and keeps a stack of GroupState copies, one per open
 * brace, so formatting set inside a group ends with it. Control words either change the top state
 * or open a destination that redirects the text that follows: to body text, the font or colour
 * table, the link table, a picture, or nowhere. Text bytes gather in pending_ under the code page
 * in force and are decoded by flushBytes, which brace handling and most control words call first.
 * Cells wait for \row to become table rows, and run finally normalizes each paragraph and moves
 * the document out.
 */
#include "view/rtf/rtf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "view/rtf/rtf_codepage.h"

namespace qk::rtf {
namespace {

// Deeper groups are skipped whole: keeps memory bounded on hostile input.
constexpr std::size_t kMaxDepth = 256;
// Longer words are treated as unknown; control() keeps one extra letter so that the length test
// can detect them.
constexpr std::size_t kMaxWordLength = 32;

// A child group inherits its parent's destination along with the rest of the state.
enum class Dest { Text, Skip, FontTable, ColorTable, LinkTable, Picture };

// One picture's bytes beyond this are not kept: the picture is dropped.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

// \loch, \hich, \dbch say which kind of characters follow; the "associated" properties
// (\af, \afs, \ab, \ai) given after \dbch are the double-byte (Chinese) text's own, and
// LibreOffice writes the emphasis and size of Chinese text only that way.
enum class RunType { Loch, Hich, Dbch, Rtl };

// -1 or 0 means the value was not given, and resolvedFormat then keeps the ordinary character
// format.
struct DoubleByteFormat {
    int font = -1; // \f number
    int sizeHalfPoints = 0;
    int bold = -1;
    int italic = -1;
};

// openGroup pushes a copy of the top entry and closeGroup pops it, so every field here is scoped
// to its braces.
struct GroupState {
    Dest dest = Dest::Text;
    CharFormat format;
    int fontNumber = -1; // RTF \f number; -1 means the document default
    ParagraphFormat para;
    int uc = 1;
    bool hidden = false;
    RunType runType = RunType::Loch;
    DoubleByteFormat db;
    bool inTable = false; // \intbl: the paragraph belongs to a table cell
};

// Destinations whose content is never shown.
constexpr std::array<std::string_view, 51> kSkippedDestinations = {
    "annotation", "atnauthor",  "atnid",     "atrfend",      "atrfstart",
    "author",     "bkmkend",    "bkmkstart", "buptim",       "colorschememapping",
    "comment",    "creatim",    "datastore", "do",           "doccomm",
    "docvar",     "falt",       "fldinst",   "footer",       "footerf",
    "footerl",    "footerr",    "footnote",  "ftncn",        "ftnsep",
    "ftnsepc",    "generator",  "header",    "headerf",      "headerl",
    "headerr",    "info",       "keywords",  "latentstyles", "listoverridetable",
    "listtable",  "nonshppict", "object",    "operator",     "panose",
    "pgdsctbl",   "pn",         "printim",   "revtbl",       "rsidtbl",
    "shp",        "stylesheet", "subject",   "themedata",    "title",
    "xmlnstbl",
};

bool isSkippedDestination(std::string_view word) {
    return std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
           kSkippedDestinations.end();
}

bool isUnderlineOn(std::string_view word) {
    static constexpr std::array<std::string_view, 17> kWords = {
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Returns 0 for words not in the table, and controlWord uses that 0 as "not a special character".
char32_t specialCharacter(std::string_view word) {
    struct Entry {
        std::string_view word;
        char32_t cp;
    };
    static constexpr std::array<Entry, 11> kTable = {{
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"zwbo", 0x200B},
    }};
    for (const Entry& e : kTable)
        if (e.word == word) return e.cp;
    return 0;
}

// Returns -1 for non-hex characters; pictureHex skips them and \' treats them as a cut escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Holds all the state of one parse; run is its only entry point.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    void run(Document& out) {
        // Anything before the first '{' is ignored; with no brace at all, i is npos and the loop
        // never runs.
        std::size_t i = data_.find('{');
        const std::size_t n = data_.size();
        while (i < n && !finished_) {
            const char c = data_[i];
            // Inside a group dropped for exceeding kMaxDepth, only braces are counted, until the
            // count returns to zero.
            if (overflow_ > 0) {
                if (c == '{') ++overflow_;
                if (c == '}') --overflow_;
                ++i;
                continue;
            }
            switch (c) {
            case '{':
                openGroup();
                ++i;
                break;
            case '}':
                closeGroup();
                ++i;
                break;
            case '\\':
                i = control(i + 1);
                break;
            case '\r':
            case '\n':
            // Raw line breaks and NUL bytes are not text in RTF.
            case '\0':
                ++i;
                break;
            // ';' ends an entry in the font and colour tables; anywhere else it is an ordinary
            // byte.
            case ';':
                if (state().dest == Dest::FontTable) {
                    commitFont();
                } else if (state().dest == Dest::ColorTable) {
                    commitColor();
                } else {
                    textByte(c);
                }
                ++i;
                break;
            default:
                i = plainBytes(i);
                break;
            }
        }
        // At the end of input, pending bytes are decoded, a last paragraph without \par is kept,
        // and cells of a row never closed by \row revert to plain paragraphs.
        flushBytes();
        if (!current_.runs.empty()) endParagraph();
        dropUnfinishedRow();
        for (Paragraph& p : doc_.paragraphs)
            normalize(p);
        out = std::move(doc_);
    }

private:
    GroupState& state() { return stack_.back(); }

    void openGroup() {
        flushBytes();
        // No state is pushed here, so the matching '}' is absorbed by the overflow counter and
        // never reaches closeGroup.
        if (stack_.size() >= kMaxDepth) {
            overflow_ = 1;
            return;
        }
        if (stack_.empty()) {
            stack_.emplace_back();
        } else {
            GroupState copy = stack_.back();
            stack_.push_back(copy);
        }
        skipUnits_ = 0;
    }

    void closeGroup() {
        flushBytes();
        if (stack_.empty()) return;
        // A font entry closed by '}' without a trailing ';' is still committed.
        if (state().dest == Dest::FontTable && fontPending_) commitFont();
        // Only the group that opened \pict finishes the picture; nested groups inside it closing
        // do not.
        if (picture_ && stack_.size() == pictureDepth_) finishPicture();
        // The root's paragraph format is saved before the pop, for the endParagraph that run makes
        // after the root has closed.
        if (stack_.size() == 1) rootPara_ = state().para;
        stack_.pop_back();
        skipUnits_ = 0;
        // Closing the root group stops run, so anything after it is ignored.
        if (stack_.empty()) finished_ = true;
    }

    // Takes a stretch of ordinary bytes at once; the common case in large files.
    std::size_t plainBytes(std::size_t i) {
        const std::size_t n = data_.size();
        std::size_t j = i;
        while (j < n) {
            char c = data_[j];
            if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n' || c == '\0' ||
                c == ';')
                break;
            ++j;
        }
        // Inside \pict, the characters are hex picture data, not text.
        if (!stack_.empty() && state().dest == Dest::Picture) {
            pictureHex(i, j == i ? i + 1 : j);
            return j == i ? i + 1 : j;
        }
        if (j == i) {
            textByte(data_[i]);
            return i + 1;
        }
        std::size_t k = i;
        while (k < j && skipUnits_ > 0) {
            --skipUnits_;
            ++k;
        }
        // The rest of the stretch is appended as raw bytes in one step; decoding waits for
        // flushBytes.
        if (k < j && acceptsText()) {
            startBytes();
            pending_.append(data_.data() + k, j - k);
        }
        return j;
    }

    // Font-table and link-table text is collected even though it is never shown; hidden (\v) body
    // text and all other destinations take none.
    bool acceptsText() {
        if (stack_.empty()) return false;
        const GroupState& s = state();
        switch (s.dest) {
        case Dest::Text:
            return !s.hidden;
        case Dest::FontTable:
        case Dest::LinkTable:
            return true;
        default:
            return false;
        }
    }

    void textByte(char c) {
        if (skipUnits_ > 0) {
            --skipUnits_;
            return;
        }
        if (!acceptsText()) return;
        // A literal tab in body text becomes a tab character and is not decoded as a byte.
        if (c == '\t' && state().dest == Dest::Text) {
            emitCodepoint('\t');
            return;
        }
        startBytes();
        pending_ += c;
    }

    // Bytes are decoded in the code page in force when they arrived.
    void startBytes() {
        // Only the first byte of a pending run fixes its code page, so anything that changes the
        // code page has to flush first.
        if (pending_.empty()) pendingCodepage_ = currentCodepage();
    }

    // Link-table bytes always use code page 936. Font-table bytes use the entry's \cpg, else its
    // \fcharset. Body bytes use the current font's \cpg, else its charset, else the document code
    // page.
    int currentCodepage() {
        const GroupState& s = state();
        if (s.dest == Dest::LinkTable) return 936;
        if (s.dest == Dest::FontTable) {
            if (fontCodepage_ > 0) return fontCodepage_;
            return codepageForCharset(fontCharset_, ansiCodepage_);
        }
        int index = fontIndexOf(effectiveFontNumber(s));
        if (index >= 0) {
            auto cpg = fontCodepages_.find(index);
            if (cpg != fontCodepages_.end()) return cpg->second;
            return codepageForCharset(doc_.fonts[index].charset, ansiCodepage_);
        }
        return ansiCodepage_;
    }

    static int effectiveFontNumber(const GroupState& s) {
        // After \dbch, a font given by \af replaces \f for double-byte text.
        if (s.runType == RunType::Dbch && s.db.font >= 0) return s.db.font;
        return s.fontNumber;
    }

    int fontIndexOf(int number) {
        // An unknown number yields -1, which callers treat as no font: the document code page, and
        // font index 0.
        if (number < 0) number = defaultFont_;
        auto it = fontNumbers_.find(number);
        return it == fontNumbers_.end() ? -1 : it->second;
    }

    void flushBytes() {
        if (pending_.empty()) return;
        // decoded_ is a member buffer that is reused across flushes.
        decoded_.clear();
        decoder_.decodeAppend(pendingCodepage_, pending_, decoded_);
        pending_.clear();
        emitUtf8(decoded_);
    }

    void emitUtf8(std::string_view utf8) {
        if (stack_.empty()) return;
        GroupState& s = state();
        switch (s.dest) {
        case Dest::Text:
            if (!s.hidden) appendText(current_, resolvedFormat(s), utf8);
            break;
        case Dest::FontTable:
            fontName_.append(utf8);
            break;
        case Dest::LinkTable:
            doc_.linkTable.append(utf8);
            break;
        // Text in any other destination is dropped.
        default:
            break;
        }
    }

    void emitCodepoint(char32_t cp) {
        // Pending bytes go out first so that this code point follows them in order.
        flushBytes();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            highSurrogate_ = cp;
            return;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            if (highSurrogate_ != 0)
                cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
            else
                cp = 0xFFFD;
        } else if (highSurrogate_ != 0) {
            scratch_.clear();
            appendUtf8(scratch_, 0xFFFD);
            emitUtf8(scratch_);
        }
        highSurrogate_ = 0;
        scratch_.clear();
        appendUtf8(scratch_, cp);
        emitUtf8(scratch_);
    }

    CharFormat resolvedFormat(const GroupState& s) {
        CharFormat f = s.format;
        // Under \dbch, the associated bold, italic and size override the group's format; an
        // unknown font resolves to index 0.
        if (s.runType == RunType::Dbch) {
            if (s.db.bold >= 0) f.bold = s.db.bold != 0;
            if (s.db.italic >= 0) f.italic = s.db.italic != 0;
            if (s.db.sizeHalfPoints > 0) f.sizeHalfPoints = s.db.sizeHalfPoints;
        }
        int index = fontIndexOf(effectiveFontNumber(s));
        f.font = index < 0 ? 0 : index;
        return f;
    }

    void endParagraph() {
        flushBytes();
        current_.format = stack_.empty() ? rootPara_ : state().para;
        // lineMultiple is kept only together with a nonzero lineSpacing.
        if (current_.format.lineSpacing == 0) current_.format.lineMultiple = false;
        const bool inTable = !stack_.empty() && state().inTable;
        // A table paragraph only records its cell here, and endRow assigns its table and row
        // later. Any other paragraph ends a row in progress, which reverts its cells to plain
        // paragraphs, and the next row then starts after this paragraph.
        if (inTable) {
            current_.cell = cellIndex_; // placed for real when its row ends
        } else {
            dropUnfinishedRow();
            rowStart_ = doc_.paragraphs.size() + 1;
        }
        doc_.paragraphs.push_back(std::move(current_));
        current_ = Paragraph{};
    }

    // Cells that never reached \row stay plain paragraphs.
    void dropUnfinishedRow() {
        // Only the cell index is cleared, for paragraphs from rowStart_ onward.
        for (std::size_t i = rowStart_; i < doc_.paragraphs.size(); ++i)
            doc_.paragraphs[i].cell = 0;
        cellIndex_ = 0;
    }

    // \cell ends the cell's last paragraph, even when \intbl was not given.
    void endCell() {
        if (!stack_.empty()) state().inTable = true;
        endParagraph();
        ++cellIndex_;
    }

    // \row: the paragraphs since the row began become its cells, in the table just before it
    // or in a new one.
    void endRow() {
        flushBytes();
        if (!current_.runs.empty()) endParagraph();
        const std::size_t end = doc_.paragraphs.size();
        const int cells = cellIndex_;
        cellIndex_ = 0;
        // If there are no paragraphs since the last row end, or no \cell, there is nothing to
        // place and the row start simply moves forward.
        if (rowStart_ >= end || cells == 0) {
            rowStart_ = end;
            return;
        }
        // A row joins the open table only if it starts exactly where that table's last row ended;
        // any paragraph in between starts a new table.
        if (openTable_ < 0 || tableEnd_ != rowStart_) {
            openTable_ = static_cast<int>(doc_.tables.size());
            doc_.tables.emplace_back();
        }
        Table& table = doc_.tables[static_cast<std::size_t>(openTable_)];
        // The row copies the definition in force, so one \trowd can serve several rows. Example:
        // \trleft0 with a single \cellx2000 and three cells gives edges 2000, 3440 and 4880;
        // surplus \cellx edges are cut to the cell count.
        TableRow def = rowDef_;
        // Every cell needs an edge; missing ones are an inch apart.
        while (def.cellRight.size() < static_cast<std::size_t>(cells))
            def.cellRight.push_back((def.cellRight.empty() ? def.leftEdge : def.cellRight.back()) +
                                    1440);
        def.cellRight.resize(static_cast<std::size_t>(cells));
        const int rowIndex = static_cast<int>(table.rows.size());
        table.rows.push_back(std::move(def));
        for (std::size_t i = rowStart_; i < end; ++i) {
            Paragraph& p = doc_.paragraphs[i];
            p.table = openTable_;
            p.row = rowIndex;
            // Paragraphs ended after the last \cell carry an index equal to cells, and are folded
            // into the last cell.
            p.cell = std::min(p.cell, cells - 1);
        }
        // tableEnd_ marks where a directly following row must begin in order to join this table.
        rowStart_ = tableEnd_ = end;
    }

    void pictureWord(std::string_view w, bool hasParam, int v) {
        if (!picture_) return;
        Picture& p = *picture_;
        // Sizes are clamped to 0..2^24, and a missing parameter gives 0.
        const int positive = hasParam ? std::clamp(v, 0, 1 << 24) : 0;
        if (w == "pngblip") {
            p.format = PictureFormat::Png;
            pictureKnown_ = true;
        } else if (w == "jpegblip") {
            p.format = PictureFormat::Jpeg;
            pictureKnown_ = true;
        } else if (w == "emfblip") {
            p.format = PictureFormat::Emf;
            pictureKnown_ = true;
        } else if (w == "wmetafile") {
            p.format = PictureFormat::Wmf;
            p.metafileMapping = hasParam ? std::clamp(v, 1, 8) : 8;
            pictureKnown_ = true;
        } else if (w == "picw") {
            p.sourceWidth = positive;
        } else if (w == "pich") {
            p.sourceHeight = positive;
        } else if (w == "picwgoal") {
            p.goalWidth = positive;
        } else if (w == "pichgoal") {
            p.goalHeight = positive;
        } else if (w == "picscalex") {
            p.scaleX = hasParam ? std::clamp(v, 1, 10000) : 100;
        } else if (w == "picscaley") {
            p.scaleY = hasParam ? std::clamp(v, 1, 10000) : 100;
        }
    }

    // Every two hex digits make one byte, and non-hex characters such as spaces are ignored. A
    // single digit at the end of a stretch waits in pictureNibble_ for the next stretch; e.g. "1f
    // 0" then "a" appends 0x1F, then 0x0A.
    void pictureHex(std::size_t from, std::size_t to) {
        if (!picture_) return;
        std::string& out = picture_->data;
        for (std::size_t k = from; k < to; ++k) {
            const int h = hexValue(data_[k]);
            if (h < 0) continue;
            if (pictureNibble_ < 0) {
                pictureNibble_ = h;
                continue;
            }
            // Reaching the limit discards the whole picture, and later hex is ignored because
            // picture_ is then empty.
            if (out.size() >= kMaxPictureBytes) {
                picture_.reset();
                return;
            }
            out += static_cast<char>(pictureNibble_ * 16 + h);
            pictureNibble_ = -1;
        }
    }

    void pictureBytes(std::string_view bytes) {
        // Callers check picture_ first; \bin data counts toward the same limit as hex.
        if (picture_->data.size() + bytes.size() > kMaxPictureBytes) {
            picture_.reset();
            return;
        }
        picture_->data.append(bytes);
    }

    // The picture's group closes: a known kind with bytes becomes a run of the text around it.
    void finishPicture() {
        std::optional<Picture> p = std::move(picture_);
        // A moved-from optional stays engaged, so it is reset explicitly to let the next \pict
        // start clean.
        picture_.reset();
        if (!p || !pictureKnown_ || p->data.empty() || stack_.size() < 2) return;
        // The group around the \pict group is still on the stack, one below the top.
        const GroupState& around = stack_[stack_.size() - 2];
        if (around.dest != Dest::Text || around.hidden) return;
        flushBytes();
        // A picture has no text: its run carries no format of its own.
        appendPicture(doc_, current_, CharFormat{}, std::move(*p));
    }

    void commitFont() {
        flushBytes();
        if (fontPending_) {
            // Spaces are trimmed at both ends, e.g. "  Body Font " becomes "Body Font".
            std::size_t end = fontName_.find_last_not_of(' ');
            fontName_.erase(end == std::string::npos ? 0 : end + 1);
            std::size_t begin = fontName_.find_first_not_of(' ');
            fontName_.erase(0, begin == std::string::npos ? fontName_.size() : begin);
            int index = static_cast<int>(doc_.fonts.size());
            doc_.fonts.push_back(Font{fontName_, fontCharset_});
            // A repeated \f number points at the newest entry, and the older Font stays in the
            // list.
            fontNumbers_[fontNumber_] = index;
            if (fontCodepage_ > 0) fontCodepages_[index] = fontCodepage_;
        }
        fontPending_ = false;
        fontName_.clear();
        // The per-entry fields are reset, so the next entry does not inherit this one's charset or
        // \cpg.
        fontCharset_ = kCharsetDefault;
        fontCodepage_ = 0;
    }

    void commitColor() {
        // An entry with no \red, \green or \blue, such as the usual leading ';', is stored as
        // nullopt, which means automatic.
        colors_.push_back(colorHas_ ? std::optional<Color>(colorNext_) : std::nullopt);
        colorHas_ = false;
        colorNext_ = Color{};
    }

    // Index 0 is the automatic colour; a missing entry reads as automatic too.
    std::optional<Color> colorAt(int index) const {
        if (index > 0 && static_cast<std::size_t>(index) < colors_.size()) return colors_[index];
        return std::nullopt;
    }

    // Parses the control word or symbol after a backslash at `i`; returns the next index.
    std::size_t control(std::size_t i) {
        const std::size_t n = data_.size();
        if (i >= n) return n;
        const char c = data_[i];
        if (isLetter(c)) {
            std::size_t start = i;
            while (i < n && isLetter(data_[i]))
                ++i;
            // At most one letter beyond the limit is kept, enough for the length check below to
            // reject the word; all letters are still consumed.
            std::string_view word = data_.substr(start, std::min(i - start, kMaxWordLength + 1));
            bool hasParam = false;
            bool negative = false;
            long long value = 0;
            // A '-' counts as a sign only when a digit follows; otherwise it is left as text.
            if (i < n && data_[i] == '-' && i + 1 < n && isDigit(data_[i + 1])) {
                negative = true;
                ++i;
            }
            while (i < n && isDigit(data_[i])) {
                hasParam = true;
                // Digits stop adding once the value passes 1e11 but are still consumed, and the
                // clamp then pins the value to the int range; e.g. \fs99999999999999 gives
                // INT_MAX.
                if (value < 100000000000LL) value = value * 10 + (data_[i] - '0');
                ++i;
            }
            // One space after a word belongs to the delimiter and is not text.
            if (i < n && data_[i] == ' ') ++i;
            if (negative) value = -value;
            value = std::clamp<long long>(value, INT_MIN, INT_MAX);
            // \* applies only to the control word immediately after it.
            bool optional = optional_;
            optional_ = false;
            if (word.size() > kMaxWordLength) return i; // no such word
            return controlWord(word, hasParam, static_cast<int>(value), optional, i);
        }
        // Any symbol other than \* clears the flag.
        optional_ = c == '*';
        switch (c) {
        case '\'': {
            // If the first hex digit is missing, only the quote is dropped; if the second is
            // missing, the quote and the first digit are dropped.
            int hi = i + 1 < n ? hexValue(data_[i + 1]) : -1;
            int lo = i + 2 < n ? hexValue(data_[i + 2]) : -1;
            if (hi < 0) return i + 1;
            if (lo < 0) return i + 2; // a cut escape: drop it
            char byte = static_cast<char>(hi * 16 + lo);
            if (skipUnits_ > 0) {
                --skipUnits_;
            } else if (byte != '\0' && acceptsText()) {
                // Straight into the byte buffer: \'3b in a font name is a byte, not markup.
                startBytes();
                pending_ += byte;
            }
            return i + 3;
        }
        case '\\':
        case '{':
        case '}':
            // An escaped backslash or brace is a literal byte, and it also counts as a fallback
            // unit.
            if (skipUnits_ > 0) {
                --skipUnits_;
            } else if (acceptsText()) {
                startBytes();
                pending_ += c;
            }
            return i + 1;
        case '~':
            unicodeSymbol(0xA0);
            return i + 1;
        case '_':
            unicodeSymbol(0x2011);
            return i + 1;
        case '\r':
        case '\n':
            // A backslash before a raw line break ends the paragraph, just as \par does.
            if (state().dest == Dest::Text) endParagraph();
            return i + 1;
        default:
            return i + 1; // \*, \-, \:, \| and unknown symbols
        }
    }

    // \~ and \_ are consumed as a fallback unit when a skip is pending; otherwise they emit their
    // code point.
    void unicodeSymbol(char32_t cp) {
        if (skipUnits_ > 0) {
            --skipUnits_;
            return;
        }
        if (acceptsText()) emitCodepoint(cp);
    }

    std::size_t controlWord(std::string_view w, bool hasParam, int v, bool optional,
                            std::size_t next) {
        GroupState& s = state();
        // \bin is handled before the Skip check, so its bytes are stepped over even inside a
        // skipped group. A negative or missing length skips nothing, and a length past the end
        // stops at the end.
        if (w == "bin") {
            // Binary data is never text; skip it unless it is a picture's.
            flushBytes();
            std::size_t len = v > 0 ? static_cast<std::size_t>(v) : 0;
            std::size_t end = std::min(data_.size(), next + len);
            if (s.dest == Dest::Picture && picture_) pictureBytes(data_.substr(next, end - next));
            return end;
        }
        // In a skipped group every other word is ignored, including ones that would open
        // destinations, and nested groups inherit Skip.
        if (s.dest == Dest::Skip) return next;
        flushBytes();

        if (s.dest == Dest::Picture) {
            pictureWord(w, hasParam, v);
            // Inside \pict, only a word after \* can change the destination; e.g. {\*\blipuid ...}
            // skips that inner group.
            return optional ? destinationOrSkip(w, optional, next) : next;
        }

        if (s.dest == Dest::ColorTable) {
            // Colour components are clamped to 0..255.
            if (w == "red")
                colorNext_.r = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            else if (w == "green")
                colorNext_.g = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            else if (w == "blue")
                colorNext_.b = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            else
                return destinationOrSkip(w, optional, next);
            colorHas_ = true;
            return next;
        }
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                // A new \f arriving after a name has been collected commits the previous entry,
                // for tables whose entries lack ';'.
                if (fontPending_ && !fontName_.empty()) commitFont();
                fontPending_ = true;
                fontNumber_ = v;
            } else if (w == "fcharset") {
                fontCharset_ = v;
            } else if (w == "cpg") {
                fontCodepage_ = v;
            } else if (w == "u") {
                unicode(v);
            } else if (w == "uc") {
                s.uc = std::clamp(v, 0, 16);
            } else {
                return destinationOrSkip(w, optional, next);
            }
            return next;
        }
        if (s.dest == Dest::LinkTable) {
            if (w == "u")
                unicode(v);
            else if (w == "uc")
                s.uc = std::clamp(v, 0, 16);
            return next;
        }

        // Body text.
        const bool on = !hasParam || v != 0;
        if (w == "par") {
            endParagraph();
        } else if (w == "line") {
            emitPlain('\n');
        } else if (w == "cell") {
            endCell();
        } else if (w == "row") {
            endRow();
        } else if (w == "tab" || w == "nestcell") {
            emitPlain('\t'); // a nested table's cells stay text of the outer cell
        } else if (w == "nestrow") {
            // Nested rows only end a paragraph, which stays in the outer cell; they never become
            // table rows.
            endParagraph();
        } else if (w == "intbl") {
            s.inTable = on;
        } else if (w == "trowd") {
            // A new definition starts empty; \cellx edges accumulate until the next \trowd.
            rowDef_ = TableRow{};
        } else if (w == "cellx") {
            // Edges beyond kMaxCells are ignored.
            if (rowDef_.cellRight.size() < kMaxCells) rowDef_.cellRight.push_back(v);
        } else if (w == "trleft") {
            rowDef_.leftEdge = v;
        } else if (w == "trgaph") {
            rowDef_.cellGap = v;
        } else if (w == "u") {
            unicode(v);
        } else if (w == "uc") {
            s.uc = std::clamp(v, 0, 16);
        } else if (w == "plain") {
            s.format = CharFormat{};
            s.fontNumber = -1;
            s.hidden = false;
            s.runType = RunType::Loch;
            s.db = DoubleByteFormat{};
        } else if (w == "loch" || w == "ltrch") {
            s.runType = RunType::Loch;
        } else if (w == "hich") {
            s.runType = RunType::Hich;
        } else if (w == "dbch") {
            s.runType = RunType::Dbch;
        } else if (w == "rtlch") {
            s.runType = RunType::Rtl;
        } else if (w == "af" || w == "afs" || w == "ab" || w == "ai") {
            // Associated properties are kept only after \dbch; after \loch, \hich or \rtlch they
            // are ignored.
            if (s.runType == RunType::Dbch) {
                if (w == "af")
                    s.db.font = v;
                else if (w == "afs")
                    s.db.sizeHalfPoints = hasParam && v > 0 ? std::min(v, 3276) : 0;
                else if (w == "ab")
                    s.db.bold = on ? 1 : 0;
                else
                    s.db.italic = on ? 1 : 0;
            }
        } else if (w == "pard") {
            // \pard also leaves table mode, so every table paragraph must repeat \intbl.
            s.para = ParagraphFormat{};
            s.inTable = false;
        } else if (w == "b") {
            s.format.bold = on;
        } else if (w == "i") {
            s.format.italic = on;
        } else if (w == "ulnone") {
            s.format.underline = false;
        } else if (isUnderlineOn(w)) {
            s.format.underline = on;
        } else if (w == "strike" || w == "striked") {
            s.format.strike = on;
        } else if (w == "v") {
            s.hidden = on;
        } else if (w == "fs") {
            // \fs without a positive parameter keeps the current size; sizes are capped at 3276
            // half-points, the same cap \afs uses.
            if (hasParam && v > 0) s.format.sizeHalfPoints = std::min(v, 3276);
        } else if (w == "f") {
            s.fontNumber = v;
        } else if (w == "cf") {
            s.format.color = colorAt(v);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            s.format.background = colorAt(v);
        } else if (w == "ql") {
            s.para.align = Align::Left;
        } else if (w == "qc") {
            s.para.align = Align::Center;
        } else if (w == "qr") {
            s.para.align = Align::Right;
        } else if (w == "qj" || w == "qd") {
            s.para.align = Align::Justify;
        } else if (w == "li" || w == "lin") {
            s.para.leftIndent = v;
        } else if (w == "ri" || w == "rin") {
            s.para.rightIndent = v;
        } else if (w == "fi") {
            s.para.firstIndent = v;
        } else if (w == "sb") {
            s.para.spaceBefore = v;
        } else if (w == "sa") {
            s.para.spaceAfter = v;
        } else if (w == "sl") {
            s.para.lineSpacing = v;
        } else if (w == "slmult") {
            // Only \slmult1 turns on multiple spacing; \slmult0 or any other value turns it off.
            s.para.lineMultiple = v == 1;
        } else if (w == "deff") {
            defaultFont_ = v;
        } else if (w == "ansicpg") {
            // \ansicpg with zero or a negative value keeps the previous code page.
            if (v > 0) ansiCodepage_ = v;
        } else if (w == "ansi") {
            ansiCodepage_ = 1252;
        } else if (w == "mac") {
            ansiCodepage_ = 10000;
        } else if (w == "pc") {
            ansiCodepage_ = 437;
        } else if (w == "pca") {
            ansiCodepage_ = 850;
        } else if (char32_t cp = specialCharacter(w)) {
            emitPlain(cp);
        } else {
            return destinationOrSkip(w, optional, next);
        }
        return next;
    }

    // A word that opens a destination, or an unknown word (ignored; after \* its group is
    // skipped whole).
    std::size_t destinationOrSkip(std::string_view w, bool optional, std::size_t next) {
        GroupState& s = state();
        // A second \colortbl clears the colours read before it, and a second \fonttbl drops the
        // entry still pending.
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
            fontPending_ = false;
            fontName_.clear();
        } else if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            colors_.clear();
            colorHas_ = false;
            colorNext_ = Color{};
        } else if (w == "qklinks") {
            s.dest = Dest::LinkTable;
            doc_.linkTable.clear();
        } else if (w == "pict" && s.dest == Dest::Text && !s.hidden) {
            s.dest = Dest::Picture;
            picture_ = Picture{};
            pictureKnown_ = false;
            pictureNibble_ = -1;
            // The stack size of the group holding \pict is recorded; closeGroup compares against
            // it to finish the picture.
            pictureDepth_ = stack_.size();
        } else if (w == "shppict") {
            // The picture of a shape, with a plain copy in \nonshppict (skipped) for older
            // readers: its \pict is the one to show.
        } else if (optional || isSkippedDestination(w)) {
            s.dest = Dest::Skip;
        }
        return next;
    }

    void emitPlain(char32_t cp) {
        // Explicit characters such as \tab or \line cancel a pending fallback skip instead of
        // being consumed by it.
        if (skipUnits_ > 0) skipUnits_ = 0;
        if (acceptsText()) emitCodepoint(cp);
    }

    void unicode(int v) {
        if (v == 0) return;
        char32_t cp = static_cast<char32_t>(v < 0 ? v + 65536 : v);
        if (v < -32768 || v > 0x10FFFF) cp = 0xFFFD;
        skipUnits_ = 0;
        if (acceptsText()) emitCodepoint(cp);
        skipUnits_ = state().uc;
    }

    static constexpr std::size_t kMaxCells = 63; // as many as a row can hold

    // Only a view is kept, so the input must stay alive for the whole run.
    std::string_view data_;
    Document doc_;
    Paragraph current_;

    TableRow rowDef_;          // the row definition in force (\trowd ... \cellx)
    int cellIndex_ = 0;        // the cell the next paragraph ends in
    std::size_t rowStart_ = 0; // first paragraph of the row being read
    int openTable_ = -1;       // the table the next row joins when it follows directly
    std::size_t tableEnd_ = 0; // one past that table's last paragraph

    std::optional<Picture> picture_;
    bool pictureKnown_ = false; // a kind this reader keeps (PNG, JPEG, WMF, EMF)
    // -1 when no half byte is waiting; otherwise it holds the high nibble of the next picture
    // byte.
    int pictureNibble_ = -1;
    std::size_t pictureDepth_ = 0;
    std::vector<GroupState> stack_;
    ParagraphFormat rootPara_; // for a last paragraph without \par after the root closed
    // Depth inside a group dropped for exceeding kMaxDepth; while nonzero, parsing is suspended.
    std::size_t overflow_ = 0;
    bool finished_ = false;
    // Set by \* and read only by the next control word.
    bool optional_ = false;
    int skipUnits_ = 0;
    // High surrogate waiting for its low half, or 0 when there is none.
    char32_t highSurrogate_ = 0;

    int ansiCodepage_ = 1252;
    int defaultFont_ = 0;
    std::unordered_map<int, int> fontNumbers_;   // \f number -> index in doc_.fonts
    std::unordered_map<int, int> fontCodepages_; // index -> explicit \cpg
    std::vector<std::optional<Color>> colors_;

    // State of the font-table entry being read; commitFont turns it into a Font and resets it.
    bool fontPending_ = false;
    int fontNumber_ = 0;
    int fontCharset_ = kCharsetDefault;
    int fontCodepage_ = 0;
    std::string fontName_;

    // Colour-table entry being read; commitColor stores it and resets it.
    bool colorHas_ = false;
    Color colorNext_;

    CodepageDecoder decoder_;
    std::string pending_;
    // Code page of the bytes in pending_, fixed when the first of them arrived.
    int pendingCodepage_ = 1252;
    std::string decoded_;
    std::string scratch_;
};

} // namespace

bool looksLikeRtf(std::string_view data) {
    std::size_t i = 0;
    // A UTF-8 byte order mark and leading whitespace may come before "{\rtf"; the match is
    // case-sensitive and needs no version digit.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.substr(i, 5) == "{\\rtf";
}

Status readRtf(std::string_view data, Document& out) {
    // out is reset even when the input is rejected, leaving an empty Document.
    out = Document{};
    if (!looksLikeRtf(data)) return Status::error("not an RTF document");
    Reader reader(data);
    reader.run(out);
    // Once the header matches, the result is always success, and the document holds whatever the
    // reader could parse.
    return {};
}

} // namespace qk::rtf
