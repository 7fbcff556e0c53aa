/*
 * Builds and flattens the rich-text model. appendText and appendPicture grow a paragraph run by
 * run, normalize brings runs from any source into the merged form, plainText and paragraphText
 * read the text back, and fontIndex finds or registers a font by name. Picture runs never merge
 * with neighbours and keep their index into Document::pictures.
 */
#include "view/rtf/rich_text.h"

namespace qk::rtf {

void normalize(Paragraph& paragraph) {
    std::vector<Run> merged;
    merged.reserve(paragraph.runs.size());
    for (Run& run : paragraph.runs) {
        // A picture run keeps its place; any text it carried is dropped.
        if (run.picture >= 0) {
            run.text.clear();
            merged.push_back(std::move(run));
            continue;
        }
        // Dropping empty runs lets runs that only they separated merge: "a", "", "b" in one format
        // become "ab".
        if (run.text.empty()) continue;
        // Only the last kept run is compared, so formats A, B, A stay three runs.
        if (!merged.empty() && merged.back().picture < 0 && merged.back().format == run.format)
            merged.back().text += run.text;
        else
            merged.push_back(std::move(run));
    }
    paragraph.runs = std::move(merged);
}

void normalize(Document& document) {
    for (Paragraph& p : document.paragraphs)
        normalize(p);
}

void appendText(Paragraph& paragraph, const CharFormat& format, std::string_view utf8) {
    if (utf8.empty()) return;
    // Text is never appended to a picture run, even one of the same format.
    if (!paragraph.runs.empty() && paragraph.runs.back().picture < 0 &&
        paragraph.runs.back().format == format)
        paragraph.runs.back().text.append(utf8);
    else
        paragraph.runs.push_back(Run{std::string(utf8), format});
}

void appendPicture(Document& document, Paragraph& paragraph, const CharFormat& format,
                   Picture picture) {
    document.pictures.push_back(std::move(picture));
    // The index is taken after push_back, so the run points at the picture just added.
    paragraph.runs.push_back(
        Run{std::string(), format, static_cast<int>(document.pictures.size() - 1)});
}

namespace {

bool nextCellOfTheRow(const Paragraph& before, const Paragraph& p) {
    // A different cell number marks the next cell; paragraphs within one cell are joined by '\n'
    // instead.
    return before.table >= 0 && p.table == before.table && p.row == before.row &&
           p.cell != before.cell;
}

} // namespace

std::string paragraphText(const Paragraph& paragraph) {
    std::string out;
    for (const Run& run : paragraph.runs)
        out += run.text;
    return out;
}

std::string plainText(const Document& document) {
    std::string out;
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        // The separator depends on each pair: three cells of one row followed by a plain paragraph
        // give "a\tb\tc\nd".
        if (i > 0)
            out +=
                nextCellOfTheRow(document.paragraphs[i - 1], document.paragraphs[i]) ? '\t' : '\n';
        for (const Run& run : document.paragraphs[i].runs)
            out += run.text;
    }
    return out;
}

int fontIndex(Document& document, const std::string& name, int charset) {
    // Fonts match by name alone; a later call's charset for an existing name is ignored.
    for (std::size_t i = 0; i < document.fonts.size(); ++i)
        if (document.fonts[i].name == name) return static_cast<int>(i);
    document.fonts.push_back(Font{name, charset});
    return static_cast<int>(document.fonts.size() - 1);
}

} // namespace qk::rtf
