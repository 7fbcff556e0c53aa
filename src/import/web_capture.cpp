/*
 * Downloads a web page and then each resource the localiser asks for through a callback, leaving a
 * self-contained page at the destination. WebFetcher carries state across calls: count_ names the
 * next download "r<count+1>", total_ is weighed against the capture-wide byte cap, and done_ maps
 * resource addresses to their files. captureWebPage fetches the page first, because its final
 * address feeds the localiser. The fetcher must outlive savehtml, since the fetch callback holds
 * it by reference.
 */
#include "import/web_capture.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "import/localise/web_reference.h"

namespace qk::import {
namespace fs = std::filesystem;

namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

struct Sink {
    std::ofstream out;
    std::uint64_t written = 0;
    std::uint64_t cap = 0;
    bool overCap = false;
};

// The whole chunk is checked before writing, so the file never exceeds cap. Returning a count
// other than the chunk size makes libcurl abort the transfer; overCap lets fetch tell that case
// apart.
size_t writeCapped(char* data, size_t size, size_t n, void* userp) {
    auto* sink = static_cast<Sink*>(userp);
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * n;
    if (sink->written + bytes > sink->cap) {
        sink->overCap = true;
        return 0; // aborts the transfer
    }
    sink->out.write(data, static_cast<std::streamsize>(bytes));
    sink->written += bytes;
    return sink->out.good() ? bytes : 0;
}

bool isHttp(const std::string& url) {
    std::string lower = gbk::lower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

} // namespace

WebFetcher::WebFetcher(fs::path cacheFolder, FetchLimits limits)
    : folder_(std::move(cacheFolder)), limits_(limits) {
    // curl_global_init must run before curl_easy_init and is not thread-safe, so it runs once per
    // process however many fetchers are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

WebFetcher::~WebFetcher() = default;

std::optional<fs::path> WebFetcher::fetch(const std::string& url, bool isPage,
                                          std::string* finalUrl, std::string* error) {
    auto failed = [&](std::string why) -> std::optional<fs::path> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!isHttp(url)) return failed("not an http or https address: " + url);
    // Resources already in done_ bypass the count and size limits below. Pages never come from
    // done_, so a page address is downloaded again each time.
    if (auto known = done_.find(url); known != done_.end() && !isPage) return known->second;
    if (!isPage && count_ >= limits_.maxResources) return failed("too many resources");
    if (total_ >= limits_.maxTotalBytes) return failed("capture size limit reached");
    if (!fileutil::ensureDir(folder_)) return failed("cannot create " + folder_.string());
    std::unique_ptr<CURL, EasyDeleter> h(curl_easy_init());
    if (!h) return failed("curl_easy_init failed");

    // count_ grows only on success. A failed fetch removes its file, and the next fetch reuses the
    // same name.
    fs::path target = folder_ / ("r" + std::to_string(count_ + 1));
    Sink sink;
    // The remaining total shrinks the per-kind cap: with 60 MiB already fetched, a resource gets 4
    // MiB, not 16. total_ is below maxTotalBytes here, so the subtraction cannot wrap.
    sink.cap = std::min(isPage ? limits_.maxPageBytes : limits_.maxResourceBytes,
                        limits_.maxTotalBytes - total_);
    sink.out.open(target, std::ios::binary | std::ios::trunc);
    if (!sink.out) return failed("cannot write " + target.string());
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are held to the same two protocols as the first request.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // HTTP statuses of 400 and above count as failures, so an error page is not stored.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.timeoutMs);
    // Lets libcurl refuse a body whose announced length is already over the cap; writeCapped
    // handles bodies of unannounced length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCapped);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "qkbook");
    CURLcode rc = curl_easy_perform(c);
    sink.out.close();
    if (rc != CURLE_OK) {
        fileutil::removeQuietly(target);
        if (sink.overCap || rc == CURLE_FILESIZE_EXCEEDED) return failed("too large: " + url);
        return failed(std::string(curl_easy_strerror(rc)) + ": " + url);
    }
    if (finalUrl) {
        char* eff = nullptr;
        // Read while the handle is alive, because the string belongs to the handle.
        curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff);
        *finalUrl = eff ? eff : url;
    }
    ++count_;
    total_ += sink.written;
    if (!isPage) done_[url] = target;
    return target;
}

CaptureResult captureWebPage(const std::string& url, const fs::path& destinationPage,
                             const fs::path& scratchFolder, const FetchLimits& limits) {
    CaptureResult result;
    std::error_code ec;
    // Leftovers of an earlier capture are cleared, so the scratch folder holds only this capture's
    // files.
    fs::remove_all(scratchFolder, ec);
    // The page and the downloads live apart, so a relative reference of the page can never
    // name a downloaded file by guessing its scratch name.
    const fs::path pageFolder = scratchFolder / "page";
    WebFetcher fetcher(scratchFolder / "cache", limits);
    std::string error;
    auto page = fetcher.fetch(url, true, &result.finalUrl, &error);
    if (!page) {
        result.status = Status::error(error);
        return result;
    }
    fileutil::ensureDir(pageFolder);
    const fs::path captured = pageFolder / "captured.htm";
    fs::rename(*page, captured, ec);
    if (ec) {
        result.status = Status::error("cannot move the captured page: " + ec.message());
        return result;
    }
    import::localise::LocaliseOptions o;
    o.capturedAddress = result.finalUrl;
    o.fetch = [&fetcher](const std::string& u) { return fetcher.fetch(u); };
    result.localise = import::localise::savehtml(captured, destinationPage, o);
    result.status = result.localise.status;
    // The page itself was counted by the fetcher, so one is taken off to count only resources.
    result.fetched = fetcher.fetchedCount() - 1;
    fs::remove_all(scratchFolder, ec);
    return result;
}

} // namespace qk::import
