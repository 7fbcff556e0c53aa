#pragma once

#include <filesystem>

#include "shell/display_settings.h"
#include "ui/content/text_view.h"

// The book's settings for the current-entry bar (the breadcrumb above the content) and for the
// title line of read-only texts (`txtbtset`).
namespace qk::ui {

struct EntryBarSettings {
    bool showAncestors = false; // "17.当前目录显示出各级目录" (display record byte 744)
    bool hidden = false;        // "20.不显示当前目录栏" (display record byte 1099)
};

EntryBarSettings entryBarSettings(const DisplaySettings& display);

// The title-line settings live in the book's "db/setinifile.ini", section "txtbt": "fontname"
// (GBK), "fontsize" (points), "fontcolor" (Windows colour value), "fontstyle" (bold 1, italic 2),
// "center" (1 centres the title) and "maxlen" (below 2: the caller's threshold). Without a font
// name and size nothing is formatted.
inline constexpr const char* kTitleLineSection = "txtbt";
TitleLineSettings readTitleLineSettings(const std::filesystem::path& setIniFile);

} // namespace qk::ui
