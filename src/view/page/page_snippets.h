#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// The author's snippets inserted into exported pages.
namespace qk::view {

// `sethtmldm`: inserts `text` at `marker` (found without case): after the first `endMarker`
// following it when one is given, else just before the marker. Unchanged without the marker.
std::string sethtmldm(std::string_view page, std::string_view marker, std::string_view text,
                      std::string_view endMarker = {});

// `sethtmladdm` on page text: "htmlset1" after the body tag, "htmlset2" before "</body>",
// "htmlset3" before "</head>"; each only when its file exists in `snippetFolder`
// (the "inifile" folder under the program's temporary folder).
std::string sethtmladdmText(std::string_view page, const std::filesystem::path& snippetFolder);
Status sethtmladdm(const std::filesystem::path& page, const std::filesystem::path& snippetFolder);

} // namespace qk::view
