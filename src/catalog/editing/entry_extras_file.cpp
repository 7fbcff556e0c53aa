/*
 * Reads and writes an entry's program link, music file and web address as three keys in the
 * entry-id section of the book's INI file. Each call loads the whole file, and a write saves all
 * of it back.
 */
#include "catalog/editing/entry_extras_file.h"

#include <string>

#include "shell/ini_file.h"

namespace qk::catalog {

namespace {
constexpr std::string_view kProgram = "program";
constexpr std::string_view kMusic = "music";
constexpr std::string_view kWeb = "web";
} // namespace

std::filesystem::path entryExtrasFile(const std::filesystem::path& bookFolder) {
    return bookFolder / "db" / "mlextras.ini";
}

EntryExtras readEntryExtras(const std::filesystem::path& file, std::string_view entryIdGbk) {
    EntryExtras e;
    // Without an id there is no section to read, so all three texts stay empty.
    if (entryIdGbk.empty()) return e;
    const IniFile ini = IniFile::load(file);
    e.programLink = ini.value(entryIdGbk, kProgram);
    e.musicFile = ini.value(entryIdGbk, kMusic);
    e.webAddress = ini.value(entryIdGbk, kWeb);
    return e;
}

Status writeEntryExtras(const std::filesystem::path& file, std::string_view entryIdGbk,
                        const EntryExtras& extras) {
    if (entryIdGbk.empty()) return Status::error("the entry has no id");
    IniFile ini = IniFile::load(file);
    const std::pair<std::string_view, const std::string*> keys[] = {
        {kProgram, &extras.programLink}, {kMusic, &extras.musicFile}, {kWeb, &extras.webAddress}};
    bool any = false;
    for (const auto& [key, value] : keys) {
        // An empty text removes its key rather than storing an empty value.
        if (value->empty()) {
            ini.removeKey(entryIdGbk, key);
            continue;
        }
        any = true;
        if (!ini.setValue(entryIdGbk, key, *value))
            return Status::error("cannot store " + std::string(key) + " for the entry");
    }
    // When all three are empty, the section is erased as well.
    if (!any) ini.eraseSection(entryIdGbk);
    // When the loaded INI reports that it does not exist and nothing is set, nothing is saved.
    if (!ini.exists() && !any) return {};
    if (!ini.save(file)) return Status::error("cannot write " + file.string());
    return {};
}

} // namespace qk::catalog
