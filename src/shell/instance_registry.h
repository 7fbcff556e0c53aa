#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// The "winhandle" registry in "opfilehandle.ini" (temp data folder): which running instance has
// which book open, keyed by the user name (author mode) or the book's server address (reader
// mode). On Linux the value is the process id of the instance; a value that does not name a
// live instance of this program is stale and is removed when it is looked up.
namespace qk {

inline constexpr const char* kWindowRegistryFile = "opfilehandle.ini";
inline constexpr const char* kWindowRegistrySection = "winhandle";

// True when `pid` is a running process whose program file is the same as ours.
bool isLiveInstance(long pid);
using LivenessTest = std::function<bool(long pid)>;

// Records this instance (its process id) under `keyGbk`. False when the file cannot be written.
bool registerInstance(const std::filesystem::path& registryFile, std::string_view keyGbk, long pid);
// The live instance recorded under `keyGbk`, if any; a stale or unreadable value is deleted.
std::optional<long> lookupInstance(const std::filesystem::path& registryFile,
                                   std::string_view keyGbk,
                                   const LivenessTest& isLive = isLiveInstance);
// Removes the value at exit, but only when it still names `pid` (another instance may have
// taken the key over).
void unregisterInstance(const std::filesystem::path& registryFile, std::string_view keyGbk,
                        long pid);

} // namespace qk
