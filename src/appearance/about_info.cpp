/*
 * Keeps a book's about information: the INI file that settingsfiles::inipzs names, plus a folder
 * named after it with ".files" and "about" that holds the rich text and the two pictures, whose
 * paths are stored under section "wspic". Every picture path read from an INI goes through
 * storedFile, which keeps only the final name part and resolves it inside one given folder, so
 * reads, deletes and copies stay in that folder. Export copies the INI to the target and copies
 * the text and pictures into a sibling folder. Import reverses this, then rewrites both picture
 * keys to local paths.
 */
#include "appearance/about_info.h"

#include <algorithm>
#include <system_error>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"

namespace fs = std::filesystem;

namespace qk::appearance {
namespace {

// Export and import both use this sibling folder name, so the two must agree on it.
constexpr const char* kExportFolder = "关于.files"; // UTF-8: a file-system name
// The rich text has this same name in the about folder and in the export folder.
constexpr const char* kText = "memotxt.rtf";

const char* keyOf(AboutPicture which) {
    // Header maps to "aboutpic1" and any other value maps to "aboutpic2".
    return which == AboutPicture::Header ? "aboutpic1" : "aboutpic2";
}
const char* baseOf(AboutPicture which) {
    // The logo's file base equals its key name, but the header's file base does not.
    return which == AboutPicture::Header ? "btpic" : "aboutpic2";
}

// A stored path names its file by the name part inside the about folder; nothing outside it
// is ever touched.
fs::path storedFile(const fs::path& folder, std::string_view storedGbk) {
    std::string name(gbk::trim(storedGbk));
    // Example: "C:\x\about\btpic.bmp" becomes "C:/x/about/btpic.bmp", the name part "btpic.bmp" is
    // kept, and the result is folder/btpic.bmp.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // A blank key, a key ending in a slash, or a name that isPlainRelative rejects gives an empty
    // path, and callers treat that as no picture.
    if (name.empty() || !safepath::isPlainRelative(name)) return {};
    return folder / safepath::fromGbk(name);
}

// Reads the whole source into memory, creates the target's folder, then writes atomically;
// ensureDir's result is not checked, and the write's status is the one returned.
Status copyFile(const fs::path& from, const fs::path& to) {
    std::string bytes;
    if (!fileutil::readFile(from, bytes)) return Status::error("cannot read " + from.string());
    fileutil::ensureDir(to.parent_path());
    return fileutil::writeFileAtomic(to, bytes);
}

} // namespace

fs::path aboutFile(const fs::path& bookFolder) {
    return settingsfiles::inipzs(bookFolder);
}

fs::path aboutFolder(const fs::path& bookFolder) {
    fs::path f = aboutFile(bookFolder);
    // Example: if the about file is X/inipzs, its about folder is X/inipzs.files/about.
    return f.parent_path() / (f.filename().string() + ".files") / "about";
}

fs::path aboutTextFile(const fs::path& bookFolder) {
    return aboutFolder(bookFolder) / kText;
}

fs::path aboutPicture(const fs::path& bookFolder, AboutPicture which) {
    const fs::path f = storedFile(aboutFolder(bookFolder),
                                  readinifile(aboutFile(bookFolder), "wspic", keyOf(which)));
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a key naming a vanished file
    // yields an empty path.
    return !f.empty() && fs::is_regular_file(f, ec) ? f : fs::path();
}

Status storeAboutPicture(const fs::path& bookFolder, AboutPicture which, const fs::path& chosen) {
    std::error_code ec;
    if (!fs::is_regular_file(chosen, ec))
        return Status::error("no such picture: " + chosen.string());
    // Example: a header chosen as "sun.JPG" becomes "btpic.JPG", with the extension's case kept,
    // so an earlier "btpic.bmp" is a different file.
    const fs::path target = aboutFolder(bookFolder) / (baseOf(which) + chosen.extension().string());
    std::string bytes;
    // The read happens before the delete, so a failed read leaves the old picture and its key
    // untouched.
    if (!fileutil::readFile(chosen, bytes)) return Status::error("cannot read " + chosen.string());
    // Removes the file the key names and blanks the key, so a replacement with another extension
    // leaves no stale file behind.
    deleteAboutPicture(bookFolder, which);
    fileutil::ensureDir(target.parent_path());
    if (Status st = fileutil::writeFileAtomic(target, bytes); !st) return st;
    // The key holds the full target path in GBK; readers use only its name part, through
    // storedFile.
    if (!writeinifile(aboutFile(bookFolder), "wspic", keyOf(which), safepath::toGbk(target)))
        return Status::error("cannot write " + aboutFile(bookFolder).string());
    return {};
}

void deleteAboutPicture(const fs::path& bookFolder, AboutPicture which) {
    const fs::path f = storedFile(aboutFolder(bookFolder),
                                  readinifile(aboutFile(bookFolder), "wspic", keyOf(which)));
    if (!f.empty()) fileutil::removeQuietly(f);
    // The key is blanked even when it named no file.
    writeinifile(aboutFile(bookFolder), "wspic", keyOf(which), "");
}

Status exportAbout(const fs::path& bookFolder, const fs::path& target) {
    const fs::path about = aboutFile(bookFolder);
    // The check runs before anything is written, so a refused export leaves no files.
    if (gbk::trim(readinifile(about, "wsabout", "bookname")).empty())
        return Status::error("the about information has no book name");
    if (Status st = copyFile(about, target); !st) return st;
    // The folder sits beside the target and is not named after it, so two exports into one folder
    // share it.
    const fs::path files = target.parent_path() / kExportFolder;
    std::error_code ec;
    if (fs::is_regular_file(aboutTextFile(bookFolder), ec))
        if (Status st = copyFile(aboutTextFile(bookFolder), files / kText); !st) return st;
    for (AboutPicture which : {AboutPicture::Header, AboutPicture::Logo})
        if (fs::path pic = aboutPicture(bookFolder, which); !pic.empty())
            if (Status st = copyFile(pic, files / pic.filename()); !st) return st;
    return {};
}

Status importAbout(const fs::path& bookFolder, const fs::path& source) {
    const IniFile in = IniFile::load(source);
    if (!in.exists() || gbk::trim(in.value("wsabout", "bookname")).empty())
        return Status::error("not an about information file: " + source.string());
    const fs::path files = source.parent_path() / kExportFolder;
    const fs::path folder = aboutFolder(bookFolder);
    // The pictures' keys named files of the exporting machine: they name ours now.
    std::string pictures[2];
    for (AboutPicture which : {AboutPicture::Header, AboutPicture::Logo}) {
        const fs::path pic = storedFile(files, in.value("wspic", keyOf(which)));
        std::error_code ec;
        if (pic.empty() || !fs::is_regular_file(pic, ec)) continue;
        // The old picture is removed only when a replacement exists.
        deleteAboutPicture(bookFolder, which);
        const fs::path target = folder / pic.filename();
        if (Status st = copyFile(pic, target); !st) return st;
        pictures[which == AboutPicture::Header ? 0 : 1] = safepath::toGbk(target);
    }
    std::error_code ec;
    if (fs::is_regular_file(files / kText, ec))
        if (Status st = copyFile(files / kText, folder / kText); !st) return st;
    // The imported INI replaces the book's before the picture keys are rewritten; in the other
    // order, the copy would overwrite the local paths.
    if (Status st = copyFile(source, aboutFile(bookFolder)); !st) return st;
    writeinifile(aboutFile(bookFolder), "wspic", "aboutpic1", pictures[0]);
    writeinifile(aboutFile(bookFolder), "wspic", "aboutpic2", pictures[1]);
    return {};
}

} // namespace qk::appearance
