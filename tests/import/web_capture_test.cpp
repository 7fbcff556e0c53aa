/*
 * Tests web capture against a real local server: python3's http.server is spawned on a free
 * loopback port to serve a temp folder, then terminated when the test ends. The first test checks
 * that a page's same-site pictures and style sheet land in the book's cap.files folder with
 * references rewritten to point there. Oversize, missing, non-HTTP, local-file and page links stay
 * as written, and the scratch folder is removed afterwards. The second test checks that WebFetcher
 * refuses every scheme but HTTP, and that a file URL page is not captured. The capture test is
 * skipped when python3 cannot be started.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "import/web_capture.h"
#include "temp_env.h"

// environ is passed to posix_spawnp so the server inherits the test's environment, including the
// PATH used to find python3.
extern char** environ;

namespace fs = std::filesystem;
namespace imp = qk::import;
using qktest::readBytes;
using qktest::writeBytes;

namespace {

// Binding to port 0 lets the kernel choose a free port; it is read back with getsockname before
// the socket is closed.
int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool canConnect(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// python3 -m http.server on a free loopback port, stopped with the test.
class LoopbackSite {
public:
    explicit LoopbackSite(const fs::path& root) : port_(freeLoopbackPort()) {
        std::string p = std::to_string(port_);
        std::string dir = root.string();
        const char* argv[] = {"python3",   "-m",          "http.server", p.c_str(), "--bind",
                              "127.0.0.1", "--directory", dir.c_str(),   nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Sends the server's stderr, where it logs requests, to /dev/null.
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "python3", &fa, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // Polls up to 100 times, 50 ms apart (about five seconds), stopping as soon as the port
        // accepts a connection.
        for (int i = 0; i < 100 && pid_ > 0 && !canConnect(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~LoopbackSite() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && canConnect(port_); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int port_;
    pid_t pid_ = -1;
};

TEST(WebCapture, PageAndItsPicturesComeFromTheWebOnly) {
    qktest::TempDir tmp;
    const fs::path site = tmp.path() / "site";
    writeBytes(site / "d" / "img" / "a.png", "PNG-A");
    writeBytes(site / "root.gif", "GIF-ROOT");
    writeBytes(site / "d" / "big.jpg", std::string(4096, 'x'));
    writeBytes(site / "d" / "s.css", "body{}");
    // The secret lies outside the served folder, so a file URL is its only route into the page.
    writeBytes(tmp.path() / "secret.txt", "SECRET");
    LoopbackSite server(site);
    if (!server.running()) GTEST_SKIP() << "python3 http.server did not start";
    const std::string abs = server.url("/root.gif");
    writeBytes(site / "d" / "page.html",
               "<html><head><title>Live</title><link href=\"s.css\"></head><body>"
               "<img src=\"img/a.png\"><img src=\"/root.gif\"><img src=\"" +
                   abs +
                   "\">"
                   "<img src=\"big.jpg\"><img src=\"missing.png\">"
                   "<img src=\"file://" +
                   (tmp.path() / "secret.txt").string() +
                   "\">"
                   "<img src=\"ftp://127.0.0.1/x.gif\"><a href=\"other.html\">next</a>"
                   "</body></html>");
    imp::FetchLimits limits;
    // big.jpg is 4096 bytes, so this 1024-byte cap leaves it as a link.
    limits.maxResourceBytes = 1024; // big.jpg is over it
    const fs::path dest = tmp.path() / "book" / "cap.htm";
    imp::CaptureResult r =
        imp::captureWebPage(server.url("/d/page.html"), dest, tmp.path() / "scratch", limits);
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    const fs::path res = tmp.path() / "book" / "cap.files";
    // Saved names add "qk" and a number to the original stem.
    EXPECT_EQ(readBytes(res / "aqk1.png"), "PNG-A");
    EXPECT_EQ(readBytes(res / "rootqk2.gif"), "GIF-ROOT");
    EXPECT_EQ(readBytes(res / "sqk1.css"), "body{}");
    const std::string text = readBytes(dest);
    EXPECT_NE(text.find("src=\"cap.files\\aqk1.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("src=\"cap.files\\rootqk2.gif\""), std::string::npos) << text;
    // The same picture by its absolute address is the same download under the same name.
    EXPECT_EQ(text.find(abs), std::string::npos) << text;
    // The absolute URL and "/root.gif" name the same resource, so no third copy under rootqk3
    // appears.
    EXPECT_FALSE(fs::exists(res / "rootqk3.gif"));
    // Three fetches are counted; the repeated root.gif is not fetched again.
    EXPECT_EQ(r.fetched, 3u);
    // Over the cap, missing, other schemes, local files and pages stay links.
    EXPECT_NE(text.find("src=\"big.jpg\""), std::string::npos);
    EXPECT_NE(text.find("src=\"missing.png\""), std::string::npos);
    EXPECT_NE(text.find("ftp://127.0.0.1/x.gif"), std::string::npos);
    EXPECT_NE(text.find("href=\"other.html\""), std::string::npos);
    EXPECT_NE(text.find("secret.txt\""), std::string::npos);
    for (auto& e : fs::directory_iterator(res))
        EXPECT_NE(readBytes(e.path()), "SECRET") << e.path();
    // The scratch folder passed to captureWebPage must be gone once the capture returns.
    EXPECT_FALSE(fs::exists(tmp.path() / "scratch"));
}

TEST(WebCapture, OnlyHttpAndHttpsAreFetched) {
    qktest::TempDir tmp;
    writeBytes(tmp.path() / "local.txt", "LOCAL");
    // An empty FetchLimits initialiser is used, with the cache under the temp folder.
    imp::WebFetcher f(tmp.path() / "cache", {});
    for (std::string url :
         {"file://" + (tmp.path() / "local.txt").string(), std::string("ftp://127.0.0.1/x"),
          std::string("gopher://x/"), std::string("dict://127.0.0.1/")}) {
        std::string error;
        // Each non-HTTP URL must fail and leave a non-empty error, without counting a fetch.
        EXPECT_FALSE(f.fetch(url, false, nullptr, &error)) << url;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(f.fetchedCount(), 0u);
    auto r = imp::captureWebPage("file://" + (tmp.path() / "local.txt").string(),
                                 tmp.path() / "p.htm", tmp.path() / "s");
    // A file URL as the page address fails as a whole, and no page file is written.
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(fs::exists(tmp.path() / "p.htm"));
}

} // namespace
