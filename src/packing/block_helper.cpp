/*
 * Lends one process-wide helper thread to whichever BlockHelper asks first. BlockHelper::start
 * hands the job to the shared HelperThread, and finish waits for it and releases the thread for
 * the next caller. Machines reporting one core, or zero, never use the thread.
 */
#include "packing/block_helper.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qk::pack {
namespace {

// held_ marks the thread as lent from start until finish. job_ is non-null while a job is pending
// or running.
class HelperThread {
public:
    ~HelperThread() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool start(void (*job)(void*), void* arg) {
        std::lock_guard lock(m_);
        if (held_ || stop_) return false;
        // The worker thread is created lazily on the first successful start and lives until the
        // static is destroyed.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        held_ = true;
        job_ = job;
        arg_ = arg;
        cv_.notify_all();
        return true;
    }

    void finish() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return job_ == nullptr; });
        held_ = false;
    }

private:
    void run() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || job_ != nullptr; });
            // On stop with a job still pending, the job runs first. The loop exits only when stop_
            // is set and no job is left.
            if (job_ == nullptr) return;
            void (*job)(void*) = job_;
            void* arg = arg_;
            lock.unlock();
            job(arg);
            lock.lock();
            job_ = nullptr;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    void (*job_)(void*) = nullptr;
    void* arg_ = nullptr;
    bool held_ = false;
    bool stop_ = false;
};

HelperThread& helperThread() {
    static HelperThread h;
    return h;
}

const bool kSeveralCores = std::thread::hardware_concurrency() > 1;

} // namespace

bool BlockHelper::start(void (*job)(void*), void* arg) {
    // A second start on the same BlockHelper before finish is refused, as is any start when the
    // shared thread is lent elsewhere.
    if (started_ || !kSeveralCores) return false;
    started_ = helperThread().start(job, arg);
    return started_;
}

void BlockHelper::finish() {
    if (!started_) return;
    helperThread().finish();
    started_ = false;
}

} // namespace qk::pack
