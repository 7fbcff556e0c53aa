#pragma once

#include <filesystem>
#include <string>

#include "online/transport.h"

// A reader's book program replacing itself with a newer, signed one. The new program downloads
// into the program folder as "qkpusoft", is checked against the author's update key carried in
// the running program, and only then becomes "qkpusoft.exe". At the program's end "sjfilelist"
// names the file to replace and the updater is started; the updater waits for the old copy to
// end and renames itself into its place, keeping the old file as "<name>.old" until the new one
// has started once.
namespace qk::bookexe {

inline constexpr const char* kDownloadName = "qkpusoft";
inline constexpr const char* kUpdaterName = "qkpusoft.exe";
inline constexpr const char* kListName = "sjfilelist";
inline constexpr const char* kDefaultTarget = "qkonlinewd.exe";
inline constexpr const char* kBackupSuffix = ".old";

// The signature of a download lies beside it: its address + ".sig".
std::string signatureAddress(const std::string& programAddress);

// The program's folder can take the new file.
bool locationWritable(const std::filesystem::path& programDir);

// `Timer1Timer`: downloads the new program and its signature; a copy whose signature does not
// match `publicKey` is deleted and refused.
Status downloadUpdate(online::HttpClient& http, const std::string& address,
                      const std::filesystem::path& programDir, const std::string& publicKey);

// The updater downloaded and still carrying a valid signature, or nothing.
std::filesystem::path pendingUpdater(const std::filesystem::path& programDir,
                                     const std::string& publicKey);

// Writes "sjfilelist" with `programFile` beside the updater.
Status writeUpdaterList(const std::filesystem::path& programDir,
                        const std::filesystem::path& programFile);

// The updater's replacement (its own file is `updaterFile`): the target is the file named in
// "sjfilelist", which must be in the updater's own folder, else "qkonlinewd.exe" there.
Status replaceProgram(const std::filesystem::path& updaterFile, std::filesystem::path& target);

// A normal start after an update: the updater and the backup go.
void removeUpdateLeftovers(const std::filesystem::path& programFile);

} // namespace qk::bookexe
