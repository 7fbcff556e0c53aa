#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/change_flags.h"
#include "store/entry_open.h"
#include "store/entry_save.h"

namespace qk::catalog {
class EntryRecord;
}

// The content store core: where the current entry's working file lies and saving a file as an
// entry's content. Questions and views are the UI's; these return results.
namespace qk::store {

// Working file of the current entry: temp data folder + book id + "/" + data subfolder +
// entry id + `extension` (the extension of its content kind, with its dot). In reader mode the
// subfolder is left out. nullopt when the book id or entry id is not a plain name.
std::optional<std::filesystem::path> workingFilePath(const std::filesystem::path& tempData,
                                                     std::string_view bookIdGbk,
                                                     const catalog::EntryRecord& record,
                                                     std::string_view extension, bool readerMode,
                                                     std::string* why = nullptr);

struct LoadOutcome {
    Status status;                     // unpacking or format errors
    std::filesystem::path workingFile; // the working file when the entry has one on disk now
    bool extracted = false;            // unpacked from the data file in this call
    bool reused = false;               // an existing working file: only header and time read
    bool freshHeader = false;          // no content yet: a fresh header was made
    bool foreignDeleted = false;       // the data file named another entry and was deleted
};

// Selecting an entry: an entry without a data file (or one that was deleted because it named
// another entry) gets a fresh header; an existing working file is reused (header and save time
// read again); otherwise the data file is unpacked to the working file.
LoadOutcome loadEntryContent(const catalog::EntryRecord& record, CurrentEntry& current,
                             const std::filesystem::path& workingFile,
                             const std::filesystem::path& dataFile, const pack::Keys& keys);

// saveotherfile modes.
inline constexpr int kSaveFromBook = 0; // the working file of the entry
inline constexpr int kSaveImport = 5;   // a file imported from outside the book

// Texts of an import failure: file name + kImportErrorText + CR LF + log file +
// kImportLogHintText; the log gets kImportLogLine + file name.
inline constexpr const char* kImportErrorText = "文件出错,请改为简单的文件名再导入";
inline constexpr const char* kImportLogHintText = "查看导入出错文件列表";
inline constexpr const char* kImportLogLine = "导入文件出错:";

struct OtherFileOptions {
    int mode = kSaveFromBook;
    std::uint8_t kind = 10;          // content kind of the file's extension
    std::filesystem::path tempWork;  // mode 5 copies the source to tempWork/tmp/<id><ext>
    std::filesystem::path importLog; // the import error list ("dldata.txt" in the home folder)
};

struct OtherFileOutcome {
    SaveOutcome save;
    // On failure: the message for the error log (UTF-8) as described above.
    std::string errorText;
};

// `saveotherfile`: saves `file` (and its resource folder, the ".files" name or empty) as the
// content of the entry. HTML sources are expected to be processed for pictures and links by the
// caller beforehand. A "_ytmpf" working copy is deleted after the save.
OtherFileOutcome saveotherfile(const std::filesystem::path& file,
                               const std::filesystem::path& resourceFolder,
                               catalog::EntryRecord& record, CurrentEntry& current,
                               ChangeFlags& flags, const SaveContext& ctx,
                               const OtherFileOptions& options);

} // namespace qk::store
