#include "view/links/catalog_link_command.h"

#include <system_error>
#include <vector>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "view/content_kind.h"
#include "view/page/page_builders.h"

namespace qk::view {

namespace fs = std::filesystem;

namespace {

// The link pages get a folder of their own: an HTML entry's working file can carry the same
// base name in the temporary content folder, and must not be overwritten by its link page.
constexpr const char* kLinkPageFolder = "mllink";

std::vector<CatalogLink> siblingLinks(const catalog::CatalogTree& tree,
                                      const catalog::CatalogNode& entry) {
    std::vector<CatalogLink> links;
    const catalog::CatalogNode* p = entry.parent();
    const catalog::CatalogNode* s = p ? p->firstChild() : tree.firstTopLevel();
    for (; s; s = s->nextSibling())
        links.push_back({s->record().entryId(), s->name()});
    return links;
}

Status writeLinkPage(const catalog::CatalogBook& book, const catalog::CatalogNode& entry,
                     const CatalogLinkSettings& settings, fs::path& page) {
    const std::string id = entry.record().entryId();
    std::string why;
    auto folder = safepath::resolveInside(settings.tempContentFolder, kLinkPageFolder, &why);
    if (!folder) return Status::error("link page folder: " + why);
    auto file = safepath::resolveInside(*folder, id + ".htm", &why);
    if (!file || file->parent_path() != *folder)
        return Status::error("entry id is not a plain name: " + why);
    if (!fileutil::ensureDir(*folder)) return Status::error("cannot create " + folder->string());
    const std::string text =
        catalogLinkPageText(siblingLinks(book.tree, entry), settings.numbering);
    Status s = fileutil::writeFileAtomic(*file, text);
    if (!s) return s;
    page = *file;
    return {};
}

// Saves `page` as the content of `target` (an HTML file into its data file, byte 162 = 1).
Status storeAsContent(catalog::CatalogBook& book, catalog::CatalogNode& target,
                      const fs::path& page, const CatalogLinkSettings& settings) {
    std::string why;
    const auto dataFile = store::dataFilePath(settings.workingFolder, target.record(), &why);
    if (!dataFile) return Status::error(why);
    store::CurrentEntry current{store::EntryHeader::fresh(target.record()), 0};
    store::ChangeFlags flags{false, book.catalogChanged, book.notUploaded};
    store::SaveContext ctx{*dataFile, settings.keys, 0};
    const store::SaveOutcome out =
        store::saveMainFile(target.record(), current, flags, page, {}, kind::Html, ctx);
    if (!out.ok()) return out.status;
    target.record().setFilesLinked(1);
    // A working copy of the old content would be shown instead of the new page.
    if (auto working = store::workingFilePath(settings.tempDataFolder, settings.bookIdGbk,
                                              target.record(), ".htm", settings.readerMode))
        fileutil::removeQuietly(*working);
    book.markChanged();
    book.tree.recordChanged(&target);
    return {};
}

} // namespace

CatalogLinkOutcome createmllink(catalog::CatalogBook& book, catalog::CatalogNode& entry,
                                CatalogLinkMode mode, const CatalogLinkSettings& settings) {
    CatalogLinkOutcome out;
    out.status = writeLinkPage(book, entry, settings, out.page);
    if (!out.status) return out;

    catalog::CatalogNode* parent = entry.parent();
    if (mode != CatalogLinkMode::NewEntry && parent) {
        out.status = storeAsContent(book, *parent, out.page, settings);
        if (!out.status) return out;
        out.stored = parent;
        out.show = mode == CatalogLinkMode::ToParentAndShow ? parent : &entry;
        return out;
    }

    // Mode 0, or an entry at the top level: a new entry in front of the first sibling.
    catalog::CatalogNode* first = parent ? parent->firstChild() : book.tree.firstTopLevel();
    if (!settings.addPageEntry) {
        out.status = Status::error("no way to add an entry");
        return out;
    }
    catalog::CatalogNode* added = settings.addPageEntry(out.page, first);
    if (!added) {
        out.status = Status::error("the link page could not be added as an entry");
        return out;
    }
    added->record().setFilesLinked(1);
    book.tree.setName(added, gbk::fromUtf8("目录") + std::to_string(book.tree.size()));
    book.tree.recordChanged(added);
    book.markChanged();
    out.stored = added;
    out.show = &entry;
    return out;
}

AllLinksOutcome createAllEmptyParentLinks(catalog::CatalogBook& book,
                                          const CatalogLinkSettings& settings) {
    AllLinksOutcome out;
    // Collected first: storing a page changes no tree order, but keeps the walk simple.
    std::vector<catalog::CatalogNode*> firstChildren;
    for (catalog::CatalogNode* n : book.tree.order())
        if (n->hasChildren() && hasNoContent(n->record().dataLength(), n->record().contentKind()))
            firstChildren.push_back(n->firstChild());
    for (catalog::CatalogNode* child : firstChildren) {
        CatalogLinkOutcome one = createmllink(book, *child, CatalogLinkMode::ToParent, settings);
        if (!one.status) {
            out.status = one.status;
            return out;
        }
        ++out.stored;
    }
    return out;
}

} // namespace qk::view
