/*
 * Turns the book's settings into the current-entry bar's flags, read from two bytes of the display
 * record, and into the title-line font, read from the ini section.
 */
#include "ui/content/entry_bar_settings.h"

#include <cstdlib>
#include <string>

#include "shell/ini_file.h"
#include "ui/app/gbk_text.h"

namespace qk::ui {

namespace {

constexpr std::size_t kShowAncestorsByte = 744;
constexpr std::size_t kHideBarByte = 1099;

// A record too short to hold the byte reads as false.
bool flag(const DisplaySettings& d, std::size_t offset) {
    return d.bytes.size() > offset && d.bytes[offset] != 0;
}

// Only a value that is a whole decimal number counts: a missing key, or "12pt", gives the
// fallback.
long number(const IniFile& ini, const char* key, long fallback) {
    const std::string v = ini.value(kTitleLineSection, key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return (end && *end == '\0') ? n : fallback;
}

} // namespace

EntryBarSettings entryBarSettings(const DisplaySettings& display) {
    EntryBarSettings s;
    s.showAncestors = flag(display, kShowAncestorsByte);
    s.hidden = flag(display, kHideBarByte);
    return s;
}

TitleLineSettings readTitleLineSettings(const std::filesystem::path& setIniFile) {
    TitleLineSettings s;
    const IniFile ini = IniFile::load(setIniFile);
    if (!ini.exists()) return s;
    const long size = number(ini, "fontsize", 0);
    // A missing size, or one of 0 or above 400, returns all defaults, the font name included.
    if (size <= 0 || size > 400) return s;
    s.fontName = fromGbk(ini.value(kTitleLineSection, "fontname"));
    s.pointSize = static_cast<int>(size);
    const auto colour = static_cast<std::uint32_t>(number(ini, "fontcolor", 0));
    // The value keeps red in its low byte: 0x00FF0000 becomes QColor(0, 0, 255).
    s.color = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    // A missing style defaults to 1, so the title is bold.
    const long style = number(ini, "fontstyle", 1);
    s.bold = (style & 1) != 0;
    s.italic = (style & 2) != 0;
    s.centre = number(ini, "center", 1) != 0;
    s.maxLength = static_cast<int>(number(ini, "maxlen", 0));
    return s;
}

} // namespace qk::ui
