/*
 * Implements the FTP and HTTP transports on libcurl. Each class owns one easy handle that is reset
 * and set up again for every call, so a live connection can be reused. CurlFtp turns each
 * operation into a URL plus optional quote commands and marks itself disconnected on
 * connection-level errors. CurlHttp fetches into a string, into an appended file, or into a
 * scratch file renamed into place. Both report progress through the shared transfer-info callback,
 * which aborts the transfer once the control object says it is cancelled.
 */
#include "online/curl_transport.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "online/ftp_listing.h"
#include "online/url_util.h"

namespace qk::online {

namespace {

// curl_global_init must run before any handle is made and is not itself thread-safe, so call_once
// guards it for every handle created below.
void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

EasyHandle newEasy() {
    globalInitOnce();
    return EasyHandle(curl_easy_init());
}

// A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which curlMessage turns into
// "transfer cancelled". Upload figures are reported whenever curl has any, otherwise download
// figures; a total of 0 means curl does not know it.
int xferInfo(void* userp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
             curl_off_t ulnow) {
    auto* control = static_cast<TransferControl*>(userp);
    if (control->cancelled()) return 1;
    if (ultotal > 0 || ulnow > 0)
        control->report(ulnow, ultotal);
    else
        control->report(dlnow, dltotal);
    return 0;
}

size_t appendToString(char* data, size_t size, size_t n, void* userp) {
    static_cast<std::string*>(userp)->append(data, size * n);
    return size * n;
}

// Returning 0 instead of the full count makes curl stop with a write error once the stream fails,
// for example on a full disk.
size_t writeToStream(char* data, size_t size, size_t n, void* userp) {
    auto* out = static_cast<std::ofstream*>(userp);
    out->write(data, static_cast<std::streamsize>(size * n));
    return out->good() ? size * n : 0;
}

// Upload source: the file when `file` is set, otherwise the bytes of `data` from `pos` on; `data`
// must outlive the transfer.
struct ReadSource {
    std::string_view data;
    std::size_t pos = 0;
    std::ifstream* file = nullptr;
};

size_t readFromSource(char* buffer, size_t size, size_t n, void* userp) {
    auto* src = static_cast<ReadSource*>(userp);
    size_t want = size * n;
    // A short or zero gcount at the end of the file tells curl the upload is complete; only a bad
    // stream aborts it.
    if (src->file) {
        src->file->read(buffer, static_cast<std::streamsize>(want));
        if (src->file->bad()) return CURL_READFUNC_ABORT;
        return static_cast<size_t>(src->file->gcount());
    }
    // Example: 10 bytes with pos 8 and a 4-byte request give take 2, then 0 on the next call,
    // which ends the upload.
    size_t left = src->data.size() - src->pos;
    size_t take = left < want ? left : want;
    std::memcpy(buffer, src->data.data() + src->pos, take);
    src->pos += take;
    return take;
}

// Commands are sent as raw bytes: a CR or LF would start a second command.
bool hasLineBreak(std::string_view s) {
    // A NUL would also cut the command short, since curl reads it as a C string.
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != s.npos;
}

// Host names go into the URL as they stand, so only host characters are allowed.
bool plainHost(std::string_view host) {
    // Letters, digits, dot, dash, underscore, colon and brackets cover names, IPv4 addresses and
    // bracketed IPv6 addresses; characters such as '/', '@' or '?' would change what the URL
    // means.
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    return true;
}

std::string curlMessage(CURLcode code, const char* errbuf, long response) {
    std::string msg = errbuf && *errbuf ? errbuf : curl_easy_strerror(code);
    if (code == CURLE_LOGIN_DENIED) msg = "cannot log in: " + msg;
    if (code == CURLE_ABORTED_BY_CALLBACK) msg = "transfer cancelled";
    if (response > 0) msg += " (reply " + std::to_string(response) + ")";
    return msg;
}

// ---------------------------------------------------------------------------------------------

class CurlFtp final : public FtpConnection {
public:
    CurlFtp() : easy_(newEasy()) {}

    // Only a change of host, port, user, password or TLS drops the connection; a change in any
    // other field, passive mode included, keeps it and applies from the next call.
    void setSettings(const FtpSettings& s) override {
        if (s.host != settings_.host || s.port != settings_.port || s.user != settings_.user ||
            s.password != settings_.password || s.useTls != settings_.useTls)
            disconnect();
        settings_ = s;
    }
    const FtpSettings& settings() const override { return settings_; }
    void setPassive(bool passive) override { settings_.passive = passive; }

