/*
 * Removes one run's scratch files and folders at exit and swallows every failure. The book id is
 * used as a folder name only when it is one plain component. Unless the book was being
 * page-edited, the book's data folder is removed and its name is added once to the "filebak" list.
 */
#include "shell/scratch_cleanup.h"

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/line_list_file.h"
#include "shell/safe_path.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

void removeTreeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// isPlainRelative alone would allow "a/b"; searching GBK-aware for both separators limits the id
// to a single folder level.
bool plainSingleName(std::string_view name) {
    return safepath::isPlainRelative(name) && gbk::find(name, "/") == std::string::npos &&
           gbk::find(name, "\\") == std::string::npos;
}

} // namespace

void deleteScratchFiles(const ScratchCleanup& run) {
    try {
        const bool haveBook = !run.bookIdGbk.empty() && plainSingleName(run.bookIdGbk);
        const fs::path book = haveBook ? safepath::fromGbk(run.bookIdGbk) : fs::path();
        if (haveBook && !run.tempWork.empty()) removeTreeQuietly(run.tempWork / book);
        if (run.tempData.empty()) return;
        fileutil::removeQuietly(run.tempData / "rtf.tmp");
        fileutil::removeQuietly(run.tempData / "htmtmp.mht");
        // The two scratch files above go even without a book; the steps below need a valid id and
        // are skipped while page editing.
        if (!haveBook || run.pageEditing) return;
        removeTreeQuietly(run.tempData / book);
        const fs::path list = run.tempData / "filebak";
        std::string name = run.bookIdGbk;
        bool listed = false;
        for (const std::string& line : readLineList(list))
            listed = listed || line == name;
        if (!listed) putsoftinidata(list, name, LineListOp::Append);
    } catch (...) {
        // Cleanup never stops the program.
    }
}

} // namespace qk
