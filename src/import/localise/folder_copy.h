#pragma once

#include <filesystem>

#include "shell/status.h"

namespace qk::import::localise {

// `copyfiles`: copies the folder tree `from` into `to` (created), overwriting files. Symbolic
// links are copied as the file they name only when that file lies inside `allowedRoot`; linked
// folders are never followed, so a link cycle cannot make the copy endless and nothing from
// outside the page's own folder tree comes along.
Status copyfiles(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& allowedRoot);

} // namespace qk::import::localise
