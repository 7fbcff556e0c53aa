#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// The network seen by the online core: an FTP connection to write the book folder and an HTTP
// client to read it. The core drives these interfaces; curl_transport.h implements them with
// libcurl and tests may put fakes behind them. One object serves one thread at a time; distinct
// objects may run on distinct threads (a worker thread transfers, the UI shows progress and may
// call cancel() from its own thread).
namespace qk::online {

// Bytes done and expected (0 when unknown) of the running transfer. Called on the transferring
// thread; keep it short.
using ProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

// Shared by both clients: progress reporting and a cancel request that may come from any thread.
class TransferControl {
public:
    void setProgress(ProgressFn fn) { progress_ = std::move(fn); }
    // Aborts the running transfer and every later one until clearCancel().
    void cancel() { cancelled_.store(true); }
    void clearCancel() { cancelled_.store(false); }
    bool cancelled() const { return cancelled_.load(); }
    void report(std::int64_t done, std::int64_t total) const {
        if (progress_) progress_(done, total);
    }

private:
    ProgressFn progress_;
    std::atomic<bool> cancelled_{false};
};

struct FtpSettings {
    std::string host; // GBK/ASCII host name or IP; may carry "ftp://"-less form only
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
    bool useTls = false; // explicit FTPS when the server offers it
};

struct FtpListEntry {
    std::string name; // as the server lists it (bytes)
    bool isDir = false;
    std::int64_t size = -1;
};

// Paths are relative to the login folder, "/"-separated, as stored (GBK), never URL-encoded.
class FtpConnection {
public:
    virtual ~FtpConnection() = default;

    virtual void setSettings(const FtpSettings& settings) = 0;
    virtual const FtpSettings& settings() const = 0;
    virtual void setPassive(bool passive) = 0;

    // Logs in within the time-out; the connection then stays open for the later commands.
    virtual Status connect(int timeoutMs) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;

    // Succeeds when the folder exists (the server accepts a change into it).
    virtual Status changeDir(std::string_view path) = 0;
    virtual Status makeDir(std::string_view path) = 0;
    virtual Status store(const std::filesystem::path& localFile, std::string_view remotePath) = 0;
    virtual Status storeData(std::string_view data, std::string_view remotePath) = 0;
    virtual Status remove(std::string_view remotePath) = 0;
    virtual Status rename(std::string_view from, std::string_view to) = 0;
    virtual Status size(std::string_view remotePath, std::int64_t& bytes) = 0;
    virtual Status list(std::string_view folder, std::vector<FtpListEntry>& entries) = 0;

    TransferControl& control() { return control_; }

private:
    TransferControl control_;
};

struct ProxySettings {
    std::string host; // empty: no proxy
    int port = 80;
    std::string user;
    std::string password;
};

struct ByteRange {
    std::int64_t first = 0;
    std::int64_t last = -1; // -1: to the end
};

struct HttpReply {
    long status = 0;
    std::string body;
    std::int64_t contentLength = -1;
    std::string lastModified; // header value as sent
};

// Addresses are complete URLs whose path segments are already encoded (see url_util.h).
// Cookies persist between requests of one client.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual void setProxy(const ProxySettings& proxy) = 0;
    virtual void setTimeoutMs(int connectTimeoutMs, int totalTimeoutMs) = 0;

    // A status of 400 and above is an error (the reply still carries the status).
    virtual Status get(std::string_view url, HttpReply& reply,
                       std::optional<ByteRange> range = std::nullopt) = 0;
    // Writes the body to `file` through a scratch name; with a range, the bytes are appended
    // when `append` is true, else the file is replaced.
    virtual Status getToFile(std::string_view url, const std::filesystem::path& file,
                             std::optional<ByteRange> range = std::nullopt,
                             bool append = false) = 0;
    virtual Status head(std::string_view url, HttpReply& reply) = 0;
    // Appends the body to `file` and keeps every byte that arrived even when the transfer
    // fails, so that a later call can resume it (the download engine's "~1" file).
    virtual Status appendResumable(std::string_view url, const std::filesystem::path& file,
                                   std::optional<ByteRange> range) {
        return getToFile(url, file, range, true);
    }

    TransferControl& control() { return control_; }

private:
    TransferControl control_;
};

} // namespace qk::online
