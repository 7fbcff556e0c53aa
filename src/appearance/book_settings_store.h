#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "appearance/settings_table.h"
#include "appearance/version_info_access.h"
#include "shell/start_settings.h"
#include "shell/status.h"

// The settings of one book folder as the two settings dialogs edit them: the display and start
// settings records (held in memory until save) and the INI keys and picture files (written at
// once). Values are GBK texts in the form the dialogs show and take; `set` applies the dialogs'
// clamps and defaults, so a typed value is stored exactly as the dialog would store it.
namespace qk::appearance {

class BookSettingsStore {
public:
    // Reads the records; missing records give the defaults of a new book.
    explicit BookSettingsStore(std::filesystem::path bookFolder);

    const std::filesystem::path& bookFolder() const { return folder_; }
    // Where the version information settings go (not owned; outlives the store). Without
    // one they show empty and cannot be set.
    void setVersionInfo(VersionInfoAccess* access) { versionInfo_ = access; }
    // The user's settings folder, where the custom skin choice is kept ("inipz.ini").
    void setUserSettingsFolder(std::filesystem::path folder) { userSettings_ = std::move(folder); }

    // The value the dialog shows.
    std::string value(const SettingDef& d) const;
    // Stores a typed value. Fails for values the dialog cannot produce (a colour that is not a
    // colour, a choice not in the list, an unreadable picture file), for the refused book
    // name ("请输入书名！") and a catalog icon that is not 16 x 16 ("图片的大小要为16*16");
    // numbers that are not numbers take the dialog's defaults. Picture files are written at
    // once; an empty value deletes the picture.
    Status set(const SettingDef& d, std::string_view valueGbk);
    // The book dialog's OK: the main window's position (top -14 when maximised) and bytes 226
    // and 227 cleared.
    void storeBookDialogState(const WindowPlacement& window);
    // Writes the records that changed (atomic).
    Status save();

    // Whole records, for the dialogs' kept settings and for tests.
    const std::string& displayBytes() const { return display_; }
    const std::string& startBytes() const { return start_; }

private:
    std::string& record(SettingStore s) { return s == SettingStore::Start ? start_ : display_; }
    const std::string& record(SettingStore s) const {
        return s == SettingStore::Start ? start_ : display_;
    }
    Status setRecord(const SettingDef& d, std::string_view v);
    Status setPicture(const SettingDef& d, std::string_view v);
    void writeNumber(const SettingDef& d, long long n);

    Status setVersionInfoValue(const SettingDef& d, std::string_view v);
    Status setPictureFile(const SettingDef& d, std::string_view v);

    std::filesystem::path folder_;
    VersionInfoAccess* versionInfo_ = nullptr;
    std::filesystem::path userSettings_;
    std::string display_;
    std::string start_;
    bool displayChanged_ = false;
    bool startChanged_ = false;
};

// A picture choice stored under a fixed base name in "db/pic/" (the OK step of the software
// settings dialog). `chosen` is the picked file (empty when the box is unchecked), `stored`
// the key's current value. Returns the key's new value (the target path, or empty); the old
// file is deleted when the choice changes.
struct PictureResult {
    Status status;
    std::string keyValue; // GBK path
};
PictureResult storePicture(const std::filesystem::path& bookFolder, std::string_view base,
                           std::string_view chosenGbk, std::string_view storedGbk);
// The extension a picture takes: the banner and page background append each known extension
// that occurs in the lower-cased name ("windowtb", "qkbkimage"); the others take the name's own.
std::string pictureExtension(std::string_view base, std::string_view fileNameGbk);

// The book name the book dialog refuses: blank or still the default.
bool refusedBookName(std::string_view nameGbk);
// "请输入书名！"
std::string bookNameRefusalUtf8();

} // namespace qk::appearance
