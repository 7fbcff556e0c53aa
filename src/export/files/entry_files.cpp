/*
 * Writes a book's entries out as ordinary files. exportEntryFile unpacks one entry through the
 * book's fetch callback into a scratch name beside the target, then renames it into place.
 * exportBranch walks an entry and its descendants in catalog order and keeps a stack of folders,
 * one per level. It sends each file into an OutputFolder's scratch tree and commits that tree at
 * the end. kindFilter maps a content kind to a save-dialog filter, and saveReadingNotes writes
 * notes atomically.
 */
#include "export/files/entry_files.h"

#include <system_error>
#include <unistd.h>

#include "export/clean_name.h"
#include "export/output_folder.h"
#include "shell/file_util.h"
#include "shell/safe_path.h"
#include "view/content_kind.h"
#include "view/gbk_literal.h"

namespace qk::exports {

namespace fs = std::filesystem;

// This is a linear search of a fixed table; kinds that are absent from it, such as 5 or 29, give
// nullopt.
std::optional<std::string> kindFilter(int kind) {
    struct Row {
        int kind;
        const char* filter;
    };
    static constexpr Row kRows[] = {
        {0, "RTF文件(*.rtf)|*.RTF"},      {1, "单一网页文件(*.mht)|*.mht"},
        {2, "Word 文件(*.doc)|*.DOC"},    {3, "Excel 文件(*.xls)|*.XLS"},
        {4, "PDF 文件(*.pdf)|*.PDF"},     {7, "幻灯片(*.ppt)|*.PPT"},
        {10, "网页文件(*.htm)|*.htm"},    {11, "JPG 图(*.jpg)|*.JPG"},
        {12, "GIF 图(*.gif)|*.GIF"},      {13, "动画(*.swf)|*.swf"},
        {14, "图标(*.ico)|*.ICO"},        {15, "TIF 图(*.tif)|*.tif"},
        {16, "BMP 图(*.bmp)|*.BMP"},      {17, "wps文件(*.wps)|*.wps"},
        {18, "vsd文件(*.vsd)|*.vsd"},     {19, "djvu文件(*.djvu)|*.djvu"},
        {20, "dwg文件(*.dwg)|*.dwg"},     {21, "dwt文件(*.dwt)|*.dwt"},
        {22, "dxf文件(*.dxf)|*.dxf"},     {23, "max文件(*.max)|*.max"},
        {24, "psd文件(*.psd)|*.psd"},     {25, "pps文件(*.pps)|*.pps"},
        {26, "ceb文件(*.ceb)|*.ceb"},     {27, "png文件(*.png)|*.png"},
        {28, "gd文件(*.gd)|*.gd"},        {30, "文本文件(*.txt)|*.TXT"},
        {42, "Word 文件(*.docx)|*.DOCx"}, {43, "Excel 文件(*.xlsx)|*.XLSx"},
        {47, "幻灯片(*.pptx)|*.PPTx"},
    };
    for (const Row& r : kRows)
        if (r.kind == kind) return std::string(r.filter);
    return std::nullopt;
}

Status exportEntryFile(const ExportBook& book, std::size_t index, const fs::path& target) {
    const catalog::CatalogNode* node = book.tree ? book.tree->nodeAt(index) : nullptr;
    if (!node) return Status::error("no entry " + std::to_string(index));
    if (!book.exportable(index))
        return Status::error("entry " + std::to_string(index) + " may not be exported");
    // The scratch name includes the process id, so two running programs exporting the same target
    // do not share it: "a/b.rtf" in process 42 becomes "a/.~b.rtf.42.part".
    const fs::path scratch = target.parent_path() / (".~" + target.filename().string() + "." +
                                                     std::to_string(::getpid()) + ".part");
    std::error_code ec;
    // An empty parent means the current folder, which needs no creating.
    if (!target.parent_path().empty() && !fileutil::ensureDir(target.parent_path()))
        return Status::error("cannot create " + target.parent_path().string());
    // A failed fetch may leave a partial scratch file behind, so that file is removed before the
    // error is returned.
    if (!book.fetch || !book.fetch(index, scratch)) {
        fs::remove(scratch, ec);
        return Status::error("entry " + std::to_string(index) + " has no content");
    }
    // On POSIX, rename replaces an existing target file in one step.
    fs::rename(scratch, target, ec);
    if (ec) {
        fs::remove(scratch, ec);
        return Status::error("cannot write " + target.string());
    }
    return {};
}

BranchJob exportBranch(const ExportBook& book, std::size_t index, const fs::path& folder,
                       const ExportReport& report) {
    BranchJob job;
    const catalog::CatalogTree* tree = book.tree;
    const catalog::CatalogNode* start = tree ? tree->nodeAt(index) : nullptr;
    if (!start) {
        job.status = Status::error("no entry " + std::to_string(index));
        return job;
    }
    OutputFolder out(folder);
    if (Status s = out.open(); !s) {
        job.status = s;
        return job;
    }
    report.say(view::G(filetext::kWorking));
    // Levels are counted from the start entry, which is level 0. Its descendants are taken to be
    // the next descendantCount entries in catalog order, so end is one past the last of them.
    const int base = start->level();
    const std::size_t end = index + 1 + start->descendantCount();
    // The folder of each level below the start; a child run opens its parent's subfolder.
    std::vector<fs::path> levels{fs::path()};
    std::string previousName = cleanedNameOr(start->name(), index);
    int previousLevel = 0;
    NameClaims claims;
    for (std::size_t i = index; i < end; ++i) {
        if (report.stop()) break;
        const catalog::CatalogNode& node = *tree->nodeAt(i);
        const int level = node.level() - base;
        const std::string name = cleanedNameOr(node.name(), i);
        const std::string progress = std::to_string(i + 1) + ":" + node.name();
        report.say(progress);
        // Going deeper pushes a subfolder named after the previous entry, and going up pops until
        // there are level + 1 folders. Example: start A at 0, B at 1, C at 2, then D at 1. A lands
        // in the top folder, B in "A", C in "A/B" and D back in "A".
        if (level > previousLevel)
            levels.push_back(levels.back() / safepath::fromGbk(previousName));
        while (static_cast<int>(levels.size()) > level + 1)
            levels.pop_back();
        // This is set before the exportable check, so the children of a skipped entry still go
        // into that entry's folder.
        previousName = name;
        previousLevel = level;
        if (!book.exportable(i)) continue;
        const std::string ext = view::getfileext(node.record().contentKind()).value_or("");
        // The name is claimed by folder and index before the empty-content check below, so entries
        // with no content also take part.
        const std::string own = claims.claim(levels.back().string(), name, i);
        const fs::path relative = levels.back() / safepath::fromGbk(own + ext);
        // Entries without content give no file, without a message.
        if (node.record().dataLength() == 0) continue;
        // A failure whose message is the no-content one passes silently. Any other failure adds a
        // line that ends in step 3.
        if (Status s = exportEntryFile(book, i, out.scratch() / relative); s) {
            job.files.push_back(out.target() / relative);
        } else if (s.message().find("has no content") == std::string::npos) {
            const std::string line = view::G("目录") + progress + view::G("出错!") + "3";
            report.fail(line);
            job.failuresGbk.push_back(line);
        }
    }
    // The commit runs even after a stop or after failures, so the files already written are kept.
    job.status = out.commit();
    job.childFolder = out.target() / safepath::fromGbk(cleanedNameOr(start->name(), index));
    return job;
}

// The notes are written byte for byte, with no change of encoding.
Status saveReadingNotes(std::string_view notes, const fs::path& target) {
    return fileutil::writeFileAtomic(target, notes);
}

} // namespace qk::exports
