/*
 * Publishes a new book program. releaseProgram checks that the program carries a book and the
 * author's update key, then signs it. It uploads the signature and then the program over FTP into
 * the book's softupdate folder, and registers the version and download address with an HTTP GET.
 * Only after that does it store the address in saveinifile.ini, which registeredAddress reads
 * back. Each failing step returns at once with its ReleaseFailure kind and message.
 */
#include "bookexe/version_release.h"

#include "bookexe/debian_package.h"
#include "bookexe/program_file.h"
#include "online/url_util.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

// Every query value is encoded, including the author's password, which proves the registration.
std::string registrationAddress(const online::ServerState& state, const std::string& version,
                                const std::string& downloadAddress, const std::string& password) {
    using online::url::encodeQueryValue;
    return online::url::join(state.paths.bookFolderAddress(), "softupdate/softupdate.asp") +
           "?softver=" + encodeQueryValue(version) +
           "&dnpath=" + encodeQueryValue(downloadAddress) +
           "&bookid=" + encodeQueryValue(state.bookId) +
           "&userid=" + encodeQueryValue(state.userId) + "&psdw=" + encodeQueryValue(password);
}

std::string registeredAddress(const fs::path& bookFolder) {
    return readinifile(bookFolder / "saveinifile.ini", "upbook", "uppath");
}

ReleaseResult releaseProgram(online::FtpConnection& ftp, online::HttpClient& http,
                             const online::ServerState& state, const ReleaseInput& in) {
    ReleaseResult r;
    // Records the failure kind and message in r and returns it, so each step can end with a single
    // return.
    auto fail = [&](ReleaseFailure f, std::string why) {
        r.failure = f;
        r.status = Status::error(std::move(why));
        return r;
    };
    ProgramInfo info;
    if (Status s = readProgramInfo(in.program, info); !s)
        return fail(ReleaseFailure::badProgram, s.message());
    if (!info.hasBook) return fail(ReleaseFailure::badProgram, "the new program carries no book");
    // Readers check the next update with the key of this one.
    if (info.publicKey != in.keys.publicKey)
        return fail(ReleaseFailure::badProgram,
                    "the new program carries another update key than the author's");
    r.version = info.fields.version;

    std::string signature;
    if (Status s = signFile(in.program, in.keys.privateKey, signature); !s)
        return fail(ReleaseFailure::badProgram, s.message());
    // The uploaded name follows from the version, and the signature takes that name plus ".sig".
    const std::string name = debianPackageName(r.version) + ".exe";
    const fs::path sigFile = in.scratch / (name + ".sig");
    if (Status s = fileutil::writeFileAtomic(sigFile, signature); !s)
        return fail(ReleaseFailure::upload, s.message());
    // Deletes the scratch signature on every return from here on, whether the release succeeds or
    // fails.
    struct Remove {
        fs::path p;
        ~Remove() { fileutil::removeQuietly(p); }
    } removeSig{sigFile};

    if (!ftp.connected())
        if (Status s = ftp.connect(5000); !s) return fail(ReleaseFailure::upload, s.message());
    const std::string remote = state.paths.ftpPath + "softupdate/" + name;
    // The signature goes first: a reader never sees the new program without it.
    if (Status s = ftp.store(sigFile, remote + ".sig"); !s)
        return fail(ReleaseFailure::upload, s.message());
    if (Status s = ftp.store(in.program, remote); !s)
        return fail(ReleaseFailure::upload, s.message());

    r.downloadAddress = online::url::join(state.paths.bookFolderAddress(), "softupdate/" + name);
    online::HttpReply reply;
    if (Status s =
            http.get(registrationAddress(state, r.version, r.downloadAddress, in.password), reply);
        !s)
        return fail(ReleaseFailure::network, s.message());
    // Success is judged only by "bookok" appearing anywhere in the reply body; a reply without it
    // counts as refused.
    if (reply.body.find("bookok") == std::string::npos)
        return fail(ReleaseFailure::refused, "the server refused the registration");
    // Reached only after an accepted registration, so registeredAddress reports the last accepted
    // release.
    writeinifile(in.bookFolder / "saveinifile.ini", "upbook", "uppath", r.downloadAddress);
    return r;
}

} // namespace qk::bookexe
