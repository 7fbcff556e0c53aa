#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/status.h"

// The 708-byte server configuration record: where the book folder lives on the author's own
// server. Strings are GBK, length-prefixed, cut at their declared maximum.
namespace qk::online {

inline constexpr std::size_t kServerConfigSize = 708;

struct ServerConfig {
    std::string webAddress;  // host or IP, no scheme, no trailing "/" (max 64)
    std::string ftpPath;     // no leading or trailing "/", e.g. "wwwroot/book" (max 128)
    std::string ftpPassword; // max 50
    std::string httpPath;    // no leading or trailing "/", e.g. "book" (max 128)
    std::int32_t ftpPort = 21;
    std::string ftpUser;           // max 32
    std::int32_t spaceLimitMb = 0; // 0 = no limit
    std::string bookId;            // max 41; empty = not yet known

    bool operator==(const ServerConfig&) const = default;
};

// Field offsets and maxima of the record.
namespace serverconfig {
inline constexpr std::size_t kWebAddress = 0, kWebAddressMax = 64;
inline constexpr std::size_t kFtpPath = 65, kFtpPathMax = 128;
inline constexpr std::size_t kFtpPassword = 194, kFtpPasswordMax = 50;
inline constexpr std::size_t kHttpPath = 309, kHttpPathMax = 128;
inline constexpr std::size_t kFtpPort = 440;
inline constexpr std::size_t kFtpUser = 444, kFtpUserMax = 32;
inline constexpr std::size_t kSpaceLimit = 500;
inline constexpr std::size_t kBookId = 665, kBookIdMax = 41;
} // namespace serverconfig

// Reserved areas are written as zeros.
std::string encodeServerConfig(const ServerConfig& config);
// A short record reads missing fields as empty/zero.
ServerConfig decodeServerConfig(std::string_view bytes);

// What the server panel holds as typed (GBK).
struct ServerForm {
    std::string webAddress;
    std::string ftpPath;
    std::string httpPath;
    std::string ftpUser;
    std::string ftpPassword; // empty keeps the stored password
    std::string port;
    std::string space;
};

// Steps 1-6 of confirming a configuration: checks and cleans the form and stores it into the
// record. On failure the record is unchanged and `status` holds the message; `focusWebAddress`
// says the address box should get the focus.
struct ServerFormResult {
    Status status;
    bool focusWebAddress = false;
    ServerForm shown;         // the boxes after clean-up (address, paths, port "21")
    std::string siteRootPart; // the FTP path in front of the HTTP path, e.g. "wwwroot/"
    std::string oldFtpPath;   // the record's FTP path before storing
};
ServerFormResult applyServerForm(const ServerForm& form, ServerConfig& record);

} // namespace qk::online
