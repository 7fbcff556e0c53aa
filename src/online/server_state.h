#pragma once

#include <filesystem>
#include <string>

#include "online/paths_in_force.h"
#include "online/server_config.h"
#include "packing/pack_keys.h"

// What the online side holds in force for one logged-in author or reader. Owned by the main
// window's façade; the core routines read and update it.
namespace qk::online {

struct ServerState {
    ServerConfig record;  // the server configuration record in force
    PathsInForce paths;   // empty webHost: no server in force yet
    std::string bookId;   // GBK
    int spaceLimitMb = 0; // 0: no limit
    std::string userId;   // GBK, a plain name (used in file names)
    pack::Keys keys = pack::kDefaultBookKeys;
    std::filesystem::path settingsFolder; // QKwebset/<user id>/ (author) or /<book id>/ (reader)
    std::filesystem::path homeFolder;     // the writable program folder ("passive" marker)
};

} // namespace qk::online
