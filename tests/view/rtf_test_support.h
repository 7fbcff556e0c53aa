/*
 * Gives the RTF tests readable failure output and small builders. The PrintTo overloads sit in the
 * rich-text namespace, where gtest finds them by argument-dependent lookup. Document's printer
 * calls Paragraph's, Paragraph's calls Run's, Run's calls CharFormat's, and CharFormat's calls
 * Color's, so a failed Document comparison prints every font, paragraph format and run. The
 * rtftest helpers build runs and paragraphs and locate test data files.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "view/rtf/rich_text.h"

// Readable failure output and small builders for the RTF tests.
namespace qk::rtf {

// The channels are cast to int so that uint8_t values print as numbers, not characters.
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

inline void PrintTo(const CharFormat& f, std::ostream* os) {
    *os << "{font " << f.font << " size " << f.sizeHalfPoints << (f.bold ? " b" : "")
        << (f.italic ? " i" : "") << (f.underline ? " ul" : "") << (f.strike ? " s" : "");
    if (f.color) {
        *os << " fg ";
        PrintTo(*f.color, os);
    }
    if (f.background) {
        *os << " bg ";
        PrintTo(*f.background, os);
    }
    *os << "}";
}

inline void PrintTo(const Run& r, std::ostream* os) {
    // The picture index is printed only when it is 0 or more.
    if (r.picture >= 0) *os << "picture " << r.picture << " ";
    *os << "\"" << r.text << "\"";
    PrintTo(r.format, os);
}

inline void PrintTo(const Paragraph& p, std::ostream* os) {
    const ParagraphFormat& f = p.format;
    *os << "\n  para(align " << int(f.align) << " li " << f.leftIndent << " ri " << f.rightIndent
        << " fi " << f.firstIndent << " sb " << f.spaceBefore << " sa " << f.spaceAfter << " sl "
        << f.lineSpacing << (f.lineMultiple ? " mult" : "") << ")";
    // The table, row and cell are printed only for paragraphs whose table index is 0 or more.
    if (p.table >= 0) *os << " table " << p.table << " row " << p.row << " cell " << p.cell;
    for (const Run& r : p.runs) {
        *os << " ";
        PrintTo(r, os);
    }
}

inline void PrintTo(const Document& d, std::ostream* os) {
    *os << "fonts:";
    for (const Font& f : d.fonts)
        *os << " [" << f.name << "/" << f.charset << "]";
    for (const Paragraph& p : d.paragraphs)
        PrintTo(p, os);
    if (!d.linkTable.empty()) *os << "\n  links: " << d.linkTable;
}

} // namespace qk::rtf

namespace rtftest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode so \r\n and high bytes are kept. A file that cannot be
    // opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string dataPath(const std::string& name) {
    // QKBOOK_TEST_DATA_DIR must be defined by the build as something a std::string can be built
    // from, such as a string literal.
    return std::string(QKBOOK_TEST_DATA_DIR) + "/rtf/" + name;
}

inline qk::rtf::Run run(std::string text, qk::rtf::CharFormat f = {}) {
    return qk::rtf::Run{std::move(text), f};
}

inline qk::rtf::CharFormat boldFormat() {
    qk::rtf::CharFormat f;
    f.bold = true;
    return f;
}

inline qk::rtf::Paragraph para(std::vector<qk::rtf::Run> runs, qk::rtf::ParagraphFormat f = {}) {
    return qk::rtf::Paragraph{f, std::move(runs)};
}

} // namespace rtftest
