#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bookexe/program_file.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "shell/start_settings.h"

// `saveexe`: turns a published book into a book program: the running program's image, then
// the book's block (connection block, packed settings folder, icon, version strings and the
// author's public update key). Beside the output go a ".desktop" file and a PNG of the icon.
namespace qk::bookexe {

struct BookProgramInput {
    std::filesystem::path programFile; // the running program (its image is copied)
    std::filesystem::path output;
    std::filesystem::path bookFolder;
    std::filesystem::path tempData; // scratch copies go under tempData/<user id>/
    std::string bookName;           // GBK; empty is refused
    std::string version;            // GBK book version text; empty: "1.0.0.0"
    VersionStrings versionStrings;
    std::string publicKey; // the author's update key
    // The window's position, stored into the start settings before "db/" is packed; none (qkb)
    // keeps the stored one. A book without start settings gets a new book's.
    std::optional<WindowPlacement> placement;
};

enum class ExeFailure {
    none,
    noBookName,   // "请到文书设置中设置书名"
    notPublished, // "请先保存上传数据后，再生成可执行文件!"
    notWritable, // "该文件已打开或正被使用或属性是只读或不可写！请另存一文件!"
    copyFailed, // drive + "盘空间不足!或文件已打开!"
    iconFailed, // "更换图标出错!"
    other,      // "异常X " + step + "exe"
};

struct BookProgramResult {
    Status status;
    ExeFailure failure = ExeFailure::none;
    int step = 0;                      // the step reached (30 to 51) for ExeFailure::other
    std::filesystem::path scratchCopy; // the program copy's scratch path (for the copy message)
    std::filesystem::path desktopFile, pngFile;
};

// The icon chosen for the book: "exesofticon.ico" in the book folder.
std::filesystem::path bookIconFile(const std::filesystem::path& bookFolder);

// The data address of the book in force: web host + "/" + HTTP path, without "http://".
std::string bookDataAddress(const online::PathsInForce& paths);

// Step 2: the book is on the server when "userlogin/qkwebpath.asp" is there, or the book
// folder records that its parameter page went up.
bool bookIsPublished(online::FtpConnection& ftp, const online::ServerState& state,
                     const std::filesystem::path& bookFolder);

// The progress texts go to `progress` (GBK).
BookProgramResult saveexe(online::FtpConnection& ftp, const online::ServerState& state,
                          const BookProgramInput& input,
                          const std::function<void(std::string_view)>& progress = {});

} // namespace qk::bookexe
