/*
 * Records which process has which key open, in one INI section of a registry file, as decimal
 * process ids under percent-encoded keys. registerInstance writes an entry. lookupInstance reads
 * it back and deletes it unless the id passes the liveness test. unregisterInstance deletes it
 * only while it still holds the caller's id. Liveness compares the program files two processes
 * run, through their /proc exe links.
 */
#include "shell/instance_registry.h"

#include <charconv>
#include <string>

#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

// The link target of /proc/<pid>/exe, less the " (deleted)" mark a replaced program file gets.
std::string programOf(const fs::path& procEntry) {
    std::error_code ec;
    // An error, such as no such process or no permission, gives an empty string, which
    // isLiveInstance treats as not live.
    std::string target = fs::read_symlink(procEntry / "exe", ec).string();
    if (ec) return {};
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

std::optional<long> parsePid(const std::string& text) {
    std::string t = gbk::trim(text);
    long pid = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), pid);
    // Rejects trailing text, overflow, zero and negatives: " 42 " gives 42, while "42x" and "-1"
    // give nothing.
    if (ec != std::errc() || p != t.data() + t.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Book addresses may hold characters an INI key cannot ('=' of a query, a leading '[');
// the registry is private to this program, so such keys are stored percent-encoded.
std::string registryKey(std::string_view keyGbk) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < keyGbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(keyGbk[i]);
        // Example: "a=b" becomes "a%3Db" and a leading blank becomes %20. '%' itself is encoded so
        // two different addresses never map to one key. Only edge blanks are encoded, since
        // setValue trims names.
        const bool special = c == '%' || c == '=' || c == '[' || c == ']' || c < 0x20 ||
                             (c == ' ' && (i == 0 || i + 1 == keyGbk.size()));
        if (special) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

bool isLiveInstance(long pid) {
    if (pid <= 0) return false;
    fs::path entry = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    if (!fs::is_directory(entry, ec)) return false;
    std::string theirs = programOf(entry);
    std::string ours = programOf("/proc/self");
    // Comparing with our own link means a reused pid running another program is not live.
    return !theirs.empty() && theirs == ours;
}

bool registerInstance(const fs::path& registryFile, std::string_view keyGbk, long pid) {
    return writeinifile(registryFile, kWindowRegistrySection, registryKey(keyGbk),
                        std::to_string(pid));
}

std::optional<long> lookupInstance(const fs::path& registryFile, std::string_view keyGbk,
                                   const LivenessTest& isLive) {
    const std::string key = registryKey(keyGbk);
    IniFile ini = IniFile::load(registryFile);
    if (!ini.hasKey(kWindowRegistrySection, key)) return std::nullopt;
    std::optional<long> pid = parsePid(ini.value(kWindowRegistrySection, key));
    // An unparsable value, an empty liveness test or a dead process all fall through to the
    // delete.
    if (pid && isLive && isLive(*pid)) return pid;
    deleteinifile(registryFile, kWindowRegistrySection, key);
    return std::nullopt;
}

void unregisterInstance(const fs::path& registryFile, std::string_view keyGbk, long pid) {
    const std::string key = registryKey(keyGbk);
    std::optional<long> current =
        parsePid(readinifile(registryFile, kWindowRegistrySection, key, ""));
    // Another instance may now own the key, so it is only deleted while it still names pid.
    if (current && *current == pid) deleteinifile(registryFile, kWindowRegistrySection, key);
}

} // namespace qk
