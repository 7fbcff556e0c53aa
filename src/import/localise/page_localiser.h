#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"
#include "import/localise/resource_passes.h"

// Localising a page: every picture, sound, movie, background, style sheet, script and local page
// it refers to is copied into its resource folder ("<page>.files") under a collision-free name,
// and the reference is rewritten to point there.
//
// Only files inside the source page's own folder (and its subfolders) are taken: a reference to
// anything else (an absolute path, "..", a file address elsewhere, a link that leads out) stays
// as written and is reported in `refused`. Web resources are taken only through `fetch`.
namespace qk::import::localise {

// `Findhtmlfile`: an absolute http(s) address -> a local copy of it (downloaded now; the old
// program looked into the browser's cache). nullopt when there is none.
using ResourceFetcher = std::function<std::optional<std::filesystem::path>(const std::string&)>;

struct LocaliseOptions {
    // The web address of a page being captured (empty for pages from disk): relative references
    // resolve against it and "/" separates rewritten references.
    std::string capturedAddress;
    // Unset: web references stay links (imports from disk never touch the network).
    ResourceFetcher fetch;
    // The temp folders: a source resource folder inside one of them is not copied over the
    // destination's (it is the book's own working copy).
    std::vector<std::filesystem::path> scratchRoots;
    // The book's background picture ("qkbkimage.*"): never copied into a page.
    std::filesystem::path backgroundPicture;
    // Write the page with fsync (settings templates); imports write scratch copies and skip it.
    bool durable = true;
    // An empty folder that is moved into place when the resource folder is first needed, instead
    // of making a new one: imports pass one folder from page to page, since removing a folder
    // costs milliseconds on some file systems.
    std::filesystem::path spareFolder;
};

struct LocaliseResult {
    Status status;
    bool sourceMissing = false;
    std::string text;                 // the final page text (GBK); empty when missing
    std::size_t copied = 0;           // files copied into the resource folder
    std::vector<std::string> refused; // references left alone: outside the page's folder (GBK)
    std::vector<std::string> pruned;  // names removed from the resource folder (GBK)
};

// State shared by the passes of one localisation.
struct PageContext {
    std::filesystem::path sourcePage;
    std::filesystem::path sourceFolder;    // canonical folder of the source page
    std::filesystem::path sourceResources; // its own resource folder (canonical), or empty
    std::filesystem::path resourceFolder;  // R: the destination's resource folder
    std::string resourceName;              // N: R's name alone (GBK)
    const LocaliseOptions* options = nullptr;
    // Names written into R during this localisation and the file each came from, so a later
    // pass never overwrites a different file of the same name.
    std::map<std::string, std::filesystem::path> written;
    std::map<std::filesystem::path, std::string> nameOf; // the reverse: one copy per file
    LocaliseResult* result = nullptr;
};

// `htmltofiles`: one pass over `text` for the pass's marker; returns the rewritten text and
// updates the pass's list file in R (pruning names the page no longer uses).
std::string htmltofiles(std::string_view text, const ResourcePass& pass, PageContext& ctx);

// `savehtml`: localises `source` into `destination` (may be the same file). The destination's
// resource folder receives the resources.
LocaliseResult savehtml(const std::filesystem::path& source,
                        const std::filesystem::path& destination,
                        const LocaliseOptions& options = {});

// Step 3 of localising: "<base" elements removed and line breaks in front of the markers made
// spaces, so every marker is preceded by a space.
std::string prepareForPasses(std::string_view text);

} // namespace qk::import::localise
