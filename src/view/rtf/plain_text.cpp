/*
 * Converts between GBK plain text and the rich-text Document. Reading splits the text on line ends
 * into paragraphs in the default format; writing takes plainText and turns each '\n' into CR LF
 * before converting back to GBK.
 */
#include "view/rtf/plain_text.h"

#include "shell/gbk.h"

namespace qk::rtf {

Document documentFromPlainText(std::string_view gbk) {
    Document doc;
    if (gbk.empty()) return doc;
    const std::string utf8 = gbk::toUtf8(gbk);
    std::string_view text = utf8;
    std::size_t start = 0;
    const CharFormat format;
    auto addLine = [&](std::size_t end) {
        Paragraph p;
        appendText(p, format, text.substr(start, end - start));
        doc.paragraphs.push_back(std::move(p));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            addLine(i);
            // CR LF counts as one break: "a\r\n\r\nb" gives paragraphs "a", "" and "b".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        } else if (text[i] == '\n') {
            addLine(i);
            start = i + 1;
        }
    }
    // The text after the last break is always added, so "a\r\n" gives "a" plus an empty paragraph
    // with no runs.
    addLine(text.size());
    return doc;
}

std::string documentToPlainText(const Document& document) {
    // Table cells of a row come out tab-separated on one line; pictures have no text.
    std::string utf8;
    for (char c : plainText(document)) {
        if (c == '\n')
            utf8 += "\r\n";
        else
            utf8 += c;
    }
    return gbk::fromUtf8(utf8);
}

} // namespace qk::rtf
