#pragma once

#include <filesystem>
#include <string_view>

#include "online/server_state.h"
#include "online/transport.h"
#include "shell/status.h"

// `downtree` in author mode: the author's catalog fetched back from the book folder on the
// server into the book folder on disk, after the local one was lost or damaged.
namespace qk::online {

// Which catalog comes back: the one published last ("强制从服务器下载目录数据") or the server's
// backup of the one before it ("从服务器下载备份目录数据", kind "bak").
enum class ServerCatalog { Current, Backup };

// A folder without a keys file takes the account's keys. The local catalog file is moved aside
// first (+ "~5", the backup kind + "~6") and comes back when the server's copy cannot be had or
// does not open with the book's keys; the book is opened from the folder afterwards by the caller.
Status restoreAuthorCatalog(HttpClient& http, const ServerState& account,
                            const std::filesystem::path& bookFolder, ServerCatalog which);

} // namespace qk::online
