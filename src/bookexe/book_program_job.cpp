/*
 * Builds a book program from a published book. `saveexe` first refuses a missing name, an
 * unpublished book or an unwritable output. It then copies the running program into a scratch file
 * and copies that to `<output>.part`. The book's block goes onto the `.part` file: connection
 * fields, keys, version strings, skins, optional icon and a package of the `db` folder. The
 * `.part` file is then renamed over the output. `step` rises from 30 to 51 so an `other` failure
 * tells how far the job got. Two destructor guards remove the scratch copy on every return and the
 * `.part` file on every return before the rename.
 */
#include "bookexe/book_program_job.h"

#include <ctime>
#include <fstream>

#include "bookexe/desktop_entry.h"
#include "bookexe/icon_file.h"
#include "online/upload/folder_package.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/line_list_file.h"
#include "shell/safe_path.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultVersion = "1.0.0.0";

// Names left out of the settings package: "nofile" itself and every name it lists.
std::vector<std::string> leftOut(const fs::path& db) {
    // "nofile" is always in the list, even when it cannot be read.
    std::vector<std::string> names{"nofile"};
    std::string text;
    if (!fileutil::readFile(db / "nofile", text)) return names;
    std::size_t start = 0;
    // Using `<=` also takes a last line with no newline. A text ending in '\n' gives one more,
    // empty piece, which the emptiness test drops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = gbk::trim(text.substr(start, end - start));
        if (!line.empty()) names.push_back(safepath::fromGbk(line).string());
        start = end + 1;
    }
    return names;
}

// A missing output is probed by creating it and removing it again. An existing one is opened with
// truncation, so the check leaves it empty; the later rename replaces it in either case.
bool writable(const fs::path& out) {
    std::error_code ec;
    if (!fs::exists(out, ec)) {
        std::ofstream probe(out, std::ios::binary);
        const bool ok = static_cast<bool>(probe);
        probe.close();
        fs::remove(out, ec);
        return ok;
    }
    std::ofstream probe(out, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(probe);
}

// Minutes and seconds plus two digits of processor clock. At 12:34:56 with `clock() % 100 == 7`
// the result is "3456" + "7" = "34567".
std::string timeStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%M%S", &tm);
    return buf + std::to_string(static_cast<int>(std::clock() % 100));
}

// `savefilestart1` before packing: the program carries the start settings in force.
Status saveStartSettings(const fs::path& bookFolder,
                         const std::optional<WindowPlacement>& placement) {
    // A book with no start settings file starts from a new book's settings stamped with the
    // current time.
    StartSettings start =
        readfilestart1(startSettingsFile(bookFolder), newBookStartSettings(dtime::now()));
    // `kept` repeats the stored window placement, so a caller with no placement rewrites what was
    // there.
    WindowPlacement kept;
    kept.left = start.windowLeft;
    kept.top = start.windowTop;
    kept.width = start.windowWidth;
    kept.height = start.windowHeight;
    kept.maximised = start.maximised();
    return savefilestart1(start, placement.value_or(kept), bookFolder);
}

} // namespace

fs::path bookIconFile(const fs::path& bookFolder) {
    return bookFolder / "exesofticon.ico";
}

std::string bookDataAddress(const online::PathsInForce& paths) {
    std::string address = paths.bookFolderAddress();
    for (const char* scheme : {"http://", "https://"})
        if (gbk::lower(address).starts_with(scheme)) {
            address.erase(0, std::string_view(scheme).size());
            break;
        }
    return address;
}

bool bookIsPublished(online::FtpConnection& ftp, const online::ServerState& state,
                     const fs::path& bookFolder) {
    // The record counts whichever way round the section and key "qkwebpath"/"isup" were written;
    // either one read as "1" avoids the network.
    const fs::path record = bookFolder / "saveinifile.ini";
    if (readinifile(record, "qkwebpath", "isup") == "1" ||
        readinifile(record, "isup", "qkwebpath") == "1")
        return true;
    // An FTP connection that is already open is reused. Otherwise a failed connect means "not
    // published" rather than an error.
    if (!ftp.connected() && !ftp.connect(5000)) return false;
    std::int64_t bytes = 0;
    // A zero-byte page on the server also counts as not published.
    return ftp.size(state.paths.ftpPath + "userlogin/qkwebpath.asp", bytes) && bytes > 0;
}

