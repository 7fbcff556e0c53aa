#pragma once

#include <QSignalSpy>
#include <filesystem>
#include <memory>

#include "catalog/catalog_book.h"
#include "ui/app/qkbook_app.h"

namespace uitest {

// Starts the program on a book folder (--book) as a user does; `finished` watches its end.
// False when it did not reach its main window.
bool startOnBook(const std::filesystem::path& folder, std::unique_ptr<qk::ui::QkbookApp>& app,
                 std::unique_ptr<QSignalSpy>& finished);

// Saves `book` as the catalog of the book folder `folder` (backup folder beside it).
bool saveBookFolder(qk::catalog::CatalogBook& book, const std::filesystem::path& folder);

// Writes a book folder whose catalog holds one empty entry named `nameUtf8`; false when the
// catalog could not be saved.
bool writeOneEntryBook(const std::filesystem::path& folder, const char* nameUtf8);

// Closes the main window as a user does and waits until the program has ended.
void endProgram(qk::ui::QkbookApp& app, QSignalSpy& finished);

} // namespace uitest
