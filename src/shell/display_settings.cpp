/*
 * Maps the fixed-offset display record to named fields and back. Decoding copies the file's bytes
 * over the default bytes and reads the fields from them. Encoding writes the fields over a copy of
 * `bytes`, so unnamed bytes pass through untouched. The constructor builds the default record by
 * encoding the default fields into zeroed bytes, and readsoftinis and savesoftinis wrap decoding
 * and encoding with file reading and writing.
 */
#include "shell/display_settings.h"

#include <algorithm>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"
#include "shell/version.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

using O = DisplaySettings::Offsets;

// Each flag is true only when its byte is exactly 1; any other value reads as false.
void decodeFields(DisplaySettings& s) {
    RecordReader r(s.bytes);
    s.mainColor = r.u32(O::mainColor);
    s.editorBackground = r.u32(O::editorBackground);
    s.listBackground = r.u32(O::listBackground);
    s.menuBackground = r.u32(O::menuBackground);
    s.menuSelectedBackground = r.u32(O::menuSelectedBackground);
    s.menuTextColor = r.u32(O::menuTextColor);
    s.menuSelectedTextColor = r.u32(O::menuSelectedTextColor);
    s.buttonColor = r.u32(O::buttonColor);
    s.catalogFontName = r.str(O::catalogFontName, DisplaySettings::kFontNameMax);
    s.catalogFontSize = r.i32(O::catalogFontSize);
    s.catalogFontColor = r.i32(O::catalogFontColor);
    s.versionText = r.str(O::versionText, DisplaySettings::kVersionMax);
    s.saveWithoutAsking = r.u8(O::saveWithoutAsking) == 1;
    s.saveAsPlainText = r.u8(O::saveAsPlainText) == 1;
    s.pageNameFromFile = r.u8(O::pageNameFromFile) == 1;
    s.autoExpandCatalog = r.u8(O::autoExpandCatalog) == 1;
    s.hideFontZoomButtons = r.u8(O::hideFontZoomButtons) == 1;
    s.textFirstLineAsName = r.u8(O::textFirstLineAsName) == 1;
    s.transitionMode = r.u8(O::transitionMode);
    s.transitionNumber = r.i32(O::transitionNumber);
    s.fixedBackground = r.u8(O::fixedBackground) == 1;
}

void encodeFields(const DisplaySettings& s, std::string& bytes) {
    RecordWriter w(bytes);
    // Each comparison through r reads an offset before w writes it, so it sees the value already
    // in the record.
    RecordReader r(bytes);
    w.u32(O::mainColor, s.mainColor);
    w.u32(O::editorBackground, s.editorBackground);
    w.u32(O::listBackground, s.listBackground);
    w.u32(O::menuBackground, s.menuBackground);
    w.u32(O::menuSelectedBackground, s.menuSelectedBackground);
    w.u32(O::menuTextColor, s.menuTextColor);
    w.u32(O::menuSelectedTextColor, s.menuSelectedTextColor);
    w.u32(O::buttonColor, s.buttonColor);
    // Strings are rewritten only when changed, so an odd length byte read from a file survives.
    if (r.str(O::catalogFontName, DisplaySettings::kFontNameMax) != s.catalogFontName)
        w.str(O::catalogFontName, DisplaySettings::kFontNameMax, s.catalogFontName);
    w.i32(O::catalogFontSize, s.catalogFontSize);
    w.i32(O::catalogFontColor, s.catalogFontColor);
    if (r.str(O::versionText, DisplaySettings::kVersionMax) != s.versionText)
        w.str(O::versionText, DisplaySettings::kVersionMax, s.versionText);
    // Flag bytes other than 0/1 are kept when the flag's meaning did not change.
    auto flag = [&](std::size_t off, bool v) {
        if ((r.u8(off) == 1) != v) w.u8(off, v ? 1 : 0);
    };
    flag(O::saveWithoutAsking, s.saveWithoutAsking);
    flag(O::saveAsPlainText, s.saveAsPlainText);
    flag(O::pageNameFromFile, s.pageNameFromFile);
    flag(O::autoExpandCatalog, s.autoExpandCatalog);
    flag(O::hideFontZoomButtons, s.hideFontZoomButtons);
    flag(O::textFirstLineAsName, s.textFirstLineAsName);
    flag(O::fixedBackground, s.fixedBackground);
    // Mode and number are always written, unlike the flags and strings above.
    w.u8(O::transitionMode, s.transitionMode);
    w.i32(O::transitionNumber, s.transitionNumber);
}

} // namespace

DisplaySettings::DisplaySettings() : catalogFontName(gbk::fromUtf8("宋体")), versionText(kVersion) {
    // On zeroed bytes, the flag lambda writes only the flags whose default is true, such as
    // pageNameFromFile, and the strings are written because they differ from what the zeroed
    // record holds.
    encodeFields(*this, bytes);
    // Defaults of settings no field names: tool-bar hints, transitions on pictures at random,
    // Word editable while browsing, document attributes kept out of the search choices.
    RecordWriter w(bytes);
    w.u8(740, 1);
    // Offsets 1003 and 1004 are the transitionMode and transitionNumber offsets, written here with
    // the same values as those fields' defaults.
    w.u8(1003, 1);
    w.i32(1004, 50);
    w.u8(1102, 1);
    w.u8(1116, 1);
}

DisplaySettings decodeDisplaySettings(std::string_view fileContent) {
    DisplaySettings s;
    // Such content leaves the defaults untouched, so an empty or 1200-byte file yields exactly
    // DisplaySettings().
    if (fileContent.size() <= DisplaySettings::kMinUsableFileSize) return s;
    // Content longer than kSize is cut to 1728 bytes; shorter content leaves the default bytes
    // beyond its end.
    std::size_t n = std::min(fileContent.size(), DisplaySettings::kSize);
    std::copy_n(fileContent.begin(), n, s.bytes.begin());
    decodeFields(s);
    // A menu text colour equal to its background would make the menu unreadable.
    if (s.menuTextColor == s.menuBackground)
        s.menuTextColor = s.menuBackground == kWinBlack ? kWinWhite : kWinBlack;
    // The stored version text is discarded, so the next encode rewrites the version bytes with the
    // program's version.
    s.versionText = kVersion;
    return s;
}

std::string encodeDisplaySettings(const DisplaySettings& s) {
    std::string bytes = s.bytes;
    // Restores the full length in case `bytes` was resized, so every offset written below lies
    // inside the string.
    bytes.resize(DisplaySettings::kSize, '\0');
    encodeFields(s, bytes);
    return bytes;
}

fs::path displaySettingsFile(const fs::path& bookFolder) {
    return bookFolder / "db" / "upset" / "booksoftinis";
}

DisplaySettings readsoftinis(const fs::path& file) {
    try {
        std::string content;
        // A file that cannot be read gives the defaults, as does any exception from reading or
        // decoding.
        if (!fileutil::readFile(file, content)) return DisplaySettings();
        return decodeDisplaySettings(content);
    } catch (...) {
        return DisplaySettings();
    }
}

Status savesoftinis(const DisplaySettings& s, const fs::path& bookFolder) {
    try {
        return fileutil::writeFileAtomic(displaySettingsFile(bookFolder), encodeDisplaySettings(s));
    } catch (const std::exception& e) {
        return Status::error(e.what());
    }
}

} // namespace qk
