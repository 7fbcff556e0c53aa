#pragma once

#include <optional>

#include "export/export_book.h"
#include "shell/folders.h"

namespace qk::ui {

class BookSession;

// The open book as the exports read it. A local book: everything the author has. A book read
// in reader mode: only entries the reader may read, without a reading password and costing no
// points (an export never pays), fetched through the reader's download engine. nullopt without
// a book.
std::optional<exports::ExportBook> exportBookOf(const BookSession& session,
                                                const FolderSet& folders);

} // namespace qk::ui
