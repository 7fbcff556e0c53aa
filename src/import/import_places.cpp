/*
 * Reads and writes the last imported file and folder under the "dlfile" section of the given
 * settings file, with paths converted to and from GBK.
 */
#include "import/import_places.h"

#include "shell/ini_file.h"
#include "shell/safe_path.h"

namespace qk::import {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "dlfile";
constexpr const char* kFileKey = "dlfile1";
constexpr const char* kFolderKey = "dlfiles";

// The whole file is loaded, one key is set and the file is saved back. Returns false when setting
// or saving fails.
bool remember(const fs::path& ini, const char* key, const fs::path& value) {
    IniFile f = IniFile::load(ini);
    return f.setValue(kSection, key, safepath::toGbk(value)) && f.save(ini);
}

} // namespace

ImportPlaces loadImportPlaces(const fs::path& saveinifile) {
    IniFile f = IniFile::load(saveinifile);
    ImportPlaces p;
    p.firstFile = safepath::fromGbk(f.value(kSection, kFileKey));
    p.folder = safepath::fromGbk(f.value(kSection, kFolderKey));
    return p;
}

bool rememberImportFile(const fs::path& saveinifile, const fs::path& firstFile) {
    return remember(saveinifile, kFileKey, firstFile);
}

bool rememberImportFolder(const fs::path& saveinifile, const fs::path& folder) {
    return remember(saveinifile, kFolderKey, folder);
}

} // namespace qk::import
