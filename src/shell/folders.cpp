/*
 * Works out every folder the program uses from the program file's path and environment variables,
 * fills a FolderSet with them, and derives book folders and fixed file paths from that set. blini
 * must run first; enterReaderForm and inisetpath then switch the scratch and settings folders for
 * reader mode, while createdatapath and the file helpers only read the set. Names that come from
 * outside (book ids, user names, owner parts) go through singleName before they become one folder
 * level.
 */
#include "shell/folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both give "", and callers treat "" as unset.
    return v ? std::string(v) : std::string();
}

fs::path userHome() {
    std::string h = envValue("HOME");
    // With HOME unset or empty every per-user default falls back under /tmp.
    return h.empty() ? fs::path("/tmp") : fs::path(h);
}

// A GBK name from outside that becomes one folder level: plain, no separators.
bool singleName(std::string_view nameGbk, std::string& why) {
    if (!safepath::isPlainRelative(nameGbk, &why)) return false;
    // gbk::find matches only at character boundaries, so a 0x5C trail byte of a double-byte
    // character is not mistaken for a backslash.
    if (gbk::find(nameGbk, "/") != std::string::npos ||
        gbk::find(nameGbk, "\\") != std::string::npos) {
        why = "name holds a folder separator";
        return false;
    }
    return true;
}

// The program file's name without a Windows ".exe" (book programs made on Windows keep it).
std::string programBaseName(const fs::path& programFile) {
    std::string name = programFile.filename().string();
    // "Book.EXE" becomes "Book"; a name that is exactly ".exe" (4 bytes) is kept whole.
    if (name.size() > 4 && gbk::lower(name.substr(name.size() - 4)) == ".exe")
        name.resize(name.size() - 4);
    return name;
}

fs::path normalised(const fs::path& p) {
    std::error_code ec;
    // weakly_canonical resolves symlinks in the existing leading part of the path; when it fails
    // the input is kept, and either way "." and ".." are then folded lexically.
    fs::path c = fs::weakly_canonical(p, ec);
    return (ec ? p : c).lexically_normal();
}

} // namespace

fs::path currentProgramFile() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    // An empty path is returned when the link cannot be read; parent_path of it is empty too,
    // which turns off the portable and build-tree tests.
    return ec ? fs::path() : p;
}

fs::path homeFolder(const fs::path& programFile, bool* portable) {
    // Reset first so the flag is false on every return but the portable one, including the
    // $QKBOOK_HOME case.
    if (portable) *portable = false;
    std::string explicitHome = envValue("QKBOOK_HOME");
    if (!explicitHome.empty()) return fs::path(explicitHome);
    fs::path dir = programFile.parent_path();
    std::error_code ec;
    if (!dir.empty() &&
        (fs::is_directory(dir / "qkdata", ec) || fs::exists(dir / "portable", ec))) {
        if (portable) *portable = true;
        return dir;
    }
    std::string xdg = envValue("XDG_DATA_HOME");
    fs::path base = xdg.empty() ? userHome() / ".local" / "share" : fs::path(xdg);
    return base / "qkbook";
}

fs::path dataFolder(const fs::path& programFile) {
    std::string explicitData = envValue("QKBOOK_DATA_DIR");
    if (!explicitData.empty()) return fs::path(explicitData);
    std::error_code ec;
    fs::path source = QKBOOK_SOURCE_DATA_DIR;
    fs::path install = QKBOOK_INSTALL_DATA_DIR;
    // A program in <build>/bin of a configured build tree reads the source tree.
    fs::path buildDir = programFile.parent_path().parent_path();
    if (!buildDir.empty() && fs::exists(buildDir / "CMakeCache.txt", ec) &&
        fs::is_directory(source, ec))
        return source;
    if (fs::is_directory(install, ec)) return install;
    // The source folder is returned even when it does not exist, so the result is never empty.
    return source;
}

fs::path appDataFolder() {
    std::string xdg = envValue("XDG_CONFIG_HOME");
    fs::path base = xdg.empty() ? userHome() / ".config" : fs::path(xdg);
    return base / "qkbook";
}

fs::path privateTempFolderPath() {
    std::error_code ec;
    std::string runtime = envValue("XDG_RUNTIME_DIR");
    // A set but missing runtime folder falls back too: for uid 1000 the folder is
    // /tmp/qkbook-1000.
    if (!runtime.empty() && fs::is_directory(runtime, ec)) return fs::path(runtime) / "qkbook";
    return fs::path("/tmp") / ("qkbook-" + std::to_string(::getuid()));
}

