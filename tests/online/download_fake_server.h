/*
 * FakeServer answers the HttpClient calls from the files map, keyed by the exact address string.
 * get, getToFile and appendResumable all pass through serve, which finds the file, applies the
 * optional byte range and sets status 200 or 206. Each GET and HEAD is appended to log, with any
 * range, so tests can check exactly which requests the engine made. The public fields are set by a
 * test before a call and take effect on the next request.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/transport.h"
#include "shell/file_util.h"

// An in-memory web server for the download tests: files by address, byte ranges, HEAD with the
// size, transfers that break after some bytes, and replies replaced by garbage.
namespace qktest {

using qk::Status;
using qk::online::ByteRange;
using qk::online::HttpReply;
namespace fs = std::filesystem;

class FakeServer : public qk::online::HttpClient {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    std::string headError;        // HEAD fails with this text
    long headStatus = 0;          // ... and this HTTP status
    std::int64_t breakAfter = -1; // a transfer delivers this many bytes, then breaks
    // Used by serve for get, getToFile and appendResumable, but not by head, which still reports
    // the real file's size.
    std::string overrideBody;     // sent instead of the file (garbage)

    // Proxy and timeout settings have no effect on this server.
    void setProxy(const qk::online::ProxySettings&) override {}
    void setTimeoutMs(int, int) override {}
    Status get(std::string_view url, HttpReply& reply, std::optional<ByteRange> range) override {
        log.push_back("GET " + std::string(url) + rangeText(range));
        return serve(url, reply, range);
    }
    // Goes through get, so the request is logged and ranged. The final flag is ignored.
    Status getToFile(std::string_view url, const fs::path& file, std::optional<ByteRange> range,
                     bool) override {
        HttpReply r;
        if (Status st = get(url, r, range); !st) return st;
        return qk::fileutil::writeFileAtomic(file, r.body);
    }
    // The reply is reset first. A set headError wins even when the file exists, and its message is
    // the text, " - " and the address.
    Status head(std::string_view url, HttpReply& reply) override {
        log.push_back("HEAD " + std::string(url));
        reply = {};
        if (!headError.empty()) {
            reply.status = headStatus;
            return Status::error(headError + " - " + std::string(url));
        }
        auto it = files.find(std::string(url));
        if (it == files.end()) {
            reply.status = 404;
            return Status::error("HTTP 404 - " + std::string(url));
        }
        reply.status = 200;
        reply.contentLength = static_cast<std::int64_t>(it->second.size());
        return {};
    }
    // Appends the served slice to whatever the file already holds. A missing file counts as empty
    // because readFile's result is ignored. On a break, the first breakAfter bytes are still
    // written before the error. For example, breakAfter 1000 against a 5009-byte body adds 1000
    // bytes.
    Status appendResumable(std::string_view url, const fs::path& file,
                           std::optional<ByteRange> range) override {
        log.push_back("GET " + std::string(url) + rangeText(range));
        HttpReply r;
        if (Status st = serve(url, r, range); !st) return st;
        std::string body = r.body;
        bool broken = breakAfter >= 0 && static_cast<std::int64_t>(body.size()) > breakAfter;
        if (broken) body.resize(static_cast<std::size_t>(breakAfter));
        std::string old;
        qk::fileutil::readFile(file, old);
        if (Status st = qk::fileutil::writeFileAtomic(file, old + body); !st) return st;
        return broken ? Status::error("connection reset") : Status();
    }

private:
    // Gives " first-last", or " first-" when last is negative, and nothing without a range. For
    // example, {0, 14} gives " 0-14".
    static std::string rangeText(std::optional<ByteRange> r) {
        if (!r) return "";
        return " " + std::to_string(r->first) + "-" + (r->last >= 0 ? std::to_string(r->last) : "");
    }
    Status serve(std::string_view url, HttpReply& reply, std::optional<ByteRange> range) {
        auto it = files.find(std::string(url));
        if (it == files.end()) {
            reply.status = 404;
            return Status::error("HTTP 404 - " + std::string(url));
        }
        std::string body = overrideBody.empty() ? it->second : overrideBody;
        if (range) {
            auto size = static_cast<std::int64_t>(body.size());
            // A negative last or one past the end is clamped to size - 1. For example, a 109-byte
            // body with first 100 and last -1 yields bytes 100 to 108.
            std::int64_t last = range->last < 0 || range->last >= size ? size - 1 : range->last;
            // A start at or beyond the end yields an empty body, still with status 206.
            body = range->first < size
                       ? body.substr(static_cast<std::size_t>(range->first),
                                     static_cast<std::size_t>(last - range->first + 1))
                       : std::string();
            reply.status = 206;
        } else {
            reply.status = 200;
        }
        reply.body = body;
        return {};
    }
};

} // namespace qktest
