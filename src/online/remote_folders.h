#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "online/server_config.h"
#include "online/transport.h"
#include "shell/status.h"

// Folder work on the book's FTP side: the folder chain of a remote path, the root-folder list
// of the server panel and the passive-mode marker.
namespace qk::online {

// `createwebdir`: makes sure every folder of `remotePath` exists, creating the missing ones,
// except the site root folders (a missing part that occurs, with "/", in `siteRootPart` answers
// "error1"). A last part that looks like a file name (".zip", ".asp", ".gif", ".jpg", ".bmp",
// ".txt", ".htm") is skipped. Answers "right1" or "error1"; `error` is empty for a missing site
// root folder and holds the server's error text when a folder could not be made.
std::string createwebdir(FtpConnection& ftp, std::string_view remotePath,
                         std::string_view siteRootPart, std::string* error = nullptr);

// `Button32Click`: the working connection gets the typed address, the typed user name and
// password (the stored ones when a box is empty) and the typed port, reconnects and lists the
// login folder's folders. `selected` is the index of "wwwroot" or "web" when listed, else -1.
// Messages: "没有根路径，设置的网址不对吧!" (nothing listed), "设置的网址，用户名，密码或端口不对"
// (any failure).
Status listRootFolders(FtpConnection& work, const ServerForm& form, const ServerConfig& record,
                       std::vector<std::string>& folders, int& selected);

// The passive marker: an empty file "passive" in the home folder.
bool ispassive(const std::filesystem::path& homeFolder);
// `CheckBox41Click`: creates or deletes the marker and switches the given connections.
Status setPassiveMode(const std::filesystem::path& homeFolder, bool passive,
                      std::initializer_list<FtpConnection*> connections);

} // namespace qk::online
