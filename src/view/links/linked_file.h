#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files named by links ("vi-" addresses, file-coloured text links, "运行程序").
namespace qk::view {

struct FileLookup {
    std::filesystem::path programFolder;  // where books ship their linked files
    std::filesystem::path currentFolder;  // makes relative results absolute
    std::filesystem::path bookFileFolder; // optional folder of an opened book file
};

// `getexistsfile`: "http://www." addresses unchanged; an existing path as is; else the first
// existing of: program folder + file name, + subfolder/file name, + path, + subfolder/path
// (book-file folder candidates first and last when set); else the path unchanged. A result
// that is not absolute (does not start with "/") and has no "www." gets the current folder in
// front. "\" separators become "/". GBK in, GBK out.
std::string getexistsfile(std::string_view pathGbk, std::string_view subfolder,
                          const FileLookup& lookup);

// Media that the built-in player plays (file links marked "##3", "%%3" or "/gjz").
bool isPlayableMedia(std::string_view pathGbk);
// Media that "运行程序" plays in the built-in player.
bool isPlayableVideo(std::string_view pathGbk);
// A file that runs as a program when opened: an executable file or a program extension.
bool isProgramFile(const std::filesystem::path& path);

// What following a file link or "vi-" address does.
struct FileAction {
    enum class Kind {
        Play,           // built-in player
        Open,           // the system's program for the file (xdg-open)
        ConfirmProgram, // a program: ask before running it
        Missing,        // show `message`
    };
    Kind kind = Kind::Missing;
    std::filesystem::path path;
    std::vector<std::string> parameters; // for programs, from "##" parameters
    std::string message;                 // GBK
};

// `file`: the link's file part; `marker`: "##x", "%%3", "/gjz" or empty; `parameters`: text
// after "##" for text links ("3" alone means none).
FileAction fileLinkAction(std::string_view fileGbk, std::string_view marker,
                          std::string_view parameters, const FileLookup& lookup);

// "运行程序" (`ColorButton15Click`): the entry's outside file, resolved; videos play in the
// built-in player, programs ask first, other files open; nullopt when it does not exist.
std::optional<FileAction> runExternalFileAction(std::string_view fileGbk, const FileLookup& lookup);
// "不存在文件 " + path + CR + "或不存在打开程序" (GBK): a linked file that is missing or that
// no program opens.
std::string missingFileMessage(std::string_view pathGbk);
// "打开外部程序：" + path + "出错!" (GBK).
std::string runExternalFailedMessage(std::string_view pathGbk);

// Splits a file-link target at "##": file part and marker/parameters.
struct FileTarget {
    std::string file;
    std::string marker;     // "##" + next character, "%%3", "/gjz" or empty
    std::string parameters; // text after "##"
};
FileTarget splitFileTarget(std::string_view target);

} // namespace qk::view
