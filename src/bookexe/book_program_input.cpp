/*
 * Gathers the inputs for `saveexe` and picks the book's icon. `prepareBookProgram` copies the
 * folder paths, reads the book's name and version from its start settings and the version strings
 * from the home folder, then loads or makes the update key and keeps its public half. It fills
 * `in` as it goes, so a key failure returns with every field but `publicKey` already set.
 * `chooseBookIcon` tells an icon file from a program file by whether the bytes read as icon
 * images, and writes the chosen icon over the book's icon file in one step.
 */
#include "bookexe/book_program_input.h"

#include "bookexe/icon_file.h"
#include "bookexe/update_key_store.h"
#include "bookexe/version_info.h"
#include "shell/file_util.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {
// 4 << 20 is 4,194,304 bytes: a larger file is never read whole and is treated as a program file.
constexpr std::uint64_t kMaxIconFile = 4u << 20;
}

Status prepareBookProgram(const FolderSet& folders, const fs::path& bookFolder,
                          const std::string& userId, SecretStore* keyring, BookProgramInput& in,
                          UpdateKeyReport* keyReport) {
    in.programFile = folders.programFile;
    in.bookFolder = bookFolder;
    in.tempData = folders.tempData;
    const StartSettings start = readfilestart1(startSettingsFile(bookFolder));
    in.bookName = start.bookName;
    in.version = start.bookVersion;
    in.versionStrings = readSoftInfo(folders.home / kSoftInfoFile);
    KeyPair keys;
    if (Status s = loadOrMakeUpdateKey(updateKeyPlace(folders, userId, keyring), keys, keyReport);
        !s)
        return s;
    in.publicKey = keys.publicKey;
    return {};
}

Status chooseBookIcon(const fs::path& source, int number, const fs::path& bookFolder,
                      int* imageCount) {
    std::string bytes, icon;
    std::error_code ec;
    // A program file is read only for its block; an icon file whole.
    const bool small = fs::file_size(source, ec) <= kMaxIconFile && !ec;
    // A count of 0 covers a large file, a failed read and bytes that do not parse as an icon; all
    // three go to `programIcon`.
    const int count = small && fileutil::readFile(source, bytes) ? iconImageCount(bytes) : 0;
    // A program file reports 1 image, so a caller's image picker never sees 0.
    if (imageCount) *imageCount = count ? count : 1;
    if (count == 0) {
        if (Status s = programIcon(source, icon); !s) return s;
    } else if (count == 1) {
        icon = bytes;
    } else if (Status s = oneImageIcon(bytes, number, icon); !s) {
        return s;
    }
    return fileutil::writeFileAtomic(bookIconFile(bookFolder), icon);
}

} // namespace qk::bookexe
