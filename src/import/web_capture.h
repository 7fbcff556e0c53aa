#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/status.h"
#include "import/localise/page_localiser.h"

// Capturing a live web page into a self-contained page: the page and the pictures, style sheets
// and scripts it uses are downloaded (http and https only, with size caps and time-outs) and the
// page is localised. This takes the place of saving the browser's document and looking its
// pictures up in the browser's cache.
namespace qk::import {

struct FetchLimits {
    std::uint64_t maxPageBytes = 8u << 20;      // the page itself
    std::uint64_t maxResourceBytes = 16u << 20; // each resource
    std::uint64_t maxTotalBytes = 64u << 20;    // everything of one capture
    std::size_t maxResources = 300;
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000; // per transfer
    long maxRedirects = 5;
};

// Downloads web addresses into a scratch folder. Only http and https are fetched, also after
// redirects; a body over its cap or a transfer over its time is dropped.
class WebFetcher {
public:
    WebFetcher(std::filesystem::path cacheFolder, FetchLimits limits);
    ~WebFetcher();
    WebFetcher(const WebFetcher&) = delete;
    WebFetcher& operator=(const WebFetcher&) = delete;

    // The downloaded copy (an address asked for again is not fetched again); nullopt (with `error`)
    // on refusal or failure. `finalUrl` gets the address after redirects.
    std::optional<std::filesystem::path> fetch(const std::string& url, bool isPage = false,
                                               std::string* finalUrl = nullptr,
                                               std::string* error = nullptr);

    std::size_t fetchedCount() const { return count_; }
    std::uint64_t fetchedBytes() const { return total_; }

private:
    std::filesystem::path folder_;
    FetchLimits limits_;
    std::map<std::string, std::filesystem::path> done_; // address -> its download
    std::size_t count_ = 0;
    std::uint64_t total_ = 0;
};

struct CaptureResult {
    Status status;
    std::string finalUrl;                    // the page's address after redirects
    import::localise::LocaliseResult localise; // the localised page (text, refused, ...)
    std::size_t fetched = 0;                 // resources downloaded
};

// `saveurltohtml` + `savehtml`: fetches the page at `url` and localises it into
// `destinationPage` (its resources into the page's ".files" folder). `scratchFolder` holds the
// downloads and is emptied afterwards.
CaptureResult captureWebPage(const std::string& url, const std::filesystem::path& destinationPage,
                             const std::filesystem::path& scratchFolder,
                             const FetchLimits& limits = {});

} // namespace qk::import
