#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"
#include "store/change_flags.h"
#include "store/entry_header.h"
#include "packing/pack_keys.h"

namespace qk::catalog {
class EntryRecord;
}

// Saving an entry's content into its entry data file.
namespace qk::store {

// Rich and plain text above this size are refused.
inline constexpr std::uint64_t kTextSaveLimit = 3145728;
inline constexpr const char* kTextTooLargeText =
    "该目录文档超过3M，不能保存，如果文档中有图片，请转换成网页格式!";
// The deferred message a failed save schedules ("保存数据出错，可能是数据文件被删除！").
inline constexpr int kSaveErrorMessage = 25;

// The entry being edited: its header and the save time read from its data file.
struct CurrentEntry {
    EntryHeader header;
    double saveTime = 0; // 0 for a new entry
};

struct SaveContext {
    std::filesystem::path dataFile; // the entry data file to write
    pack::Keys keys;                // the book's keys
    double now = 0;                 // the clock for a first save; 0 = read the clock
};

struct SaveOutcome {
    Status status;
    int deferredMessage = 0;           // kSaveErrorMessage after an I/O error
    bool tooLarge = false;             // refused by the 3 MiB text limit (kTextTooLargeText)
    std::vector<std::string> warnings; // for the error log (UTF-8)
    bool ok() const { return status.ok() && !tooLarge; }
};

// `savedata` for rich or plain text: writes `editorText` (the editor's text saved as RTF or as
// plain text) to the scratch file in `scratchFolder` (the book's subfolder of the temp data
// folder) as subfolder + entry id + ".rtf"/".txt", refuses it above 3 MiB, and writes the entry
// data file. An empty editor writes the 261-byte file of an entry without content. On success
// the record, the current entry and the flags are updated (content kind 0 or 30, data length,
// save time, counter, modification time; entry-modified cleared, catalog marked changed); on
// failure nothing of them changes.
SaveOutcome savedata(catalog::EntryRecord& record, CurrentEntry& current, ChangeFlags& flags,
                     std::string_view editorText, bool plainText,
                     const std::filesystem::path& scratchFolder, const SaveContext& ctx);

// Saving any other main file (a page with its resource folder, a picture, an Office file ...):
// `kind` is the content kind of the file's extension. `resourceFolder` is the ".files" name
// (empty for none; "_files" is tried when it does not exist).
SaveOutcome saveMainFile(catalog::EntryRecord& record, CurrentEntry& current, ChangeFlags& flags,
                         const std::filesystem::path& mainFile,
                         const std::filesystem::path& resourceFolder, std::uint8_t kind,
                         const SaveContext& ctx);

// `saveMainFile` for an entry that has no content yet: a fresh header, no earlier changes.
SaveOutcome saveFirstContent(catalog::EntryRecord& record, const std::filesystem::path& mainFile,
                             const std::filesystem::path& resourceFolder, std::uint8_t kind,
                             const SaveContext& ctx);

// The save time of the next save: the previous one + 0.01 day, or `now` for the first.
double nextSaveTime(double previous, double now);

} // namespace qk::store
