#pragma once

#include <filesystem>
#include <string>

#include "bookexe/update_signature.h"
#include "online/server_state.h"
#include "online/transport.h"

// "更新EXE文件版本信息": a new book program goes up into the book's "softupdate/" folder with its
// signature beside it, and its version is registered with the book's "softupdate.asp", so
// readers' copies find it at their next start.
namespace qk::bookexe {

struct ReleaseInput {
    std::filesystem::path program;    // the new book program
    KeyPair keys;                     // the author's update key
    std::string password;             // the author's password (GBK): proves the registration
    std::filesystem::path bookFolder; // "saveinifile.ini" records the registered address
    std::filesystem::path scratch;    // where the signature is written before it goes up
};

enum class ReleaseFailure { none, badProgram, upload, refused, network };

struct ReleaseResult {
    Status status;
    ReleaseFailure failure = ReleaseFailure::none;
    std::string version;         // the new program's version text (GBK)
    std::string downloadAddress; // where readers download it
};

// The registration address (`Button2Click` of "更新EXE文件").
std::string registrationAddress(const online::ServerState& state, const std::string& version,
                                const std::string& downloadAddress, const std::string& password);

// The address registered last time ("upbook"/"uppath" of the book's "saveinifile.ini").
std::string registeredAddress(const std::filesystem::path& bookFolder);

ReleaseResult releaseProgram(online::FtpConnection& ftp, online::HttpClient& http,
                             const online::ServerState& state, const ReleaseInput& input);

} // namespace qk::bookexe