Status makePrivateTempFolder(fs::path& out) {
    out = privateTempFolderPath();

    // EEXIST is accepted because the checks below vet whatever already sits at the name.
    if (::mkdir(out.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::error("cannot create " + out.string() + ": " + std::strerror(errno));
    struct stat st {};
    // lstat, not stat, so a symlink at the name is seen as a link and fails the folder test
    // instead of being followed.
    if (::lstat(out.c_str(), &st) != 0)
        return Status::error("cannot inspect " + out.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Status::error(out.string() + " is not a folder");
    if (st.st_uid != ::getuid()) return Status::error(out.string() + " belongs to another user");
    // Only a folder with group or other bits set is changed: 0755 becomes 0700, 0700 is left
    // alone.
    if ((st.st_mode & 077) != 0 && ::chmod(out.c_str(), 0700) != 0)
        return Status::error("cannot make " + out.string() + " private");
    return {};
}

fs::path tempWorkFolder(const fs::path& temp, bool readerForm) {
    return temp / (readerForm ? "webqktmp1o" : "webqktmp1");
}

fs::path tempDataFolder(const fs::path& temp, bool readerForm) {
    return temp / (readerForm ? "webtmpdatao" : "webtmpdata");
}

fs::path readingNotesFolder(const fs::path& temp) {
    return temp / "readbj";
}

Status blini(const fs::path& programFile, FolderSet& out) {
    // Resetting first keeps values from an earlier call from surviving a partial fill.
    out = FolderSet{};
    out.programFile = programFile;
    out.programDir = programFile.parent_path();
    out.home = homeFolder(programFile, &out.portable);
    out.data = dataFolder(programFile);
    out.appData = appDataFolder();
    out.settings = out.appData / "QKwebset";
    // An unreachable settings or home folder never stops the program.
    fileutil::ensureDir(out.home);
    fileutil::ensureDir(out.settings);

    Status st = makePrivateTempFolder(out.temp);
    // The scratch paths are filled before the temp status is checked, so the set holds them even
    // when the temp folder is refused.
    out.tempWork = tempWorkFolder(out.temp, false);
    out.tempData = tempDataFolder(out.temp, false);
    out.readingNotes = readingNotesFolder(out.temp);
    if (!st) return st;
    if (!fileutil::ensureDir(out.tempWork) || !fileutil::ensureDir(out.tempData))
        return Status::error("cannot create the scratch folders in " + out.temp.string());
    // insideTemp is computed only when every scratch folder exists.
    out.insideTemp = programInsideTemp(programFile, out.temp);
    return {};
}

Status enterReaderForm(FolderSet& folders) {
    // The flag and paths change before the creation checks, so they stay switched even when an
    // error is returned.
    folders.readerForm = true;
    folders.tempWork = tempWorkFolder(folders.temp, true);
    folders.tempData = tempDataFolder(folders.temp, true);
    // An empty temp path means the set was never filled by blini.
    if (folders.temp.empty() || !fileutil::ensureDir(folders.tempWork) ||
        !fileutil::ensureDir(folders.tempData))
        return Status::error("cannot create the reader scratch folders");
    return {};
}

Status inisetpath(FolderSet& folders, std::string_view bookIdGbk, bool readerMode) {
    fs::path base = folders.appData / "QKwebset";
    // Outside reader mode the book id is ignored and a creation failure of the base folder is not
    // reported.
    if (!readerMode) {
        folders.settings = base;
        fileutil::ensureDir(base);
        return {};
    }
    std::string why;
    if (!singleName(bookIdGbk, why)) return Status::error("book id refused: " + why);
    folders.settings = base / safepath::fromGbk(bookIdGbk);
    if (!fileutil::ensureDir(folders.settings))
        return Status::error("cannot create " + folders.settings.string());
    return {};
}

bool pathInside(const fs::path& file, const fs::path& folder) {
    if (file.empty() || folder.empty()) return false;
    fs::path f = normalised(file);
    fs::path d = normalised(folder);
    auto fi = f.begin();
    // A folder written with a trailing separator iterates with a last empty component, which is
    // skipped instead of compared.
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue; // trailing separator
        if (fi == f.end() || *fi != *di) return false;
    }
    // The file must have at least one component beyond the folder, so a folder is not inside
    // itself; /tmp/xy/qk is not inside /tmp/x because "xy" and "x" differ as whole components.
    return fi != f.end();
}

bool programInsideTemp(const fs::path& programFile, const fs::path& temp) {
    if (pathInside(programFile, temp)) return true;
    // Under the system temp folder only the scratch folders of archive managers count: a
    // program built or unpacked by hand under /tmp must still start.
    std::string tmpdir = envValue("TMPDIR");
    fs::path systemTemp = tmpdir.empty() ? fs::path("/tmp") : fs::path(tmpdir);
    if (!pathInside(programFile, systemTemp)) return false;
    // For /tmp/.fr-abc/qkbook the relative path is ".fr-abc/qkbook" and its first component
    // ".fr-abc" is tested.
    fs::path rel = programFile.lexically_normal().lexically_relative(systemTemp.lexically_normal());
    if (rel.empty()) return false;
    std::string first = rel.begin()->string();
    for (std::string_view prefix : {".fr-", "xa-", "ark", "Rar$EX", ".xarchiver", "7z"})
        if (first.rfind(prefix, 0) == 0) return true;
    return false;
}

fs::path dataRoot(const fs::path& home, const fs::path& settings, bool homeOnOtherDrive) {
    std::error_code ec;
    // createdatapath passes true, so server books always sit under home/qkdata.
    if (homeOnOtherDrive || fs::is_directory(home / "qkdata", ec)) return home;
    return settings;
}

std::string bookOwner(std::string_view bookIdGbk) {
    if (bookIdGbk.size() <= 17) return {};
    // A 20-byte id gives its first 3 bytes as owner; an id of 17 bytes or fewer gives "", meaning
    // no owner level.
    return std::string(bookIdGbk.substr(0, bookIdGbk.size() - 17));
}

BookFoldersResult createdatapath(const FolderSet& folders, std::string_view bookIdGbk,
                                 std::string_view userGbk, BookPurpose purpose, bool create) {
    BookFoldersResult r;
    std::string why;
    if (!singleName(bookIdGbk, why)) {
        r.status = Status::error("book id refused: " + why);
        return r;
    }
    std::string bakName = std::string(bookIdGbk) + "bak";
    fs::path parent;
    if (purpose == BookPurpose::ServerReader) {
        parent = dataRoot(folders.home, folders.appData / "QKwebset", true) / "qkdata";
        std::string owner = bookOwner(bookIdGbk);
        // The owner part of an id is whatever precedes the time stamp; it must be a name too.
        if (!owner.empty()) {
            if (!singleName(owner, why)) {
                r.status = Status::error("book owner refused: " + why);
                return r;
            }
            parent /= safepath::fromGbk(owner);
        }
    } else {
        if (!singleName(userGbk, why)) {
            r.status = Status::error("user name refused: " + why);
            return r;
        }
        parent = folders.home / safepath::fromGbk(userGbk);
    }
    r.folders.working = parent / safepath::fromGbk(bookIdGbk);
    r.folders.backup = parent / safepath::fromGbk(bakName);
    // Without `create` only the paths are computed and the status keeps its default success value.
    if (create) {
        if (!fileutil::ensureDir(r.folders.working) || !fileutil::ensureDir(r.folders.backup))
            r.status = Status::error("cannot create " + r.folders.working.string());
    }
    return r;
}

fs::path bookSettingsFolder(const FolderSet& folders, std::string_view bookIdGbk) {
    std::string why;
    // A refused id yields an empty path, which callers must check before joining file names to it.
    if (!singleName(bookIdGbk, why)) return {};
    return folders.settings / safepath::fromGbk(bookIdGbk);
}

fs::path rememberedPasswordFile(const FolderSet& folders) {
    std::string name = programBaseName(folders.programFile) + ".txt";
    fs::path beside = folders.home / name;
    std::error_code ec;
    // The file beside home wins only when it already exists; otherwise the QKwebmm folder is made,
    // its creation result ignored.
    if (fs::exists(beside, ec)) return beside;
    fs::path dir = folders.appData / "QKwebmm";
    fileutil::ensureDir(dir);
    return dir / name;
}

fs::path bookmarkListFile(const FolderSet& folders) {
    // gbk::lower changes ASCII letters only, so double-byte characters of the program name stay as
    // they are.
    return folders.home / (gbk::lower(programBaseName(folders.programFile)) + "书签.ksq");
}

fs::path languageFile(const FolderSet& folders) {
    fs::path own = folders.home / "slanguage.ini";
    std::error_code ec;
    if (fs::exists(own, ec)) return own;
    return folders.data / "slanguage.ini";
}

fs::path errorLogFile(const FolderSet& folders) {
    return folders.home / "qkerror.txt";
}
fs::path programSettingsFile(const FolderSet& folders) {
    return folders.home / "inifile.ini";
}
fs::path proxySettingsFile(const FolderSet& folders) {
    return folders.home / "qkProxy.ini";
}
fs::path userSettingsFile(const FolderSet& folders) {
    return folders.settings / "qkinif.ini";
}
fs::path skinChoiceFile(const FolderSet& folders) {
    return folders.settings / "inipz.ini";
}
fs::path windowRegistryFile(const FolderSet& folders) {
    // tempData follows the reader form, so this file moves with enterReaderForm.
    return folders.tempData / "opfilehandle.ini";
}

} // namespace qk
