#pragma once

// A second thread for multi-block streams: while the caller packs or unpacks one block, the
// helper does the next one. One caller holds it at a time; a caller that finds it busy does
// the work itself, so callers never wait for each other.
namespace qk::pack {

class BlockHelper {
public:
    BlockHelper() = default;
    ~BlockHelper() { finish(); }
    BlockHelper(const BlockHelper&) = delete;
    BlockHelper& operator=(const BlockHelper&) = delete;

    // Runs `job(arg)` on the helper thread; false when the helper is busy or the machine has a
    // single core (the caller then runs the job itself).
    bool start(void (*job)(void*), void* arg);
    // Waits for the started job to end; nothing when none was started.
    void finish();

private:
    bool started_ = false;
};

} // namespace qk::pack
