#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "online/transport.h"

// The start-time version check of a reader's book program (`testupsoft`, `jcnewversion`): the
// book's "softupdate/softup.asp" answers "softpath", the address of a newer program or nothing.
namespace qk::bookexe {

enum class Softpath {
    none,     // no newer version
    download, // ends in "exe", "rar" or "zip": download it
    hint,     // "提示" + address: the reader is pointed to the address
    force,    // "强制" + address: the reader must update first; the program ends
    other,    // anything else: nothing happens
};

struct SoftpathReply {
    Softpath kind = Softpath::none;
    std::string address; // the download address, or the address after "提示"/"强制" (GBK)
};

// Classifies a "softpath" value: its last three characters, lower-cased and then trimmed.
SoftpathReply classifySoftpath(std::string_view softpath);

// The check address: book address + "softupdate/softup.asp?softver=" + version.
std::string versionCheckAddress(std::string_view bookAddress, std::string_view version);

// The stamp (key "uptime" of section "softup" in `stampFile`) is older than 0.01 day, or
// missing or unreadable.
bool versionCheckDue(const std::filesystem::path& stampFile, double now);
void writeVersionCheckStamp(const std::filesystem::path& stampFile, double now);

struct VersionCheck {
    int answer = 2; // 0 read-only location, 1 update found, 2 the login goes on, 3 network down
    SoftpathReply reply;
    std::string error; // the failure text when the request failed
};

// `jcnewversion`: asks `address`; writes the stamp unless the request failed. A host that
// cannot be found answers 3; other failures answer 2.
VersionCheck jcnewversion(online::HttpClient& http, const std::string& address,
                          const std::filesystem::path& stampFile, bool writableLocation,
                          double now);

} // namespace qk::bookexe