    Status connect(int timeoutMs) override {
        // A non-positive time-out falls back to 8000 ms; the probe with an empty path only logs in
        // and checks the login folder.
        timeoutMs_ = timeoutMs > 0 ? timeoutMs : 8000;
        connected_ = false;
        Status st = perform("", Mode::Probe, {});
        connected_ = st.ok();
        return st;
    }
    void disconnect() override {
        // A fresh handle drops the control connection.
        easy_ = newEasy();
        connected_ = false;
    }
    bool connected() const override { return connected_; }

    Status changeDir(std::string_view path) override {
        std::string p(path);
        // The trailing slash makes curl treat the path as a folder to enter rather than a file, so
        // the probe succeeds only when the folder can be entered.
        if (p.empty() || p.back() != '/') p.push_back('/');
        return perform(p, Mode::Probe, {});
    }
    // MKD, DELE and RNFR/RNTO run as quote commands after a probe of the login folder, so relative
    // paths are taken from there; every command is checked for line breaks before any is sent.
    Status makeDir(std::string_view path) override { return command({"MKD " + std::string(path)}); }
    Status remove(std::string_view path) override { return command({"DELE " + std::string(path)}); }
    Status rename(std::string_view from, std::string_view to) override {
        return command({"RNFR " + std::string(from), "RNTO " + std::string(to)});
    }

    // The size is read before the upload because curl is told it up front; the stream is read
    // through readFromSource and is closed when this returns.
    Status store(const std::filesystem::path& localFile, std::string_view remotePath) override {
        std::ifstream in(localFile, std::ios::binary);
        if (!in) return Status::error("cannot open " + localFile.string());
        std::error_code ec;
        auto bytes = std::filesystem::file_size(localFile, ec);
        if (ec) return Status::error("cannot read " + localFile.string());
        ReadSource src;
        src.file = &in;
        return upload(remotePath, src, static_cast<curl_off_t>(bytes));
    }
    Status storeData(std::string_view data, std::string_view remotePath) override {
        ReadSource src;
        src.data = data;
        return upload(remotePath, src, static_cast<curl_off_t>(data.size()));
    }

    Status size(std::string_view remotePath, std::int64_t& bytes) override {
        if (remotePath.empty() || remotePath.back() == '/') return Status::error("not a file name");
        curl_off_t len = -1;
        // A no-body probe of a file makes curl ask the server for its size, which comes back as
        // the content length.
        Status st = perform(std::string(remotePath), Mode::Probe, {}, nullptr, &len);
        if (!st) return st;
        if (len < 0) return Status::error("the server did not tell the size");
        bytes = len;
        return {};
    }

    Status list(std::string_view folder, std::vector<FtpListEntry>& entries) override {
        std::string p(folder);
        // An empty folder stays empty, so the login folder itself is listed; otherwise the
        // trailing slash asks curl for a listing instead of a file.
        if (!p.empty() && p.back() != '/') p.push_back('/');
        std::string text;
        Status st = perform(p, Mode::Download, {}, &text);
        if (!st) return st;
        entries = parseFtpListing(text);
        return {};
    }

private:
    enum class Mode { Probe, Download, Upload };

    Status command(std::vector<std::string> cmds) {
        for (const auto& c : cmds)
            if (hasLineBreak(c)) return Status::error("a name holds a line break");
        return perform("", Mode::Probe, cmds);
    }

    Status upload(std::string_view remotePath, ReadSource& src, curl_off_t size) {
        if (remotePath.empty() || remotePath.back() == '/') return Status::error("not a file name");
        return perform(std::string(remotePath), Mode::Upload, {}, nullptr, nullptr, &src, size);
    }

    Status perform(const std::string& path, Mode mode, const std::vector<std::string>& quote,
                   std::string* body = nullptr, curl_off_t* length = nullptr,
                   ReadSource* src = nullptr, curl_off_t uploadSize = -1) {
        if (!easy_) return Status::error("no transfer handle");
        if (!plainHost(settings_.host)) return Status::error("invalid FTP host name");
        CURL* h = easy_.get();
        // Reset clears the previous call's options but keeps the handle's live connection, so
        // back-to-back calls reuse one login.
        curl_easy_reset(h);
        char errbuf[CURL_ERROR_SIZE] = {0};
        // The path is encoded by url::encodePath, but the host goes in as it stands, which is why
        // plainHost is checked first.
        std::string url = "ftp://" + settings_.host + ":" + std::to_string(settings_.port) + "/" +
                          url::encodePath(path);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERNAME,
                         settings_.user.empty() ? "anonymous" : settings_.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs_));
        // The reply time-out is four times the connect time-out rounded up to seconds: 8000 ms
        // gives 8 s and so 32 s; 8500 ms gives 9 s and so 36 s.
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>((timeoutMs_ + 999) / 1000 * 4));
        // A transfer that moves less than 1 byte per second for 60 seconds is abandoned.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
        // Null keeps curl's passive default; "-" switches to active mode on the default interface.
        curl_easy_setopt(h, CURLOPT_FTPPORT, settings_.passive ? nullptr : "-");
        // With TLS on, CURLUSESSL_ALL requires it on both control and data connections and fails
        // rather than fall back to plain FTP.
        if (settings_.useTls)
            curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        // Progress must be switched on, or the transfer-info callback, and with it cancelling,
        // never runs.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, xferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &control());

