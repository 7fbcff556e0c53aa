/*
 * Adds one entry to a book's catalog from an add request: it checks the entry limit, picks the
 * name through the configured or default name rules, places the node relative to the selection and
 * builds its record. The result tells the caller where the content comes from. The node is
 * inserted before any content is taken, so the caller fills it afterwards from contentFile or the
 * editor.
 */
#include "catalog/editing/add_entry.h"

#include "catalog/content_kinds.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"
#include "shell/gbk.h"

namespace qk::catalog {

namespace {

constexpr std::size_t kNameMax = 250;

// Default name rule: the first non-blank line, cleaned of line breaks and passed through gbk::cut
// with 250, or the unnamed text in GBK when nothing is left.
std::string defaultNameRule(std::string_view text) {
    std::string name = gbk::cut(cleanEntryName(firstNonBlankLine(text)), kNameMax);
    return name.empty() ? gbk::fromUtf8(msg::kUnnamed) : name;
}

// Both slash kinds end the folder part; an extension is dropped only when the dot is not the first
// character, so "C:\docs\report.v2.txt" gives "report.v2" and ".profile" stays whole.
std::string defaultFileNameRule(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return cleanEntryName(base);
}

Attach attachFor(AddMode mode) {
    switch (mode) {
    case AddMode::child:
        return Attach::AddChild;
    case AddMode::before:
        return Attach::Insert;
    case AddMode::after:
        break;
    }
    return Attach::Add;
}

} // namespace

// Empty input runs one pass with an empty line and returns empty; a "\r\n" pair yields an empty
// line between its two characters, which is skipped.
std::string firstNonBlankLine(std::string_view text) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line = gbk::trim(text.substr(pos, end - pos));
        if (!line.empty()) return line;
        pos = end + 1;
    }
    return {};
}

std::string cleanEntryName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '\r' && c != '\n') out += c;
    return gbk::trim(out);
}

// Example: a tree of 49999 entries may take 1 more, but adding 2 is refused.
EditResult checkEntryLimit(const CatalogTree& tree, std::size_t adding) {
    if (tree.size() + adding > kMaxEntries) return EditResult::refuse(msg::kCatalogFull);
    return {};
}

AddResult myaddml(CatalogBook& book, const AddRequest& request, const AddSettings& settings) {
    AddResult result;
    if (EditResult limit = checkEntryLimit(book.tree); limit.refused()) {
        static_cast<EditResult&>(result) = limit;
        return result;
    }
    CatalogTree& tree = book.tree;

    // The name: given, else from the file, else from the editor's first line; the text then
    // passes the name rule.
    const NameRule& rule = settings.nameRule ? settings.nameRule : NameRule(defaultNameRule);
    // kNoFileWord is a marker, not a path: it gives an entry with no content, and its text is not
    // used for the name.
    bool emptyWord = request.file == kNoFileWord;
    std::string text;
    if (!request.name.empty())
        text = request.name;
    else if (!request.file.empty() && !emptyWord)
        text = settings.fileNameRule ? settings.fileNameRule(request.file)
                                     : defaultFileNameRule(request.file);
    else if (request.richTextShown)
        text = firstNonBlankLine(request.editorText);
    std::string name = rule(text);

    // A selection not in this tree is ignored and the node goes to the top level; an empty tree
    // always appends.
    CatalogNode* anchor = inTree(tree, request.selected) ? request.selected : nullptr;
    Attach mode = tree.empty() ? Attach::Add : attachFor(request.mode);

    NewEntryOptions opt;
    opt.creator = settings.creator;
    opt.entriesBefore = tree.size();
    opt.now = settings.now;
    opt.richTextActive = request.richTextShown;
    // Icon settings are stored offset by 2, except that a selected icon of 0 stays 0.
    opt.imageIndex = static_cast<std::uint8_t>(settings.defaultIcon + 2);
    opt.selectedImageIndex = settings.defaultSelectedIcon != 0
                                 ? static_cast<std::uint8_t>(settings.defaultSelectedIcon + 2)
                                 : 0;
    EntryRecord record = EntryRecord::makeNew(opt);
    record.setLinkKind(0);

    if (emptyWord) {
        record.setContentKind(0);
        record.setDataLength(0);
        result.content = NewContent::emptyEntry;
    } else if (!request.file.empty()) {
        result.content = NewContent::takeFile;
        result.contentFile = request.file;
    } else if (!request.templateFile.empty()) {
        result.content = NewContent::takeFile;
        result.contentFile = request.templateFile;
    } else {
        result.content = NewContent::editorContent;
        result.editorModified = record.contentKind() == kind::RichText;
    }

    // "未命名" becomes "目录" + the entry count the catalog has once the entry is in.
    if (name == gbk::fromUtf8(msg::kUnnamed))
        name = gbk::fromUtf8(msg::kNamePrefix) + std::to_string(tree.size() + 1);
    CatalogNode* node = tree.insert(anchor, mode, gbk::trim(name), record);
    deriveImage(node);
    // Only a nested entry has a parent to refresh; top-level entries skip this.
    if (CatalogNode* parent = node->parent()) {
        refreshImage(parent);
        tree.recordChanged(parent);
    }
    tree.recordChanged(node);
    savemarkzt(book);
    result.outcome = EditOutcome::done;
    result.node = node;
    return result;
}

} // namespace qk::catalog
