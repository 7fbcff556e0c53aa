/*
 * Splits GBK text into one-byte or two-byte units, each with a kind, then rebuilds the text in two
 * passes. The first pass copies the title line and drops spaces. The second joins or keeps line
 * breaks with a small state machine driven by what came before.
 */
#include "view/text_tidy.h"

#include <vector>

#include "shell/gbk.h"
#include "view/gbk_literal.h"

namespace qk::view {

namespace {

enum class Unit { Space, WideSpace, Break, SentenceEnd, Wide, Comma, Other };

struct Piece {
    std::string_view bytes;
    Unit unit;
};

// A byte of 0x80 or more takes the next byte with it as one double-byte unit. CR LF and a lone LF
// are breaks; a lone CR counts as Other.
std::vector<Piece> split(std::string_view s) {
    static const std::string wideSpace = G("　");
    static const std::string ends[] = {G("。"), G("？"), G("；"), G("：")};
    std::vector<Piece> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 && i + 1 < s.size()) {
            std::string_view u = s.substr(i, 2);
            Unit kind = Unit::Wide;
            if (u == wideSpace) kind = Unit::WideSpace;
            for (const auto& e : ends)
                if (u == e) kind = Unit::SentenceEnd;
            out.push_back({u, kind});
            i += 2;
        } else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out.push_back({s.substr(i, 2), Unit::Break});
            i += 2;
        } else if (c == '\n') {
            out.push_back({s.substr(i, 1), Unit::Break});
            ++i;
        } else {
            Unit kind = Unit::Other;
            if (c == ' ')
                kind = Unit::Space;
            else if (c == '!')
                kind = Unit::SentenceEnd;
            else if (c == ',')
                kind = Unit::Comma;
            out.push_back({s.substr(i, 1), kind});
            ++i;
        }
    }
    return out;
}

// True for Wide, WideSpace and the two-byte sentence ends; false for the ASCII '!'.
bool isDoubleByte(const Piece& p) {
    return p.bytes.size() == 2 && static_cast<unsigned char>(p.bytes[0]) >= 0x80;
}

} // namespace

std::string datazl(std::string_view text) {
    std::vector<Piece> units = split(text);
    std::string out;
    std::size_t i = 0;

    // Phase 1: the title line.
    bool seenWide = false;
    const Piece* lastKept = nullptr;
    // Before the first double-byte character other than wideSpace, spaces and breaks are dropped
    // but ASCII text is kept. After that, a space is dropped when it follows a double-byte unit or
    // another space, unless that unit ends a sentence.
    for (; i < units.size(); ++i) {
        const Piece& u = units[i];
        bool space = u.unit == Unit::Space || u.unit == Unit::WideSpace;
        if (!seenWide) {
            if (isDoubleByte(u) && u.unit != Unit::WideSpace)
                seenWide = true;
            else if (space || u.unit == Unit::Break)
                continue;
        }
        if (seenWide && u.unit == Unit::Break) {
            out.append(u.bytes);
            ++i;
            break;
        }
        if (space && lastKept) {
            bool afterEnd = lastKept->unit == Unit::SentenceEnd;
            bool afterWideOrSpace = isDoubleByte(*lastKept) || lastKept->unit == Unit::Space ||
                                    lastKept->unit == Unit::WideSpace;
            if (afterWideOrSpace && !afterEnd) continue;
        }
        out.append(u.bytes);
        lastKept = &u;
    }

    // Phase 2: the rest, driven by what the previous unit left behind.
    int state = 5;
    for (; i < units.size(); ++i) {
        const Piece& u = units[i];
        switch (u.unit) {
        case Unit::Space:
            if (state == 0)
                out.append(u.bytes);
            else if (state == 4)
                out += "\r\n";
            state = 2;
            break;
        case Unit::WideSpace:
            if (state == 0) out.append(u.bytes);
            state = 2;
            break;
        case Unit::Break:
            // Example: after "。" three breaks keep two (state 0 to 1 to 5, then the third is
            // dropped), while "甲\r\n乙" loses its break (state 2 to 4) and becomes "甲乙".
            if (state == 0 || state == 1 || state == 4) out.append(u.bytes);
            if (state == 0)
                state = 1;
            else if (state == 1 || state == 4 || state == 5)
                state = 5;
            else if (state == 2)
                state = 4;
            break;
        case Unit::SentenceEnd:
            out.append(u.bytes);
            state = 0;
            break;
        case Unit::Wide:
        case Unit::Comma:
            out.append(u.bytes);
            state = 2;
            break;
        case Unit::Other:
            out.append(u.bytes);
            state = 0;
            break;
        }
    }
    return out;
}

} // namespace qk::view
