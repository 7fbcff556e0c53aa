/*
 * Does folder work on the FTP side. createwebdir walks a remote path one folder at a time,
 * creating the missing folders. listRootFolders points the working connection at the typed server
 * and lists its top folders. ispassive and setPassiveMode keep the passive-mode choice as an empty
 * marker file in the home folder.
 */
#include "online/remote_folders.h"

#include <array>

#include "online/param_text.h"
#include "online/paths_in_force.h"
#include "shell/file_util.h"
#include "shell/gbk.h"

namespace qk::online {

namespace {

bool looksLikeFileName(std::string_view part) {
    static constexpr std::array<std::string_view, 7> exts = {".zip", ".asp", ".gif", ".jpg",
                                                             ".bmp", ".txt", ".htm"};
    for (auto e : exts)
        if (part.find(e) != std::string_view::npos) return true;
    return false;
}

} // namespace

std::string createwebdir(FtpConnection& ftp, std::string_view remotePath,
                         std::string_view siteRootPart, std::string* error) {
    if (!remotePath.empty() && remotePath.front() == '/') remotePath.remove_prefix(1);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs while start <= size, so a trailing "/" yields a final empty part, which the
    // next loop skips.
    while (start <= remotePath.size()) {
        std::size_t slash = remotePath.find('/', start);
        if (slash == std::string_view::npos) slash = remotePath.size();
        parts.push_back(remotePath.substr(start, slash - start));
        start = slash + 1;
    }
    std::string current;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (part.empty()) continue;
        // Only the last part is checked, so "a.zip/b" still creates a folder called "a.zip".
        if (i + 1 == parts.size() && looksLikeFileName(part)) break;
        std::string next = current.empty() ? std::string(part) : current + "/" + std::string(part);
        // The accumulated path is relative, as in "wwwroot", then "wwwroot/book". For
        // "/wwwroot/book/data.zip" these two are entered and "data.zip" is skipped.
        if (!ftp.changeDir(next)) {
            // A site root folder such as "wwwroot/" has to exist already; it is never created.
            if (siteRootPart.find(std::string(part) + "/") != std::string_view::npos) {
                if (error) error->clear(); // not a server failure: the path is set wrong
                return "error1";
            }
            Status made = ftp.makeDir(next);
            Status there = ftp.changeDir(next);
            if (!there) {
                // If makeDir succeeded but the folder still cannot be entered, the changeDir
                // message is reported; otherwise makeDir's own failure is.
                if (error) *error = made ? there.message() : made.message();
                return "error1";
            }
        }
        current = next;
    }
    return "right1";
}

Status listRootFolders(FtpConnection& work, const ServerForm& form, const ServerConfig& record,
                       std::vector<std::string>& folders, int& selected) {
    folders.clear();
    selected = -1;
    FtpSettings s = work.settings();
    std::string web = gbk::trim(form.webAddress);
    s.host = ftpHostOf(web);
    s.user = form.ftpUser.empty() ? record.ftpUser : form.ftpUser;
    s.password = form.ftpPassword.empty() ? record.ftpPassword : form.ftpPassword;
    long long port = 0;
    // A port that is not a number in 1..65535 keeps the port already in the working settings.
    if (parseDecimal(form.port, port) && port > 0 && port <= 65535) s.port = static_cast<int>(port);
    work.setSettings(s);
    work.disconnect();
    std::vector<FtpListEntry> entries;
    // Every failure to connect or to list gives the same message.
    if (!work.connect(8000) || !work.list("", entries))
        return Status::error("设置的网址，用户名，密码或端口不对");
    for (const auto& e : entries) {
        if (!e.isDir) continue;
        // When both "wwwroot" and "web" are listed, the one that comes later wins.
        if (e.name == "wwwroot" || e.name == "web") selected = static_cast<int>(folders.size());
        folders.push_back(e.name);
    }
    if (folders.empty()) return Status::error("没有根路径，设置的网址不对吧!");
    return {};
}

bool ispassive(const std::filesystem::path& homeFolder) {
    std::error_code ec;
    // An error while checking the file reads as "not passive" and does not throw.
    return std::filesystem::exists(homeFolder / "passive", ec);
}

Status setPassiveMode(const std::filesystem::path& homeFolder, bool passive,
                      std::initializer_list<FtpConnection*> connections) {
    // Null entries are skipped, and the connections are switched even when the marker cannot be
    // written afterwards.
    for (FtpConnection* c : connections)
        if (c) c->setPassive(passive);
    std::filesystem::path marker = homeFolder / "passive";
    if (passive) {
        if (!ispassive(homeFolder)) {
            // An existing marker is left as it is; only a missing one is written.
            if (Status st = fileutil::writeFileAtomic(marker, ""); !st) return st;
        }
    } else {
        fileutil::removeQuietly(marker);
    }
    return {};
}

} // namespace qk::online
