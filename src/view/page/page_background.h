#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"

// The book's background picture given to pages that lack a working one of their own.
namespace qk::view {

// `getbackfile`: a background value mapped to a file relative to the page's folder; only
// values inside a ".files" style folder count ("files" in it, no ".."); "/" -> "\",
// "%20" -> " ". nullopt when the value is not used.
std::optional<std::string> getbackfile(std::string_view value);

// True when `relative` (GBK, "\" separators) names an existing file under `folder`.
bool backgroundFileExists(const std::filesystem::path& folder, std::string_view relative);

// `setbodyfile`: rewrites a "<body ...>" tag so its background is `picture` unless it already
// points at an existing local file; adds bgproperties="fixed" when `fixedBackground`.
std::string setbodyfile(std::string_view bodyTag, std::string_view pictureGbk,
                        const std::filesystem::path& folder, bool fixedBackground);

// `sethtmlbak` on page text (nullopt: leave the page alone).
std::optional<std::string> sethtmlbakText(std::string_view page, std::string_view pictureGbk,
                                          const std::filesystem::path& folder,
                                          bool fixedBackground);

// `sethtmlbak`: only when the picture exists (or `force`) and the page exists.
Status sethtmlbak(const std::filesystem::path& page, const std::filesystem::path& picture,
                  bool force, bool fixedBackground);

// `savebkimage` decision for the loaded page (the page view applies it with a script).
struct BackgroundRepair {
    bool setFixed = false;
    std::optional<std::string> newBackground; // GBK
};
BackgroundRepair savebkimageDecision(std::string_view currentBackground,
                                     const std::filesystem::path& displayedFolder,
                                     const std::filesystem::path& picture, bool force,
                                     bool fixedBackground);

// The background value of a page's "<body" tag as written (quotes dropped); empty when the
// page has no body tag or the tag no background.
std::string bodyBackgroundValue(std::string_view page);

// UTF-8 script applying a repair to the loaded page. The engine knows no "bgproperties", so a
// fixed background is also set as the CSS attachment it stands for.
std::string backgroundRepairScript(const BackgroundRepair& repair);

} // namespace qk::view
