#pragma once

#include <filesystem>
#include <string_view>

#include "online/server_state.h"
#include "online/transport.h"
#include "shell/status.h"
#include "packing/pack_keys.h"

// The packed server configuration file "web" + user id in the settings folder, and its ".pz"
// exports. Its content is int32 708 + the record, packed with the keyed variant. The file
// holds the FTP password, so it is created with mode 0600 and is never copied anywhere by
// itself.
namespace qk::online {

// settingsFolder / ("web" + user id); an error when the user id is not a plain file name.
Status configFilePath(const std::filesystem::path& settingsFolder, std::string_view userId,
                      std::filesystem::path& out);

// Packs a record into the configuration file's bytes and back. Unpacking refuses data that
// does not unpack or does not hold a 708-byte record; `out` is unchanged then.
std::string packServerConfig(const ServerConfig& record, const pack::Keys& keys);
Status unpackServerConfig(std::string_view packed, const pack::Keys& keys, ServerConfig& out);

// `saveloginset`: writes the record to the configuration file (mode 0600, atomic).
Status saveloginset(const ServerConfig& record, const std::filesystem::path& file,
                    const pack::Keys& keys);

// Reads a configuration file; the record is unchanged on failure.
Status readConfigFile(const std::filesystem::path& file, const pack::Keys& keys, ServerConfig& out);

// Puts a record in force: the working FTP connection gets host (less a web ":port"), port,
// user and password; the paths in force come from the stored paths (`webpathcl`); a non-empty
// stored book id becomes the book id in force.
void applyServerConfig(const ServerConfig& record, ServerState& state, FtpConnection& work);

// `loadpzfile`: readConfigFile + applyServerConfig; nothing is applied when it cannot be read.
Status loadpzfile(const std::filesystem::path& file, ServerState& state, FtpConnection& work);

// Export ("导出"): a byte copy of the configuration file, mode 0600.
Status exportConfigFile(const std::filesystem::path& configFile,
                        const std::filesystem::path& target);

// Import ("导入"): the chosen file replaces the configuration file only when it reads as a
// configuration with the keys in force; then it is loaded like `loadpzfile`.
Status importConfigFile(const std::filesystem::path& source,
                        const std::filesystem::path& configFile, ServerState& state,
                        FtpConnection& work);

} // namespace qk::online