BookProgramResult saveexe(online::FtpConnection& ftp, const online::ServerState& state,
                          const BookProgramInput& in,
                          const std::function<void(std::string_view)>& progress) {
    BookProgramResult r;
    auto say = [&](std::string_view gbkText) {
        if (progress) progress(gbkText);
    };
    auto fail = [&](ExeFailure f, Status s) {
        r.failure = f;
        r.status = std::move(s);
        return r;
    };
    // Only `other` copies `step` into the result, so every other failure kind reports step 0.
    int step = 30;
    auto other = [&](const std::string& why) {
        r.step = step;
        return fail(ExeFailure::other, Status::error(why));
    };
    // The checks run from cheapest to costliest: the name, then the published state (which may
    // connect), then the output probe.
    if (in.bookName.empty()) return fail(ExeFailure::noBookName, Status::error("no book name"));
    if (!bookIsPublished(ftp, state, in.bookFolder))
        return fail(ExeFailure::notPublished, Status::error("the book is not published yet"));
    if (!writable(in.output))
        return fail(ExeFailure::notWritable, Status::error("cannot write " + in.output.string()));

    say("\xD5\xFD\xD4\xDA\xC9\xFA\xB3\xC9\xB3\xF5\xCA\xBC\xCE\xC4\xBC\xFE"); // 正在生成初始文件
    // Scratch copies are kept apart per user id under the temp data folder.
    const fs::path scratchFolder = in.tempData / safepath::fromGbk(state.userId);
    fileutil::ensureDir(scratchFolder);
    r.scratchCopy = scratchFolder / ("exetmp" + timeStamp());
    // The guard runs on every return, success included. The scratch copy therefore never outlives
    // the call, while `r.scratchCopy` still names it for the copy-failure message.
    struct Remove {
        fs::path p;
        ~Remove() { fileutil::removeQuietly(p); }
    } removeCopy{r.scratchCopy};
    if (Status s = copyProgramImage(in.programFile, r.scratchCopy); !s)
        return fail(ExeFailure::copyFailed, s);

    step = 36;
    BookBlock block;
    std::string icon;
    if (fs::exists(bookIconFile(in.bookFolder))) {
        say("\xD5\xFD\xD4\xDA\xB8\xFC\xBB\xBB"
            "EXE\xCD\xBC\xB1\xEA"); // 正在更换EXE图标
        // Only a single-image icon is accepted, the form `chooseBookIcon` stores.
        if (!fileutil::readFile(bookIconFile(in.bookFolder), icon) || iconImageCount(icon) != 1)
            return fail(ExeFailure::iconFailed, Status::error("the book's icon cannot be read"));
        block.icon = icon;
    }
    step = 40;
    // The output takes the copy's place through a scratch name beside it.
    const fs::path staging = in.output.string() + ".part";
    std::error_code ec;
    // The output is built under the `.part` name, so an existing output stays as it was until the
    // final rename.
    fs::copy_file(r.scratchCopy, staging, fs::copy_options::overwrite_existing, ec);
    if (ec) return other("cannot write " + staging.string() + ": " + ec.message());
    // `keep` is set only after the rename; until then any early return deletes the half-built
    // `.part` file.
    struct RemoveStaging {
        fs::path p;
        bool keep = false;
        ~RemoveStaging() {
            if (!keep) fileutil::removeQuietly(p);
        }
    } removeStaging{staging};

    step = 42;
    say("\xD5\xFD\xD4\xDA\xB1\xA3\xB4\xE6\xCA\xFD\xBE\xDD"); // 正在保存数据
    block.fields.address = bookDataAddress(state.paths);
    block.fields.userId = state.userId;
    block.fields.bookName = in.bookName;
    block.fields.version = in.version.empty() ? std::string(kDefaultVersion) : in.version;
    // The connection block limits (for instance at most 48 bytes of user id) are checked before
    // anything is appended.
    if (Status s = checkFields(block.fields); !s) return other(s.message());
    block.packKey = state.keys.pack;
    block.versionStrings = in.versionStrings;
    block.publicKey = in.publicKey;
    // The book program keeps the program's skins (none when the program has none).
    if (!findSkinPack(in.programFile, block.skins)) block.skins = {};

    step = 46;
    say("\xD5\xFD\xD4\xDA\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3\xCA\xFD\xBE\xDD..."); // 正在保存配置数据...
    // The start settings are saved before the `db` folder is packed. A failure stops the job at
    // step 46 with the `.part` file removed.
    if (Status s = saveStartSettings(in.bookFolder, in.placement); !s) return other(s.message());
    const fs::path db = in.bookFolder / "db";
    fs::path settings;
    // A book without a `db` folder gets no settings package, and `settings` stays empty.
    if (fs::is_directory(db, ec)) {
        settings = in.tempData /
                   safepath::fromGbk(state.bookId.empty() ? state.userId : state.bookId) / "settmp";
        fileutil::ensureDir(settings.parent_path());
        fileutil::removeQuietly(settings);
        if (Status s = online::writeFolderPackage(db, settings, state.keys, leftOut(db)); !s)
            return other(s.message());
        block.settingsPackage = settings;
    }
    step = 50;
    // The block is appended to the `.part` file, not to the scratch copy.
    if (Status s = appendBookBlock(staging, block); !s) return other(s.message());
    fs::rename(staging, in.output, ec);
    // A failed rename is reported as an unwritable output, with no step, like the probe at the
    // start.
    if (ec) return fail(ExeFailure::notWritable, Status::error(ec.message()));
    removeStaging.keep = true;
    if (!settings.empty()) fileutil::removeQuietly(settings);

    step = 51;
    // The desktop sees the book by its icon and name; a failure here leaves the program whole.
    writeDesktopEntry(in.output, in.bookName, block.icon, r.desktopFile, r.pngFile);
    return r;
}

} // namespace qk::bookexe
