/*
 * Finds the file a link names and decides what opening it does. getexistsfile tries a fixed list
 * of folder and name combinations and makes the result absolute. The extension tests and the
 * execute-permission check then classify the file. fileLinkAction serves text links and "vi-"
 * addresses, using a marker that splitFileTarget or the navigation code cuts off.
 * runExternalFileAction serves the outside-file command and takes no marker.
 */
#include "view/links/linked_file.h"

#include <algorithm>
#include <system_error>

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/gbk_literal.h"

namespace qk::view {

namespace fs = std::filesystem;

namespace {

std::string slashes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// An error from the file system counts as not existing. An empty path, which join returns for an
// unset folder, is never tested.
bool existsGbk(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::exists(safepath::fromGbk(p), ec);
}

std::string join(const fs::path& folder, std::string_view rel) {
    if (folder.empty()) return {};
    std::string f = safepath::toGbk(folder);
    if (!f.empty() && f.back() != '/') f += '/';
    std::string r(rel);
    // Leading slashes are dropped so that an empty subfolder still joins cleanly. For example, ""
    // + "/" + "b.mp3" becomes folder/b.mp3.
    while (!r.empty() && r.front() == '/')
        r.erase(r.begin());
    return f + r;
}

std::string extensionOf(std::string_view path) {
    std::string p = slashes(path);
    std::size_t slash = p.rfind('/');
    std::size_t dot = p.rfind('.');
    // Only a dot after the last slash counts, so "dir.v/file" has no extension. The result keeps
    // the dot and is lower-cased, so ".MP3" matches ".mp3".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return gbk::lower(p.substr(dot));
}

} // namespace

std::string getexistsfile(std::string_view pathGbk, std::string_view subfolder,
                          const FileLookup& lk) {
    // A web address is returned exactly as given, before any backslashes are converted.
    if (gbk::find(pathGbk, "http://www.") != std::string_view::npos) return std::string(pathGbk);
    const std::string path = slashes(pathGbk);
    const std::string sub = slashes(subfolder);
    std::string result;
    if (existsGbk(path)) {
        result = path;
    } else {
        std::size_t slash = path.rfind('/');
        // Example: "a\b.mp3" becomes path "a/b.mp3" and name "b.mp3". The first existing candidate
        // wins, and the book-file candidates are skipped when that folder is unset.
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::vector<std::string> candidates;
        if (!lk.bookFileFolder.empty()) candidates.push_back(join(lk.bookFileFolder, path));
        if (!lk.bookFileFolder.empty()) candidates.push_back(join(lk.bookFileFolder, name));
        candidates.push_back(join(lk.programFolder, name));
        candidates.push_back(join(lk.programFolder, sub + "/" + name));
        candidates.push_back(join(lk.programFolder, path));
        candidates.push_back(join(lk.programFolder, sub + "/" + path));
        if (!lk.bookFileFolder.empty()) {
            candidates.push_back(join(lk.bookFileFolder, sub + "/" + name));
            candidates.push_back(join(lk.bookFileFolder, "data/" + path));
        }
        result = path;
        for (const auto& c : candidates)
            if (existsGbk(c)) {
                result = c;
                break;
            }
    }
    if (!result.empty() && result.front() != '/' && result.find("www.") == std::string::npos &&
        !lk.currentFolder.empty())
        result = join(lk.currentFolder, result);
    return result;
}

bool isPlayableMedia(std::string_view p) {
    static const char* exts[] = {".rm",  ".rmvb", ".asf", ".mpg", ".mpeg", ".wmv",
                                 ".avi", ".wma",  ".mid", ".mp3", ".wav"};
    std::string e = extensionOf(p);
    for (const char* x : exts)
        if (e == x) return true;
    return false;
}

bool isPlayableVideo(std::string_view p) {
    static const char* exts[] = {".rm", ".rmvb", ".asf", ".mpg", ".mpeg", ".wmv", ".avi"};
    std::string e = extensionOf(p);
    for (const char* x : exts)
        if (e == x) return true;
    return false;
}

bool isProgramFile(const fs::path& path) {
    static const char* exts[] = {".exe", ".com",      ".bat",     ".cmd", ".msi", ".sh",  ".run",
                                 ".bin", ".appimage", ".desktop", ".py",  ".pl",  ".jar", ".scr"};
    std::string e = extensionOf(safepath::toGbk(path));
    for (const char* x : exts)
        if (e == x) return true;
    std::error_code ec;
    // A name without a program extension still counts as a program when it is a regular file with
    // any execute bit set. Status errors give false.
    auto st = fs::status(path, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    auto perms = st.permissions();
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

FileTarget splitFileTarget(std::string_view target) {
    FileTarget t;
    std::size_t at = gbk::find(target, "##");
    std::size_t len = 0;
    if (at != std::string_view::npos) {
        // The "##" marker also takes the next character when there is one. The parameters are
        // everything after "##". For example, "a.exe##-x y" gives marker "##-" and parameters "-x
        // y". "##" is searched first, so it wins over "%%3" and "/gjz".
        len = std::min<std::size_t>(3, target.size() - at);
        t.parameters = std::string(target.substr(at + 2));
    } else if ((at = gbk::find(target, "%%3")) != std::string_view::npos) {
        len = 3;
    } else if ((at = gbk::find(target, "/gjz")) != std::string_view::npos) {
        len = 4;
    }
    if (at == std::string_view::npos) {
        t.file = gbk::trim(target);
        return t;
    }
    t.marker = std::string(target.substr(at, len));
    t.file = gbk::trim(target.substr(0, at));
    return t;
}

FileAction fileLinkAction(std::string_view file, std::string_view marker,
                          std::string_view parameters, const FileLookup& lookup) {
    FileAction a;
    // Linked files are looked up under the "data" subfolder.
    std::string resolved = getexistsfile(file, "data", lookup);
    a.path = safepath::fromGbk(resolved);
    std::error_code ec;
    if (resolved.empty() || !fs::exists(a.path, ec)) {
        a.kind = FileAction::Kind::Missing;
        a.message = missingFileMessage(resolved);
        return a;
    }
    // The built-in player is used only when a play marker and a media extension come together.
    // Otherwise a program is confirmed before anything is opened.
    if ((marker == "/gjz" || marker == "%%3" || marker == "##3") && isPlayableMedia(resolved)) {
        a.kind = FileAction::Kind::Play;
        return a;
    }
    if (isProgramFile(a.path)) {
        a.kind = FileAction::Kind::ConfirmProgram;
        std::string params(parameters);
        // A lone "3" is the media flag, not an argument. The rest is split on single spaces, and
        // empty pieces from repeated spaces are skipped: "-a  b" gives "-a","b".
        if (params == "3") params.clear();
        std::size_t pos = 0;
        while (pos < params.size()) {
            std::size_t sp = params.find(' ', pos);
            if (sp == std::string::npos) sp = params.size();
            if (sp > pos) a.parameters.push_back(params.substr(pos, sp - pos));
            pos = sp + 1;
        }
        return a;
    }
    a.kind = FileAction::Kind::Open;
    return a;
}

std::optional<FileAction> runExternalFileAction(std::string_view file, const FileLookup& lookup) {
    std::string resolved = getexistsfile(file, "data", lookup);
    FileAction a;
    a.path = safepath::fromGbk(resolved);
    std::error_code ec;
    if (resolved.empty() || !fs::exists(a.path, ec)) return std::nullopt;
    // Only video plays here. Audio files fall through to the program check and otherwise open in
    // the system's program.
    if (isPlayableVideo(resolved))
        a.kind = FileAction::Kind::Play;
    else if (isProgramFile(a.path))
        a.kind = FileAction::Kind::ConfirmProgram;
    else
        a.kind = FileAction::Kind::Open;
    return a;
}

std::string missingFileMessage(std::string_view path) {
    // The path is followed by a CR, so the second clause starts on its own line.
    return G("不存在文件 ") + std::string(path) + "\r" + G("或不存在打开程序");
}

std::string runExternalFailedMessage(std::string_view path) {
    return G("打开外部程序：") + std::string(path) + G("出错!");
}

} // namespace qk::view
