#include "export/scratch_write.h"

#include <fstream>

#include "shell/file_util.h"

namespace qk::exports {

Status writeScratchFile(const std::filesystem::path& file, std::string_view data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out && file.has_parent_path()) {
        // The folder is made only when the file could not be opened: most exist already.
        if (!fileutil::ensureDir(file.parent_path()))
            return Status::error("cannot create " + file.parent_path().string());
        out.clear();
        out.open(file, std::ios::binary | std::ios::trunc);
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) return Status::error("cannot write " + file.string());
    return {};
}

} // namespace qk::exports
