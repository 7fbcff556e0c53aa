/*
 * In-memory FtpConnection and HttpClient pair. FakeFtp keeps folders in a set and files in a map
 * keyed by remote path. FakeWeb answers GETs from that same map, so bytes a test uploads through
 * FTP can be read back over HTTP. `overrides` answer first, then URLs under FakeWeb's prefix map
 * onto ftpRoot plus the rest of the URL, and anything else is a 404. Both classes record requests
 * (`log`, `asked`) for tests to count.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "online/transport.h"
#include "shell/file_util.h"

// In-memory FTP and HTTP for the logic above the transport. The HTTP side serves what the FTP
// side stored under `webRoot` ("http://web/" + path -> files[ftp path]).
namespace qktest {

class FakeFtp : public qk::online::FtpConnection {
public:
    // The empty string is the root, so files with no '/' in their path can be stored without
    // making a folder.
    std::set<std::string> dirs{""};
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    // Set these to make connect or makeDir fail.
    bool refuseConnect = false;
    bool refuseMkdir = false;

    void setSettings(const qk::online::FtpSettings& s) override { settings_ = s; }
    const qk::online::FtpSettings& settings() const override { return settings_; }
    void setPassive(bool p) override { settings_.passive = p; }
    qk::Status connect(int) override {
        // Logged before the refusal check, so the log counts attempts, not successes.
        log.push_back("connect");
        if (refuseConnect) return qk::Status::error("cannot log in: refused");
        connected_ = true;
        return {};
    }
    void disconnect() override { connected_ = false; }
    bool connected() const override { return connected_; }
    qk::Status changeDir(std::string_view p) override {
        log.push_back("cwd " + std::string(p));
        // Only exact strings added earlier count; "a/" and "a" are different folders.
        return dirs.count(std::string(p)) ? qk::Status() : qk::Status::error("550 no such folder");
    }
    qk::Status makeDir(std::string_view p) override {
        log.push_back("mkd " + std::string(p));
        if (refuseMkdir) return qk::Status::error("550 permission denied");
        // The parent folder is not checked, so any path can be created.
        dirs.insert(std::string(p));
        return {};
    }
    qk::Status store(const std::filesystem::path& local, std::string_view remote) override {
        std::string data;
        if (!qk::fileutil::readFile(local, data)) return qk::Status::error("no local file");
        return storeData(data, remote);
    }
    qk::Status storeData(std::string_view data, std::string_view remote) override {
        std::string r(remote);
        // Parent is everything before the last '/': "a/b/c.txt" gives "a/b", and "c.txt" gives "",
        // the root.
        std::string parent = r.substr(0, r.rfind('/') == std::string::npos ? 0 : r.rfind('/'));
        if (!dirs.count(parent)) return qk::Status::error("553 no folder");
        files[r] = std::string(data);
        // Only successful stores are logged.
        log.push_back("stor " + r);
        return {};
    }
    qk::Status remove(std::string_view p) override {
        return files.erase(std::string(p)) ? qk::Status() : qk::Status::error("550");
    }
    qk::Status rename(std::string_view a, std::string_view b) override {
        auto it = files.find(std::string(a));
        if (it == files.end()) return qk::Status::error("550");
        // An existing target is overwritten.
        files[std::string(b)] = it->second;
        files.erase(it);
        return {};
    }
    qk::Status size(std::string_view p, std::int64_t& n) override {
        auto it = files.find(std::string(p));
        if (it == files.end()) return qk::Status::error("550");
        n = static_cast<std::int64_t>(it->second.size());
        return {};
    }
    // The path argument is ignored: only top-level folders (no '/') are returned, each as a folder
    // of size 0, and files are never listed.
    qk::Status list(std::string_view, std::vector<qk::online::FtpListEntry>& out) override {
        out.clear();
        for (const auto& d : dirs)
            if (!d.empty() && d.find('/') == std::string::npos) out.push_back({d, true, 0});
        return {};
    }

private:
    qk::online::FtpSettings settings_;
    bool connected_ = false;
};

class FakeWeb : public qk::online::HttpClient {
public:
    FakeWeb(FakeFtp& ftp, std::string prefix, std::string ftpRoot = "")
        : ftp_(ftp), prefix_(std::move(prefix)), ftpRoot_(std::move(ftpRoot)) {}
    std::map<std::string, std::string> overrides; // url -> body
    std::vector<std::string> asked;

    void setProxy(const qk::online::ProxySettings&) override {}
    void setTimeoutMs(int, int) override {}
    qk::Status get(std::string_view url, qk::online::HttpReply& reply,
                   std::optional<qk::online::ByteRange>) override {
        asked.emplace_back(url);
        std::string u(url);
        // Overrides take precedence over files stored through FTP.
        if (auto it = overrides.find(u); it != overrides.end()) {
            reply.status = 200;
            reply.body = it->second;
            return {};
        }
        if (u.rfind(prefix_, 0) == 0) {
            auto it = ftp_.files.find(ftpRoot_ + u.substr(prefix_.size()));
            if (it != ftp_.files.end()) {
                reply.status = 200;
                reply.body = it->second;
                return {};
            }
        }
        reply.status = 404;
        // Any URL that is not found yields status 404 and an error naming the URL.
        return qk::Status::error("HTTP 404 - " + u);
    }
    qk::Status getToFile(std::string_view url, const std::filesystem::path& file,
                         std::optional<qk::online::ByteRange>, bool) override {
        qk::online::HttpReply r;
        // The range and the bool are ignored; the whole body is written atomically.
        if (qk::Status st = get(url, r, std::nullopt); !st) return st;
        return qk::fileutil::writeFileAtomic(file, r.body);
    }
    qk::Status head(std::string_view, qk::online::HttpReply&) override {
        // HEAD always fails.
        return qk::Status::error("no");
    }

private:
    FakeFtp& ftp_;
    std::string prefix_;
    std::string ftpRoot_;
};

} // namespace qktest
