/*
 * Downloads a file over HTTP into a local path. It can skip the download when a 9-byte stamp, a
 * format byte followed by a double, matches between the local and server copies. A HEAD request
 * first gets the size and classifies failures. Then comes the optional stamp comparison at the
 * file's start or end. Last, the full file downloads into a "~1" partial file that resumes across
 * calls; it is checked for size and, in stamp mode, for a leading stamp, then renamed over the
 * local file. Failures report kUnreachable, mostly returning the local path when one existed at
 * the start.
 */
#include "online/download/fileftpdown.h"

#include <cmath>
#include <cstring>

#include "online/url_util.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "packing/raw_file.h"

namespace qk::online {
namespace fs = std::filesystem;

namespace {

bool isHttpAddress(std::string_view s) {
    std::string lower = gbk::lower(s.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// -1 means missing, not a regular file, or a size that cannot be read; callers treat any negative
// value as "no file".
std::int64_t sizeOf(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return -1;
    auto n = fs::file_size(p, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

// A stamp is the format byte and a day count; anything else is garbage.
struct Stamp {
    std::uint8_t format = 0;
    double time = 0;
};

bool parseStamp(std::string_view bytes, Stamp& out) {
    // The 9 bytes are 1 format byte and an 8-byte double in host byte order; bytes after the ninth
    // are ignored.
    if (bytes.size() < 9) return false;
    out.format = static_cast<std::uint8_t>(bytes[0]);
    std::memcpy(&out.time, bytes.data() + 1, sizeof out.time);
    return std::isfinite(out.time) && out.time > -700000 && out.time < 3000000;
}

bool readLocal(const fs::path& p, std::uint64_t offset, std::size_t n, std::string& out) {
    pack::RawFile f(p, pack::RawFile::Open::read);
    if (!f.isOpen()) return false;
    out.assign(n, '\0');
    return f.readAt(offset, out.data(), n);
}

// The class of a failed HEAD request, by its text.
enum class HeadError { timeout, noHost, notFound, other };

HeadError classify(const Status& st, long httpStatus) {
    // Any HTTP status of 400 or more counts as notFound, whatever the text says.
    if (httpStatus >= 400) return HeadError::notFound;
    std::string text = gbk::lower(st.message());
    // The text ends with " - " + address; the address must not decide the class.
    std::size_t cut = text.rfind(" - ");
    if (cut != std::string::npos) text.resize(cut);
    if (text.find("timeout") != std::string::npos || text.find("timed out") != std::string::npos)
        return HeadError::timeout;
    if (text.find("resolve") != std::string::npos || text.find("11004") != std::string::npos)
        return HeadError::noHost;
    if (text.find("not found") != std::string::npos || text.find("404") != std::string::npos ||
        text.find("500") != std::string::npos)
        return HeadError::notFound;
    return HeadError::other;
}

} // namespace

// The suffix goes after the full name, so "a.zip" becomes "a.zip~1".
fs::path partialFile(const fs::path& local) {
    fs::path p = local;
    p += "~1";
    return p;
}

// With webHost "h.net//" and remote "b/c" in stamp mode, the slashes are trimmed and the address
// becomes the encoded "h.net/b/c" with the scheme and ".zip" added.
std::string downloadAddress(std::string_view remote, const DownloadContext& ctx, int mode) {
    std::string address;
    if (isHttpAddress(remote)) {
        address = std::string(remote);
    } else if (mode == kCompareStamp && !ctx.webHost.empty()) {
        std::string host = ctx.webHost;
        while (!host.empty() && host.back() == '/')
            host.pop_back();
        address = url::withHttpScheme(host + "/" + url::encodePath(remote));
    } else {
        address = url::withHttpScheme(url::encodePath(remote));
    }
    // The test runs on the lowered address, so an existing ".ZIP" is not doubled.
    if (mode == kCompareStamp && !endsWith(gbk::lower(address), ".zip")) address += ".zip";
    return address;
}

DownloadResult fileftpdown(HttpClient& http, const DownloadContext& ctx, std::string_view remote,
                           const fs::path& local, double tolerance, int mode) {
    DownloadResult r;
    const std::string address = downloadAddress(remote, ctx, mode);
    std::error_code ec;
    // The local copy is checked once, at the start, and keepLocal relies on that answer.
    const bool haveLocal = fs::is_regular_file(local, ec);
    auto keepLocal = [&](int outcome, std::string why) {
        r.file = haveLocal ? local : fs::path();
        r.outcome = outcome;
        r.error = std::move(why);
        return r;
    };

    HttpReply head;
    std::int64_t serverSize = -1;
    if (Status st = http.head(address, head); !st) {
        switch (classify(st, head.status)) {
        case HeadError::timeout: {
            // A catalog ("mltreefile") timing out while not reading offline gets no file; any
            // other timeout returns the local copy if there was one.
            bool catalog = address.find("mltreefile") != std::string::npos;
            if (catalog && !ctx.offlineReading) {
                r.outcome = kUnreachable;
                r.error = st.message();
                return r;
            }
            return keepLocal(kUnreachable, st.message());
        }
        case HeadError::noHost:
            // Unlike keepLocal, this returns local without checking that it existed.
            r.file = local;
            r.outcome = kUnreachable;
            r.error = st.message();
            return r;
        case HeadError::notFound:
            return keepLocal(kUnreachable, st.message());
        case HeadError::other:
            // Outside offline mode the download goes on with serverSize -1. The error text is kept
            // here and cleared only on success.
            if (ctx.workingOffline) {
                r.file = local;
                r.outcome = kUnreachable;
                r.error = st.message();
                return r;
            }
            r.error = st.message();
            break; // go on without the server's size
        }
    } else {
        serverSize = head.contentLength;
    }
    if (!local.parent_path().empty()) fileutil::ensureDir(local.parent_path());

    // Comparison: modes 0 and 2 when there is a local copy.
    std::string serverHead; // bytes 0-14 of the server file (mode 0)
    // Stamp mode compares the first 9 bytes, asking the server for bytes 0-14. Trailer mode
    // compares the last 9 bytes.
    if (haveLocal && (mode == kCompareStamp || mode == kCompareTrailer)) {
        std::int64_t localSize = sizeOf(local);
        std::string mine;
        HttpReply part;
        Status st;
        if (mode == kCompareStamp) {
            if (!readLocal(local, 0, 9, mine)) mine.clear();
            st = http.get(address, part, ByteRange{0, 14});
        } else {
            if (localSize >= 9)
                readLocal(local, static_cast<std::uint64_t>(localSize - 9), 9, mine);
            // With an end of 1000, the range asked for is bytes 991-999.
            std::int64_t end = serverSize >= 0 ? serverSize : localSize;
            if (end < 9) return keepLocal(kUnreachable, "the server file is too short");
            st = http.get(address, part, ByteRange{end - 9, end - 1});
        }
        Stamp local9, server9;
        if (!st || !parseStamp(part.body, server9))
            return keepLocal(kUnreachable, st ? "the server sent no time stamp" : st.message());
        bool download;
        if (!parseStamp(mine, local9)) {
            download = true; // an unreadable local copy is replaced
        } else if (mode == kCompareStamp) {
            // Stamp mode keeps the local copy only when it is at least `tolerance` newer. With
            // tolerance 0 and equal times, 0 < 0 is false, so the copy is kept.
            download = local9.time - server9.time < tolerance;
        } else {
            // Trailer mode downloads on any difference in time or format.
            download = local9.time != server9.time || local9.format != server9.format;
        }
        if (!download) {
            r.file = local;
            r.outcome = kLocalCurrent;
            return r;
        }
        serverHead = part.body.substr(0, 9);
    }

    // Full download into the partial file, resumed when one is left.
    const fs::path partial = partialFile(local);
    std::int64_t have = sizeOf(partial);
    std::optional<ByteRange> range;
    if (have > 0) {
        // A resume needs the server size; if the first HEAD failed, it is asked for once more.
        if (serverSize < 0) {
            HttpReply again;
            if (http.head(address, again)) serverSize = again.contentLength;
        }
        std::string start;
        // With no server bytes to compare against, the partial file is taken as the same file.
        bool sameFile =
            serverHead.empty() || (readLocal(partial, 0, 9, start) && start == serverHead);
        // With 500 bytes on disk and a server size of 1200, the partial file is cut to 499 bytes
        // and bytes 499-1199 are requested.
        if (serverSize > 0 && have <= serverSize && sameFile) {
            // The last byte is fetched again.
            std::filesystem::resize_file(partial, static_cast<std::uintmax_t>(have - 1), ec);
            range = ByteRange{have - 1, serverSize - 1};
        } else {
            fileutil::removeQuietly(partial);
        }
    } else if (have == 0) {
        fileutil::removeQuietly(partial);
    }
    // The size is measured after truncation, so the byte count covers only what this call
    // received.
    std::int64_t before = std::max<std::int64_t>(0, sizeOf(partial));
    Status st = http.appendResumable(address, partial, range);
    std::int64_t got = sizeOf(partial);
    r.bytes = std::max<std::int64_t>(0, got - before);
    if (!st) {
        // A server that ignored the range would have appended the whole file, so the partial file
        // is dropped and the next call starts from zero.
        if (range && st.message().find("ignored the byte range") != std::string::npos)
            fileutil::removeQuietly(partial); // start again next time
        return keepLocal(kUnreachable, st.message());
    }
    // The size check runs only when the server size is known.
    if (serverSize >= 0 && got != serverSize) {
        // Short: the next call resumes; longer: not the server's file, start again.
        if (got > serverSize) fileutil::removeQuietly(partial);
        return keepLocal(kUnreachable, "the download ended at " + std::to_string(got) + " of " +
                                           std::to_string(serverSize) + " bytes");
    }
    if (mode == kCompareStamp) {
        // Files compared by their leading stamp must start with one: an error page or other
        // garbage never replaces the local copy.
        std::string start;
        Stamp stamp;
        // A format byte above 50 is also rejected.
        if (!readLocal(partial, 0, 9, start) || !parseStamp(start, stamp) || stamp.format > 50) {
            fileutil::removeQuietly(partial);
            return keepLocal(kUnreachable, "the server sent something that is not a book file");
        }
    }
    fs::rename(partial, local, ec);
    if (ec)
        return keepLocal(kUnreachable, "cannot replace " + local.string() + ": " + ec.message());
    r.file = local;
    r.outcome = kNewCopy;
    // This clears any HEAD error text kept for the "other" class.
    r.error.clear();
    return r;
}

} // namespace qk::online
