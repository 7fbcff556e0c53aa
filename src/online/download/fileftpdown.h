#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "online/transport.h"

// The download engine `fileftpdown`: every download of a published book is an HTTP GET through
// here. The local copy is replaced only by a complete download: bytes arrive in the scratch
// file local + "~1" (kept for resuming when the transfer breaks) and are renamed into place.
namespace qk::online {

enum DownloadMode {
    kCompareStamp = 0,   // compare the leading time stamp (bytes 1-8) through bytes 0-14
    kAlways = 1,         // download every time
    kCompareTrailer = 2, // compare the 9-byte trailer at the end
};

enum DownloadOutcome {
    kNewCopy = 0,      // a new copy was downloaded
    kLocalCurrent = 1, // the local copy is as new as the server's
    kUnreachable = 2,  // no answer or an error; the local copy (if any) stays in use
};

struct DownloadContext {
    std::string webHost;         // put in front of relative paths in mode 0
    bool workingOffline = false; // the parameter page came from the offline copy
    bool offlineReading = false; // the book allows offline reading and this is reader mode
};

struct DownloadResult {
    std::filesystem::path file; // the local file to use; empty: none
    int outcome = kUnreachable;
    std::string error;      // why the server copy was not used (UTF-8)
    std::int64_t bytes = 0; // bytes transferred by this call
};

// The address the engine asks for: mode 0 puts the web host in front of a relative path and
// ".zip" at the end; relative paths are encoded segment by segment; "http://" goes in front
// of anything that is not already an http(s) address.
std::string downloadAddress(std::string_view remote, const DownloadContext& ctx, int mode);

DownloadResult fileftpdown(HttpClient& http, const DownloadContext& ctx, std::string_view remote,
                           const std::filesystem::path& local, double tolerance, int mode);

// The partial file of a download.
std::filesystem::path partialFile(const std::filesystem::path& local);

} // namespace qk::online
