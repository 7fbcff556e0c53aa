#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"

// The folder set every part of the program works from. On Linux the Windows "program folder"
// splits in two: read-only data installed with the program (`data`) and the user's writable
// place (`home`). All paths are UTF-8 file-system paths; stored names stay GBK elsewhere.
namespace qk {

struct FolderSet {
    std::filesystem::path programFile;  // the running program
    std::filesystem::path programDir;   // folder of the program file
    std::filesystem::path home;         // writable "program folder": inifile.ini, qkerror.txt, ...
    std::filesystem::path data;         // read-only "program folder": slanguage.ini, site kit, ...
    std::filesystem::path appData;      // the application-data folder ($XDG_CONFIG_HOME/qkbook)
    std::filesystem::path settings;     // appData/QKwebset (reader mode: + book id)
    std::filesystem::path temp;         // private per-user temp folder, mode 0700
    std::filesystem::path tempWork;     // temp/webqktmp1 (reader form: webqktmp1o)
    std::filesystem::path tempData;     // temp/webtmpdata (reader form: webtmpdatao)
    std::filesystem::path readingNotes; // temp/readbj
    bool portable = false;   // home is the program folder ("qkdata" or "portable" beside it)
    bool readerForm = false; // the scratch folders carry their "o" form
    bool insideTemp = false; // the program file lies inside a temp folder (unpacked archive)
};

// Where the program file is; /proc/self/exe on Linux.
std::filesystem::path currentProgramFile();

// The writable home folder: $QKBOOK_HOME, else the program folder in portable mode, else
// $XDG_DATA_HOME/qkbook (~/.local/share/qkbook).
std::filesystem::path homeFolder(const std::filesystem::path& programFile,
                                 bool* portable = nullptr);

// The read-only data folder: the source tree when the program runs from its build tree,
// otherwise the install data folder fixed at build time. $QKBOOK_DATA_DIR overrides both.
std::filesystem::path dataFolder(const std::filesystem::path& programFile);

// $XDG_CONFIG_HOME/qkbook (~/.config/qkbook).
std::filesystem::path appDataFolder();

// The private temp folder: $XDG_RUNTIME_DIR/qkbook, else /tmp/qkbook-<uid>. Created with mode
// 0700; an existing folder owned by someone else, a symlink, or one others can enter is refused
// (its mode is tightened when it is ours).
Status makePrivateTempFolder(std::filesystem::path& out);
// Where that folder is, without creating it.
std::filesystem::path privateTempFolderPath();

// Scratch folder names; `readerForm` appends the "o" of reader mode.
std::filesystem::path tempWorkFolder(const std::filesystem::path& temp, bool readerForm);
std::filesystem::path tempDataFolder(const std::filesystem::path& temp, bool readerForm);
std::filesystem::path readingNotesFolder(const std::filesystem::path& temp);

// Works out the folder set at start and creates the settings, temp work and temp data folders.
// Fills everything it can even when it fails; a failure (no private temp folder) is returned.
Status blini(const std::filesystem::path& programFile, FolderSet& out);

// Reader mode: the scratch folders take their "o" form (created), the settings folder gets the
// book id level when `bookId` is given (created). A book id that is not a plain name is refused.
Status enterReaderForm(FolderSet& folders);
Status inisetpath(FolderSet& folders, std::string_view bookIdGbk, bool readerMode);

// True when `file` lies inside `folder` (component-wise, not a text search).
bool pathInside(const std::filesystem::path& file, const std::filesystem::path& folder);
// The "started from inside an archive" test: the program file lies inside the private temp
// folder or the system temp folder ($TMPDIR or /tmp).
bool programInsideTemp(const std::filesystem::path& programFile, const std::filesystem::path& temp);

// The data root: the home folder when it is "on another drive" than the system (always true on
// Linux: the home folder is the user's own place) or already holds "qkdata"; else the settings
// folder.
std::filesystem::path dataRoot(const std::filesystem::path& home,
                               const std::filesystem::path& settings, bool homeOnOtherDrive);

// The owner level of a server book id: the id less its last 17 bytes; empty when 17 or fewer.
std::string bookOwner(std::string_view bookIdGbk);

// Working and backup folders of a book.
struct BookFolders {
    std::filesystem::path working; // .../<book id>
    std::filesystem::path backup;  // .../<book id>bak
};

enum class BookPurpose {
    Local,        // author's book, or any book not opened from a server in reader mode
    ServerReader, // a server book opened in reader mode
};

// Computes (and when `create` is set, creates) the working and backup folders:
//  ServerReader: dataRoot/qkdata/[owner/]<id>, dataRoot/qkdata/[owner/]<id>bak
//  Local:        home/<user>/<id>, home/<user>/<id>bak
// The book id and user name are GBK names from outside and must be plain single names.
struct BookFoldersResult {
    BookFolders folders;
    Status status;
};
BookFoldersResult createdatapath(const FolderSet& folders, std::string_view bookIdGbk,
                                 std::string_view userGbk, BookPurpose purpose, bool create);

// The per-book settings folder: settings + book id.
std::filesystem::path bookSettingsFolder(const FolderSet& folders, std::string_view bookIdGbk);

// The remembered-password file: home/<program name>.txt when it exists, otherwise
// appData/QKwebmm/<program name>.txt (the folder is created).
std::filesystem::path rememberedPasswordFile(const FolderSet& folders);
// The bookmark list file: home/<lower-case program name>书签.ksq.
std::filesystem::path bookmarkListFile(const FolderSet& folders);

// Fixed files of the folder set.
std::filesystem::path languageFile(const FolderSet& folders); // data/slanguage.ini (home overrides)
std::filesystem::path errorLogFile(const FolderSet& folders); // home/qkerror.txt
std::filesystem::path programSettingsFile(const FolderSet& folders); // home/inifile.ini
std::filesystem::path proxySettingsFile(const FolderSet& folders);   // home/qkProxy.ini
std::filesystem::path userSettingsFile(const FolderSet& folders);    // settings/qkinif.ini
std::filesystem::path skinChoiceFile(const FolderSet& folders);      // settings/inipz.ini
std::filesystem::path windowRegistryFile(const FolderSet& folders);  // tempData/opfilehandle.ini

} // namespace qk
