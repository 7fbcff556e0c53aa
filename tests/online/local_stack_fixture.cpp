/*
 * Starts scripts/server as a child in its own process group, on two free loopback ports and a
 * fresh site folder. It then waits for "ready" in the server log and reads the author account's
 * credentials, which the server wrote into the site folder, as key=value lines. Failure to start,
 * an early exit or 60 seconds of silence leave a message in startError() instead of throwing.
 * stop(), which the destructor runs, ends the whole group. accountTool runs the account tool found
 * under the source tree.
 */
#include "local_stack.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "online/account_tool.h"

extern char** environ;

namespace qktest {

namespace {

// Binds port 0 on loopback so the kernel picks a port, reads it back and closes the socket;
// returns 0 on failure.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace

std::filesystem::path LocalStack::sourceRoot() {
    // Two levels up from the test data folder: "/src/tests/data" gives "/src".
    return std::filesystem::path(QKBOOK_TEST_DATA_DIR).parent_path().parent_path();
}

LocalStack::LocalStack() {
    site_ = dir_.path() / "site";
    httpPort_ = freePort();
    ftpPort_ = freePort();
    // The first socket is already closed, so the second call may return the same port; retry until
    // they differ.
    while (ftpPort_ == httpPort_)
        ftpPort_ = freePort();
    std::filesystem::path log = dir_.path() / "server.log";
    std::string script = (sourceRoot() / "scripts" / "server").string();
    std::vector<std::string> argv{
        script,   "--http",      std::to_string(httpPort_), "--ftp", std::to_string(ftpPort_),
        "--site", site_.string()};
    std::vector<char*> args;
    // The char pointers point into `argv`, which must outlive posix_spawn.
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // The stack's own home folder, so nothing of the user's is touched.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("QKBOOK_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("QKBOOK_HOME=" + (dir_.path() / "home").string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdin reads from /dev/null; stdout truncates the log and stderr duplicates it, so the ready
    // loop sees all output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Process group 0 makes the child the leader of a new group with id equal to its pid, so
    // kill(-pid) reaches everything it starts.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error_ = "cannot start scripts/server";
        return;
    }
    pid_ = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = readBytes(log);
        // "ready" counts only at the start of the log or of a line.
        if (text.find("\nready") != std::string::npos || text.rfind("ready", 0) == 0) {
            ready_ = true;
            break;
        }
        int status = 0;
        // WNOHANG checks for exit without blocking; a dead child's log becomes the error text.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "scripts/server ended:\n" + text;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ready_) {
        error_ = "scripts/server did not get ready:\n" + readBytes(log);
        stop();
        return;
    }
    // Lines without '=' are skipped; the value is everything after the first '=', so values may
    // contain '='.
    std::string creds = readBytes(site_ / "#db" / "author-login.txt");
    std::size_t start = 0;
    while (start < creds.size()) {
        std::size_t end = creds.find('\n', start);
        if (end == std::string::npos) end = creds.size();
        std::string line = creds.substr(start, end - start);
        std::size_t eq = line.find('=');
        if (eq != std::string::npos) creds_[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
}

LocalStack::~LocalStack() {
    stop();
}

void LocalStack::stop() {
    // pid_ is -1 when the server never started or was already stopped, so a second call does
    // nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (true) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // r < 0 means there is no such child left to wait for.
        if (r == pid_ || r < 0) break;
        // After 20 seconds without an exit, the whole group is killed and reaped with a blocking
        // wait.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Whatever the script left behind in its group goes too.
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
}

std::string LocalStack::cred(const std::string& key) const {
    auto it = creds_.find(key);
    // An unknown key gives an empty string.
    return it == creds_.end() ? std::string() : it->second;
}

int LocalStack::accountTool(const std::vector<std::string>& args, const std::string& input,
                            std::string* output) const {
    qk::online::AccountToolRun run;
    qk::Status st =
        qk::online::runAccountTool(qk::online::accountToolPath(sourceRoot()), args, input, run);
    // On failure `output` gets the error message and the result is -1, otherwise the tool's output
    // and exit code.
    if (output) *output = st ? run.output : st.message();
    return st ? run.exitCode : -1;
}

} // namespace qktest
