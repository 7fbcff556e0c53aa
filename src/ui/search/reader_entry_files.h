#pragma once

#include <memory>

#include "search/full_text.h"

namespace qk::online {
class OnlineBook;
}

namespace qk::ui {

// The files of a book read online as the full-text search reads them: only entries the reader
// may read, the data file only of entries without points, search text files as the server
// gives them (never charged).
class ReaderEntryFiles : public search::EntryFiles {
public:
    explicit ReaderEntryFiles(online::OnlineBook& book) : book_(book) {}
    bool mayRead(std::size_t index, const catalog::EntryRecord& record) override;
    std::optional<std::filesystem::path> dataFile(std::size_t index,
                                                  const catalog::EntryRecord& record) override;
    std::optional<std::filesystem::path>
    searchTextFile(std::size_t index, const catalog::EntryRecord& record) override;

private:
    online::OnlineBook& book_;
};

} // namespace qk::ui
