/*
 * Adapts an online book to the full-text search's entry-file interface by forwarding each question
 * about an entry index straight to the book, ignoring the entry record. The book is held by
 * reference and must outlive this object.
 */
#include "ui/search/reader_entry_files.h"

#include "online/download/online_book.h"

namespace qk::ui {

bool ReaderEntryFiles::mayRead(std::size_t index, const catalog::EntryRecord&) {
    return book_.maySearch(index);
}

std::optional<std::filesystem::path> ReaderEntryFiles::dataFile(std::size_t index,
                                                                const catalog::EntryRecord&) {
    return book_.searchDataFile(index);
}

std::optional<std::filesystem::path> ReaderEntryFiles::searchTextFile(std::size_t index,
                                                                      const catalog::EntryRecord&) {
    return book_.searchTextFile(index);
}

} // namespace qk::ui