        Slist quoteList;
        for (const auto& q : quote) {
            // curl_slist_append returns the list's head, which after the first item is the same
            // node; releasing before the reset keeps that node from being freed while it is still
            // in use.
            curl_slist* next = curl_slist_append(quoteList.get(), q.c_str());
            if (!next) return Status::error("out of memory");
            quoteList.release();
            quoteList.reset(next);
        }
        // After the transfer's folder changes: on a reused connection curl first goes back to
        // the login folder, so relative names mean the same on every call.
        if (quoteList) curl_easy_setopt(h, CURLOPT_POSTQUOTE, quoteList.get());

        std::string sink;
        // Header lines of a probe ("Content-Length: ...") would go to stdout otherwise.
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, appendToString);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
        switch (mode) {
        case Mode::Probe:
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendToString);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
            break;
        case Mode::Download:
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendToString);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, body ? body : &sink);
            break;
        case Mode::Upload:
            // One STOR with the whole path instead of a CWD per folder: publishing stores
            // thousands of files into different folders.
            if (quote.empty())
                curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
            curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(h, CURLOPT_READFUNCTION, readFromSource);
            curl_easy_setopt(h, CURLOPT_READDATA, src);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, uploadSize);
            break;
        }
        CURLcode rc = curl_easy_perform(h);
        long response = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
        if (rc != CURLE_OK) {
            // These codes mean the server could not be reached or refused the login, so
            // connected() turns false; other errors, such as a missing file, leave the flag as it
            // was.
            if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT ||
                rc == CURLE_LOGIN_DENIED || rc == CURLE_COULDNT_RESOLVE_HOST)
                connected_ = false;
            return Status::error(curlMessage(rc, errbuf, response));
        }
        // Read only on success; curl stores -1 when the server gave no length, which size() turns
        // into an error.
        if (length) curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, length);
        connected_ = true;
        return {};
    }

    EasyHandle easy_;
    FtpSettings settings_;
    int timeoutMs_ = 8000;
    bool connected_ = false;
};

// ---------------------------------------------------------------------------------------------

size_t collectHeader(char* data, size_t size, size_t n, void* userp) {
    // Only a Last-Modified header is kept; matching is case-insensitive and needs at least one
    // character after the colon.
    auto* reply = static_cast<HttpReply*>(userp);
    std::string_view line(data, size * n);
    constexpr std::string_view key = "last-modified:";
    if (line.size() > key.size()) {
        std::string head(line.substr(0, key.size()));
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == key) {
            std::string_view v = line.substr(key.size());
            // Leading blanks and the trailing CR, LF and spaces are trimmed, so only the value
            // text between them is stored.
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
                v.remove_prefix(1);
            while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
                v.remove_suffix(1);
            reply->lastModified = std::string(v);
        }
    }
    return size * n;
}

class CurlHttp final : public HttpClient {
public:
    CurlHttp() : easy_(newEasy()) {}

    void setProxy(const ProxySettings& proxy) override { proxy_ = proxy; }
    // A total of 0 or less means no overall limit, because perform sets CURLOPT_TIMEOUT_MS only
    // for a positive value.
    void setTimeoutMs(int connectTimeoutMs, int totalTimeoutMs) override {
        connectTimeoutMs_ = connectTimeoutMs;
        totalTimeoutMs_ = totalTimeoutMs;
    }

    Status get(std::string_view url, HttpReply& reply, std::optional<ByteRange> range) override {
        reply = {};
        return perform(url, reply, range, &reply.body, nullptr, false);
    }

