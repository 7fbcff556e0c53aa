#pragma once

#include <filesystem>
#include <string_view>

#include "shell/status.h"

namespace qk::exports {

// Writes a file inside an export's scratch folder. No sync per file: the folder only takes its
// final name once it is complete, and a thousand syncs would cost far more than the export.
Status writeScratchFile(const std::filesystem::path& file, std::string_view data);

} // namespace qk::exports
