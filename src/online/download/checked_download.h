#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "online/download/fileftpdown.h"
#include "online/transport.h"

// Entry data of a published book comes through the book's checking page
// "userlogin/getdata.asp": the server checks the session and the reader's rights and takes
// the entry's points before it sends a byte. Anything but the data is "not paid": the caller
// shows nothing and says why; only a server that cannot be reached leaves the local copy in use.
namespace qk::online {

struct CheckedDownload {
    DownloadResult download;
    bool refused = false;  // the server answered, and not with the data
    std::string reason;    // the server's word: "nologin", "norights", "nopoints", …
    long long points = -1; // the reader's points after this read, when the server told them
};

// The checking page's address for a data file named as uploaded, without ".zip"
// ("3/{…}", "{…}~s"); it ends with ".zip", so the engine adds nothing.
std::string checkedAddress(std::string_view bookAddress, std::string_view sid,
                           std::string_view dataName);

// Downloads (or keeps, when current) the data file through the checking page. After a new
// copy, or when nothing usable came, asks the page why and for the reader's points.
CheckedDownload checkedDownload(HttpClient& http, const DownloadContext& ctx,
                                std::string_view bookAddress, std::string_view sid,
                                std::string_view dataName, const std::filesystem::path& local);

// What the reader is told for a refusal (UTF-8).
std::string refusalText(std::string_view reason);

} // namespace qk::online