    Status getToFile(std::string_view url, const std::filesystem::path& file,
                     std::optional<ByteRange> range, bool append) override {
        HttpReply reply;
        std::error_code ec;
        if (!file.parent_path().empty())
            std::filesystem::create_directories(file.parent_path(), ec);
        if (append) {
            // The size before the append lets a failed transfer be cut back, so no partial piece
            // stays at the end of the file.
            auto before =
                std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
            std::ofstream out(file, std::ios::binary | std::ios::app);
            if (!out) return Status::error("cannot write " + file.string());
            Status st = perform(url, reply, range, nullptr, &out, true);
            out.close();
            if (!st) std::filesystem::resize_file(file, before, ec);
            return st;
        }
        // Without append, the download goes to the name plus ".part~" (a.zip becomes a.zip.part~)
        // and replaces the target only when complete, so a failure leaves any earlier file
        // untouched.
        std::filesystem::path scratch = file;
        scratch += ".part~";
        Status st;
        {
            std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
            if (!out) return Status::error("cannot write " + scratch.string());
            st = perform(url, reply, range, nullptr, &out, true);
        }
        if (!st) {
            std::filesystem::remove(scratch, ec);
            return st;
        }
        std::filesystem::rename(scratch, file, ec);
        if (ec) {
            std::filesystem::remove(scratch, ec);
            return Status::error("cannot write " + file.string());
        }
        return {};
    }

    Status head(std::string_view url, HttpReply& reply) override {
        reply = {};
        return perform(url, reply, std::nullopt, nullptr, nullptr, false, true);
    }

    Status appendResumable(std::string_view url, const std::filesystem::path& file,
                           std::optional<ByteRange> range) override {
        HttpReply reply;
        std::error_code ec;
        if (!file.parent_path().empty())
            std::filesystem::create_directories(file.parent_path(), ec);
        // Unlike getToFile's append, bytes received before a failure stay in the file, so a later
        // call can continue after them.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        if (!out) return Status::error("cannot write " + file.string());
        return perform(url, reply, range, nullptr, &out, true);
    }

private:
    Status perform(std::string_view url, HttpReply& reply, std::optional<ByteRange> range,
                   std::string* body, std::ofstream* file, bool toFile, bool headOnly = false) {
        if (!easy_) return Status::error("no transfer handle");
        CURL* h = easy_.get();
        curl_easy_reset(h);
        char errbuf[CURL_ERROR_SIZE] = {0};
        std::string u(url);
        std::string shown = url::redact(u);
        curl_easy_setopt(h, CURLOPT_URL, u.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // An empty cookie file turns on curl's cookie engine without reading any file, so cookies
        // set by one response are sent on the redirects that follow it.
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
        if (totalTimeoutMs_ > 0)
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs_));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, xferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &control());
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply);
        std::string proxy;
        // A proxy user is set only together with a host; without a host, the empty proxy string
        // turns off any proxy, including one taken from the environment.
        if (!proxy_.host.empty()) {
            proxy = proxy_.host + ":" + std::to_string(proxy_.port);
            curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
            if (!proxy_.user.empty()) {
                curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy_.user.c_str());
                curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy_.password.c_str());
            }
        } else {
            curl_easy_setopt(h, CURLOPT_PROXY, "");
        }
        std::string rangeText;
        if (range) {
            // Example: first 100 and last 199 ask for "100-199"; a negative last asks for "100-",
            // everything from byte 100 on.
            rangeText = std::to_string(range->first) + "-" +
                        (range->last >= 0 ? std::to_string(range->last) : std::string());
            curl_easy_setopt(h, CURLOPT_RANGE, rangeText.c_str());
        }
        if (headOnly) {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else if (toFile) {
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToStream);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, file);
        } else {
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendToString);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, body);
        }
        CURLcode rc = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_off_t len = -1;
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        reply.contentLength = len;
        if (rc != CURLE_OK) return Status::error(curlMessage(rc, errbuf, 0) + " - " + shown);
        // A completed transfer with an HTTP error status still fails and names the status; the
        // error body may already have gone to the string or the stream.
        if (reply.status >= 400)
            return Status::error("HTTP " + std::to_string(reply.status) + " - " + shown);
        // A server that ignores the range would make the caller splice wrong bytes.
        if (range && range->first > 0 && reply.status == 200)
            return Status::error("the server ignored the byte range - " + shown);
        return {};
    }

    EasyHandle easy_;
    ProxySettings proxy_;
    int connectTimeoutMs_ = 8000;
    int totalTimeoutMs_ = 0;
};

} // namespace

// The classes live in an unnamed namespace, so these factories are the only way to get them; each
// call makes an object with its own easy handle.
std::unique_ptr<FtpConnection> makeCurlFtpConnection() {
    return std::make_unique<CurlFtp>();
}

std::unique_ptr<HttpClient> makeCurlHttpClient() {
    return std::make_unique<CurlHttp>();
}

} // namespace qk::online
