/*
 * Spawns a program in its own process group. Its stdin comes from one pipe, and its stdout and
 * stderr share a second. A poll loop writes the input and collects output until the output reaches
 * end of file, the deadline passes or the cancel flag is set. On timeout or cancel the whole group
 * is killed, and once spawned the child is waited for before returning.
 */
#include "shell/run_program_input.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qk::process {

namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

// Closes on destruction, so each early return closes the pipe ends still held.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Writes without letting a program that has already ended kill us with SIGPIPE.
ssize_t writeNoSigpipe(int fd, const char* data, std::size_t n) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    // Blocks SIGPIPE in this thread only. A SIGPIPE raised by EPIPE is taken off with a zero-wait
    // sigtimedwait before the old mask returns, so it is never delivered; errno is kept for the
    // caller.
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EPIPE) {
        int saved = errno;
        timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
        errno = saved;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return w;
}

} // namespace

RunResult runWithInput(const std::vector<std::string>& argv, std::string_view input,
                       std::chrono::milliseconds timeout, const std::string& folder,
                       const std::atomic<bool>* cancel) {
    RunResult r;
    if (argv.empty()) return r;
    int outFds[2], inFds[2];
    // Close-on-exec keeps these descriptors out of the child except the copies dup2 makes as 0, 1
    // and 2.
    if (::pipe2(outFds, O_CLOEXEC) != 0) return r;
    Fd outRead{outFds[0]}, outWrite{outFds[1]};
    if (::pipe2(inFds, O_CLOEXEC) != 0) return r;
    Fd inRead{inFds[0]}, inWrite{inFds[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group id 0 makes the child lead a new group, so kill(-pid) also reaches the processes it
    // starts.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its copy of the output write end, or read never sees end of file.
    outWrite.reset();
    inRead.reset();
    if (rc != 0) return r;
    r.started = true;

    // Input and output go through poll together, so neither side can block the other.
    ::fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    // Empty input closes stdin at once, so a program reading it sees end of file.
    if (input.empty()) inWrite.reset();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    bool open = true;
    while (open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        if (cancel && cancel->load()) {
            r.cancelled = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        // A cancel flag is looked at every tenth of a second.
        if (cancel) left = std::min(left, std::chrono::milliseconds(100));
        pollfd p[2] = {{outRead.fd, POLLIN, 0}, {inWrite.fd, POLLOUT, 0}};
        // Once stdin is closed, only the output pipe is polled.
        int n = ::poll(p, inWrite.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        // A poll timeout loops back to the deadline and cancel checks.
        if (n <= 0) continue;
        if (inWrite.fd >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = writeNoSigpipe(inWrite.fd, input.data() + sent, input.size() - sent);
            if (w > 0) sent += static_cast<std::size_t>(w);
            // A hard error such as EPIPE abandons the rest of the input.
            if (w < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
            if (sent >= input.size()) inWrite.reset();
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = ::read(outRead.fd, buf, sizeof buf);
            // End of file or a read error ends the loop.
            if (got <= 0) {
                open = false;
            } else if (r.output.size() < kOutputLimit) {
                r.output.append(buf, static_cast<std::size_t>(got));
            }
        }
    }
    inWrite.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // exitCode stays -1 after a kill or when a signal ended the program.
    if (!r.timedOut && !r.cancelled && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (r.output.size() > kOutputLimit) r.output.resize(kOutputLimit);
    return r;
}

} // namespace qk::process
