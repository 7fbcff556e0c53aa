#pragma once

#include <filesystem>
#include <string>

#include "bookexe/book_program_job.h"
#include "bookexe/update_key_store.h"
#include "shell/folders.h"
#include "shell/secret_store.h"

// What the window and qkb both hand to `saveexe`, gathered in one place: the book's name and
// version from its start settings, the author's version strings, the update key.
namespace qk::bookexe {

// Fills everything but `output`. Fails when the update key cannot be read or made (`keyring`:
// the system keyring, or none).
Status prepareBookProgram(const FolderSet& folders, const std::filesystem::path& bookFolder,
                          const std::string& userId, SecretStore* keyring, BookProgramInput& input,
                          UpdateKeyReport* keyReport = nullptr);

// The icon choice (`ColorButton19Click`, `UpDown1Click`): from a program file its own icon,
// from an icon file with one image the file, from one with several the image `number`; the
// result is stored as the book's "exesofticon.ico". `imageCount` receives the number of images
// of an icon file (1 for a program file).
Status chooseBookIcon(const std::filesystem::path& source, int number,
                      const std::filesystem::path& bookFolder, int* imageCount = nullptr);

} // namespace qk::bookexe
