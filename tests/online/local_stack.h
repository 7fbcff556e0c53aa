#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "online/transport.h"
#include "temp_env.h"

// scripts/server (PHP's built-in server + pyftpdlib) on free loopback ports over a fresh site
// folder, for the tests' lifetime. The servers run in their own process group, which is ended
// when the object goes, even when a test fails.
namespace qktest {

class LocalStack {
public:
    LocalStack();
    ~LocalStack();
    LocalStack(const LocalStack&) = delete;
    LocalStack& operator=(const LocalStack&) = delete;

    bool running() const { return pid_ > 0 && ready_; }
    const std::string& startError() const { return error_; }

    int httpPort() const { return httpPort_; }
    int ftpPort() const { return ftpPort_; }
    std::string webHost() const { return "127.0.0.1:" + std::to_string(httpPort_); }
    std::string base() const { return "http://" + webHost() + "/"; }
    const std::filesystem::path& site() const { return site_; }
    std::filesystem::path book() const { return site_ / "books" / "author"; }
    std::string bookAddress() const { return base() + "books/author/"; }
    // user, password, ftpuser, ftppassword, login, book of the author account made at start.
    std::string cred(const std::string& key) const;

    // The author account's FTP login on the loopback server.
    qk::online::FtpSettings ftpSettings() const {
        qk::online::FtpSettings s;
        s.host = "127.0.0.1";
        s.port = ftpPort_;
        s.user = cred("ftpuser");
        s.password = cred("ftppassword");
        return s;
    }

    // Runs the site kit's account tool; the password (if any) goes on standard input.
    int accountTool(const std::vector<std::string>& args, const std::string& input = {},
                    std::string* output = nullptr) const;

    static std::filesystem::path sourceRoot();

private:
    void stop();

    TempDir dir_;
    std::filesystem::path site_;
    int httpPort_ = 0, ftpPort_ = 0;
    int pid_ = -1;
    bool ready_ = false;
    std::string error_;
    std::map<std::string, std::string> creds_;
};

} // namespace qktest
