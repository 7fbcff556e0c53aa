/*
 * Carries out a signed self-update over two runs of the program. downloadUpdate fetches the new
 * program and its signature into the program folder and verifies them; only then does it rename
 * them to the updater names. pendingUpdater checks that pair again before it is used, and
 * writeUpdaterList records which file to replace. replaceProgram, run from the updater, swaps the
 * new copy in and keeps a backup, which removeUpdateLeftovers deletes on a later normal start.
 */
#include "bookexe/self_update.h"

#include <unistd.h>

#include "bookexe/program_file.h"
#include "bookexe/update_signature.h"
#include "shell/file_util.h"
#include "shell/gbk.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

// A larger signature file is refused, and so is one whose size cannot be read, since file_size
// then reports the largest value.
constexpr std::uint64_t kMaxSignatureFile = 4096;

void makeExecutable(const fs::path& p) {
    std::error_code ec;
    // Sets mode 0755; errors are ignored.
    fs::permissions(p, fs::perms(0755), fs::perm_options::replace, ec);
}

} // namespace

std::string signatureAddress(const std::string& programAddress) {
    return programAddress + ".sig";
}

bool locationWritable(const fs::path& programDir) {
    return ::access(programDir.c_str(), W_OK) == 0;
}

Status downloadUpdate(online::HttpClient& http, const std::string& address,
                      const fs::path& programDir, const std::string& publicKey) {
    const fs::path download = programDir / kDownloadName;
    const fs::path signatureFile = programDir / (std::string(kDownloadName) + ".sig");
    // Old leftovers are removed first, and cleanup removes both names on every return; after the
    // renames below, nothing is left under those names.
    fileutil::removeQuietly(download);
    fileutil::removeQuietly(signatureFile);
    struct Remove {
        fs::path a, b;
        ~Remove() {
            fileutil::removeQuietly(a);
            fileutil::removeQuietly(b);
        }
    } cleanup{download, signatureFile};
    if (Status s = http.getToFile(address, download); !s) return s;
    if (Status s = http.getToFile(signatureAddress(address), signatureFile); !s)
        return Status::error("the new program comes without a signature: " + s.message());
    std::error_code ec;
    std::string signature;
    if (fs::file_size(signatureFile, ec) > kMaxSignatureFile ||
        !fileutil::readFile(signatureFile, signature))
        return Status::error("the new program's signature cannot be read");
    // The download is renamed to the updater name only after its signature checks out.
    if (Status s = verifyFile(download, signature, publicKey); !s) return s;
    const fs::path ready = programDir / kUpdaterName;
    fileutil::removeQuietly(ready);
    fs::rename(download, ready, ec);
    if (ec) return Status::error("cannot keep the new program: " + ec.message());
    makeExecutable(ready);
    // The signature stays beside the updater so that its start can be checked again.
    fs::rename(signatureFile, programDir / (std::string(kUpdaterName) + ".sig"), ec);
    // If this rename fails, the updater stays without its signature, and pendingUpdater will then
    // delete it.
    if (ec) return Status::error("cannot keep the new program's signature: " + ec.message());
    return {};
}

fs::path pendingUpdater(const fs::path& programDir, const std::string& publicKey) {
    const fs::path updater = programDir / kUpdaterName;
    const fs::path signatureFile = programDir / (std::string(kUpdaterName) + ".sig");
    std::string signature;
    std::error_code ec;
    if (!fs::is_regular_file(updater, ec) || fs::file_size(signatureFile, ec) > kMaxSignatureFile ||
        !fileutil::readFile(signatureFile, signature) ||
        !verifyFile(updater, signature, publicKey)) {
        fileutil::removeQuietly(updater);
        fileutil::removeQuietly(signatureFile);
        return {};
    }
    return updater;
}

Status writeUpdaterList(const fs::path& programDir, const fs::path& programFile) {
    // One absolute path ended by CRLF; replaceProgram reads only the first line.
    return fileutil::writeFileAtomic(programDir / kListName,
                                     fs::absolute(programFile).string() + "\r\n");
}

Status replaceProgram(const fs::path& updaterFile, fs::path& target) {
    const fs::path dir = fs::absolute(updaterFile).parent_path();
    const fs::path list = dir / kListName;
    target = dir / kDefaultTarget;
    std::string text;
    // Without a readable list, the default target in the updater's folder is used.
    if (fileutil::readFile(list, text)) {
        std::string line = gbk::trim(text.substr(0, text.find_first_of("\r\n")));
        const fs::path named = fs::path(line).lexically_normal();
        // Only a program beside the updater is replaced: the rename stays in one folder.
        if (!named.is_absolute() || named.parent_path() != dir || !named.has_filename() ||
            named.filename() == kUpdaterName)
            return Status::error("the file to replace is not beside the updater: " + line);
        target = named;
    }
    std::error_code ec;
    const fs::path fresh = dir / ".qkpusoft.new";
    // The new program is copied to a hidden name in the same folder, so that the final rename
    // replaces the target in one step while the updater's own file stays.
    fs::copy_file(updaterFile, fresh, fs::copy_options::overwrite_existing, ec);
    if (ec) return Status::error("cannot copy the new program: " + ec.message());
    makeExecutable(fresh);
    const fs::path backup = target.string() + kBackupSuffix;
    if (fs::exists(target, ec)) {
        fileutil::removeQuietly(backup);
        // The backup is a hard link where possible, else a copy; when neither works, nothing is
        // replaced.
        fs::create_hard_link(target, backup, ec);
        if (ec) fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fileutil::removeQuietly(fresh);
            return Status::error("cannot keep the old program: " + ec.message());
        }
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        fileutil::removeQuietly(fresh);
        return Status::error("cannot replace " + target.string() + ": " + ec.message());
    }
    // The list is removed only after success, so a failed run leaves it in place.
    fileutil::removeQuietly(list);
    return {};
}

void removeUpdateLeftovers(const fs::path& programFile) {
    const fs::path dir = programFile.parent_path();
    // Any name containing "qkpusoft", the updater included, skips the cleanup, so a running
    // updater does not delete itself.
    if (programFile.filename().string().find(kDownloadName) != std::string::npos) return;
    fileutil::removeQuietly(dir / kUpdaterName);
    fileutil::removeQuietly(dir / (std::string(kUpdaterName) + ".sig"));
    fileutil::removeQuietly(programFile.string() + kBackupSuffix);
}

} // namespace qk::bookexe
