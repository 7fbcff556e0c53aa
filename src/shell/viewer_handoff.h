#pragma once

#include <filesystem>

// Files handed to outside programs (viewers, launched documents). The display's own copies
// are removed when the next display replaces them and at exit, but a viewer may still read
// or save its file then. So each run hands over its own link to the file, in a folder of its
// own under the private temp folder ("viewers/<process id>/"), which the exit leaves alone;
// the next start removes the folders of runs that have ended.
namespace qk {

// <temp>/viewers/<pid>
std::filesystem::path handedFilesFolder(const std::filesystem::path& temp, long pid);

// The file as the viewer gets it: a link (or, across file systems, a copy) of `file` under
// its own name in `folder`; an older one of that name is replaced. `file` itself when that
// fails, so a viewer still opens.
std::filesystem::path handOver(const std::filesystem::path& folder,
                               const std::filesystem::path& file);

// At start: removes the handed files of every run whose process has ended (not `ownPid`'s).
// Returns how many folders went.
int sweepHandedFiles(const std::filesystem::path& temp, long ownPid);

} // namespace qk
