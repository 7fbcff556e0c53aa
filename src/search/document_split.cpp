/*
 * Turns one long text into catalog entries. splitLines breaks the text into lines, and splitPieces
 * groups them into pieces that each start at a line the pattern matches. addPieces then adds every
 * piece as a rich-text entry and saves its data file. Each add uses the previous new entry as its
 * anchor, so the order of the pieces decides where the entries land.
 */
#include "search/document_split.h"

#include "shell/gbk.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_writer.h"

namespace qk::search {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        // A CR followed by LF counts as one ending, so "a\r\nb\r\n" gives two lines, while
        // "a\n\nb" keeps the empty middle line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

bool blank(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (!gbk::trim(l).empty()) return false;
    return true;
}

} // namespace

std::vector<std::string> splitPieces(const std::vector<std::string>& lines,
                                     const WildcardPattern& pattern) {
    std::vector<std::string> pieces;
    std::vector<std::string> buffer;
    bool matched = false;
    for (const std::string& line : lines) {
        if (pattern.matches(line)) {
            // Lines before the first match stay in the buffer and open the first piece, and each
            // later match closes the buffer. For example, x, M1, y, M2, z give "x M1 y" and "M2
            // z", each joined with CR LF; with no match at all the text is one piece.
            if (matched) {
                pieces.push_back(joinLines(buffer));
                buffer.clear();
            }
            matched = true;
        }
        buffer.push_back(line);
    }
    if (!buffer.empty() && !blank(buffer)) pieces.push_back(joinLines(buffer));
    return pieces;
}

SplitResult addPieces(catalog::CatalogBook& book, catalog::CatalogNode* selected,
                      const std::vector<std::string>& pieces, const SplitPlaces& places) {
    SplitResult out;
    catalog::CatalogNode* anchor = selected;
    for (const std::string& piece : pieces) {
        if (auto full = catalog::checkEntryLimit(book.tree); full.refused()) {
            out.status = Status::error(full.message);
            return out;
        }
        catalog::AddRequest req;
        req.mode = catalog::AddMode::before;
        req.selected = anchor;
        req.file = std::string(catalog::kNoFileWord);
        req.richTextShown = true;
        req.editorText = piece;
        catalog::AddResult added = catalog::myaddml(book, req, places.settings);
        if (!added.node) {
            out.status =
                Status::error(added.message.empty() ? "the entry was not added" : added.message);
            return out;
        }
        catalog::CatalogNode* node = added.node;
        // The node is recorded before its data file is saved, so after a failed save it stays in
        // added with the earlier ones.
        out.added.push_back(node);
        // The next piece goes before this one, which puts the pieces in reverse document order.
        anchor = node;

        std::string why;
        auto dataFile = store::dataFilePath(places.working, node->record(), &why);
        if (!dataFile) {
            out.status = Status::error(why);
            return out;
        }
        store::CurrentEntry current;
        current.header = store::EntryHeader::fresh(node->record());
        store::ChangeFlags flags;
        store::SaveContext ctx{*dataFile, book.keys, places.now};
        const std::string rtfText = rtf::writeRtf(rtf::documentFromPlainText(piece));
        store::SaveOutcome saved =
            store::savedata(node->record(), current, flags, rtfText, false, places.scratch, ctx);
        if (!saved.ok()) {
            out.status = saved.tooLarge ? Status::error(store::kTextTooLargeText) : saved.status;
            return out;
        }
        // The book is marked changed after each saved piece rather than once at the end, so a stop
        // partway still counts as a change.
        book.markChanged();
    }
    out.status = Status();
    return out;
}

} // namespace qk::search
