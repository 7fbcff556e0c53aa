/*
 * Builds the configuration file's name, packs and unpacks the server record behind a four-byte
 * size header, and reads, writes, exports and imports that file. Loading and importing both end in
 * applyServerConfig, which copies the record into the server state and into the working FTP
 * connection's settings. Importing checks the chosen bytes with the keys in force before they may
 * replace the file.
 */
#include "online/config_file.h"

#include <cstring>

#include "online/paths_in_force.h"
#include "shell/file_util.h"
#include "shell/private_file.h"
#include "shell/record_codec.h"
#include "shell/safe_path.h"
#include "packing/stream.h"

namespace qk::online {

Status configFilePath(const std::filesystem::path& settingsFolder, std::string_view userId,
                      std::filesystem::path& out) {
    std::string why;
    // An empty id, or one holding either slash, is refused before the plain-name check, so the
    // name cannot reach into a subfolder of the settings folder.
    if (userId.empty() || userId.find_first_of("/\\") != std::string_view::npos ||
        !safepath::isPlainRelative(userId, &why))
        return Status::error("the user id cannot name a configuration file");
    out = settingsFolder / safepath::fromGbk("web" + std::string(userId));
    return {};
}

std::string packServerConfig(const ServerConfig& record, const pack::Keys& keys) {
    // Four zero bytes are reserved, the record size is written over them at offset 0, and the
    // encoded record follows; the whole buffer is then packed with the keyed scheme.
    std::string content(4, '\0');
    RecordWriter(content).i32(0, static_cast<std::int32_t>(kServerConfigSize));
    content += encodeServerConfig(record);
    return pack::packStream(content, pack::Scheme::keyed(keys));
}

Status unpackServerConfig(std::string_view packed, const pack::Keys& keys, ServerConfig& out) {
    std::string content;
    if (Status st = pack::unpackStream(packed, pack::Scheme::keyed(keys), content); !st)
        return Status::error("the server configuration cannot be read: " + st.message());
    RecordReader r(content);
    // Both the length and the leading size must match; bytes after the record are ignored, and
    // `out` is assigned only once every check has passed.
    if (content.size() < 4 + kServerConfigSize || r.i32(0) != static_cast<int>(kServerConfigSize))
        return Status::error("the file is not a server configuration");
    out = decodeServerConfig(std::string_view(content).substr(4, kServerConfigSize));
    return {};
}

Status saveloginset(const ServerConfig& record, const std::filesystem::path& file,
                    const pack::Keys& keys) {
    return fileutil::writePrivateFileAtomic(file, packServerConfig(record, keys));
}

Status readConfigFile(const std::filesystem::path& file, const pack::Keys& keys,
                      ServerConfig& out) {
    std::string packed;
    if (!fileutil::readFile(file, packed)) return Status::error("cannot read " + file.string());
    return unpackServerConfig(packed, keys, out);
}

void applyServerConfig(const ServerConfig& record, ServerState& state, FtpConnection& work) {
    state.record = record;
    FtpSettings s = work.settings();
    s.host = ftpHostOf(record.webAddress);
    s.port = record.ftpPort;
    s.user = record.ftpUser;
    s.password = record.ftpPassword;
    work.setSettings(s);
    // The web host keeps the address as typed (a ":port" of the web server included).
    state.paths = webpathcl(record.webAddress, record.ftpPath, record.httpPath);
    if (!record.bookId.empty()) state.bookId = record.bookId;
}

Status loadpzfile(const std::filesystem::path& file, ServerState& state, FtpConnection& work) {
    ServerConfig record;
    if (Status st = readConfigFile(file, state.keys, record); !st) return st;
    applyServerConfig(record, state, work);
    return {};
}

Status exportConfigFile(const std::filesystem::path& configFile,
                        const std::filesystem::path& target) {
    // Nothing is unpacked here, so the export does not depend on the keys and is the file's exact
    // bytes.
    std::string bytes;
    if (!fileutil::readFile(configFile, bytes))
        return Status::error("cannot read " + configFile.string());
    return fileutil::writePrivateFileAtomic(target, bytes);
}

Status importConfigFile(const std::filesystem::path& source,
                        const std::filesystem::path& configFile, ServerState& state,
                        FtpConnection& work) {
    std::string bytes;
    if (!fileutil::readFile(source, bytes)) return Status::error("cannot read " + source.string());
    ServerConfig record;
    if (Status st = unpackServerConfig(bytes, state.keys, record); !st) return st;
    // The original bytes are written, not a repacked record, and only after they unpacked with
    // these keys, so a file that does not read never replaces the configuration.
    if (Status st = fileutil::writePrivateFileAtomic(configFile, bytes); !st) return st;
    // The working connection is dropped even when the new settings match the old ones, so its next
    // use logs in afresh.
    work.disconnect();
    applyServerConfig(record, state, work);
    return {};
}

} // namespace qk::online
