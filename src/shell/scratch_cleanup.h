#pragma once

#include <filesystem>
#include <string_view>

// The file part of the cleanup at exit (`deleteallfile` step 5): the run's own scratch files.
// Failures are ignored; cleanup never stops the program.
namespace qk {

struct ScratchCleanup {
    std::filesystem::path tempWork; // the run's temp work folder (its "o" form in reader mode)
    std::filesystem::path tempData; // the run's temp data folder
    std::string bookIdGbk;          // the open book's id; empty when none was opened
    bool pageEditing = false;       // the book was opened for page editing: keep its data folder
};

// Deletes the book's subfolder of the temp work folder, "rtf.tmp" and "htmtmp.mht" in the temp
// data folder and, unless page editing, the book's subfolder of the temp data folder, whose name
// is then recorded (once) in the temp data folder's "filebak" list. A book id that is not a
// plain name removes nothing of the book's.
void deleteScratchFiles(const ScratchCleanup& run);

} // namespace qk
