#include "ui/main/run_files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "shell/file_util.h"
#include "shell/instance_registry.h"
#include "shell/line_list_file.h"
#include "shell/safe_path.h"

namespace qk::ui {

namespace {

// A per-book scratch subfolder; nothing when the book id is not a plain single name.
std::filesystem::path bookSubfolder(const std::filesystem::path& parent, const std::string& id) {
    if (id.empty()) return {};
    auto path = safepath::resolveInside(parent, id);
    if (!path || path->parent_path() != parent) return {};
    return *path;
}

} // namespace

void removeRunFiles(const FolderSet& folders, const MainState& state) {
    // 1. This window's line in the instance registry.
    const std::string& key = state.readerMode ? state.bookAddress : state.userName;
    if (!key.empty() && !folders.tempData.empty())
        unregisterInstance(windowRegistryFile(folders), key, static_cast<long>(::getpid()));

    // 2.-4. Lists, the export scratch folder and outside viewers come with their own work.

    // 5. The run's scratch files. Failures never stop the program's end.
    if (folders.tempWork.empty() || folders.tempData.empty()) return;
    std::error_code ec;
    if (auto work = bookSubfolder(folders.tempWork, state.bookId); !work.empty())
        std::filesystem::remove_all(work, ec);
    fileutil::removeQuietly(folders.tempData / "rtf.tmp");
    fileutil::removeQuietly(folders.tempData / "htmtmp.mht");
    if (!state.pageEditing) {
        if (auto data = bookSubfolder(folders.tempData, state.bookId); !data.empty()) {
            std::filesystem::remove_all(data, ec);
            const auto list = folders.tempData / "filebak";
            const auto lines = readLineList(list);
            if (std::find(lines.begin(), lines.end(), state.bookId) == lines.end())
                putsoftinidata(list, state.bookId, LineListOp::Append);
        }
    }
}

} // namespace qk::ui
