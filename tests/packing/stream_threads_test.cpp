#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "packing/pack.h"
#include "temp_env.h"

// Multi-block streams share their blocks with a helper thread: unpacking into memory inflates
// two blocks at a time, unpacking into a file inflates ahead of the writes. Faults in any block
// still fail the whole stream, and callers that find the helper busy do the work themselves.
namespace fs = std::filesystem;
using namespace qk::pack;

namespace {

const Keys kKeys{17, 201};

std::string source(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = gen() % 3 == 0 ? static_cast<char>(gen()) : "abcd"[gen() % 4];
    return s;
}

// Offsets of the marked blocks of a stream.
std::vector<std::size_t> blockStarts(const std::string& packed) {
    std::vector<std::size_t> out;
    for (std::size_t pos = 0; pos + kBlockHead <= packed.size();) {
        out.push_back(pos);
        std::int32_t len;
        std::memcpy(&len, packed.data() + pos + 8, 4);
        pos += kBlockHead + static_cast<std::size_t>(len);
    }
    return out;
}

} // namespace

TEST(StreamThreads, AFaultInAnyBlockFailsInMemoryAndIntoAFile) {
    qktest::TempDir dir;
    const std::string src = source(3 * kBlockSize + 100, 3); // four blocks
    const std::string packed = packStream(src, kKeys);
    const std::vector<std::size_t> starts = blockStarts(packed);
    ASSERT_EQ(starts.size(), 4u);
    for (std::size_t b = 0; b < starts.size(); ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        std::string bad = packed;
        // The middle of the block's image: inside its deflate data.
        const std::size_t end = b + 1 < starts.size() ? starts[b + 1] : packed.size();
        bad[(starts[b] + kBlockHead + end) / 2] ^= 0x55;
        std::string out;
        EXPECT_FALSE(unpackStream(bad, kKeys, out));
        EXPECT_TRUE(out.empty());
        qktest::writeBytes(dir.path() / "bad.pk", bad);
        const fs::path dest = dir.path() / "out.dat";
        EXPECT_EQ(
            DeCompressionfileweb(dir.path() / "bad.pk", dest, kModeReplace, bad.size(), 0, kKeys),
            -1);
        EXPECT_FALSE(fs::exists(dest));
    }
}

TEST(StreamThreads, ConcurrentCallersGetTheirOwnBytes) {
    qktest::TempDir dir;
    constexpr int kThreads = 3;
    std::vector<std::string> sources, packed;
    for (int t = 0; t < kThreads; ++t) {
        sources.push_back(source(2 * kBlockSize + 1000 * (t + 1), 10u + static_cast<unsigned>(t)));
        packed.push_back(packStream(sources.back(), kKeys));
        qktest::writeBytes(dir.path() / ("in" + std::to_string(t)), packed.back());
    }
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const fs::path in = dir.path() / ("in" + std::to_string(t));
            const fs::path out = dir.path() / ("out" + std::to_string(t));
            for (int round = 0; round < 4; ++round) {
                std::string mem;
                if (!unpackStream(packed[t], kKeys, mem) || mem != sources[t]) ++failures[t];
                std::string again;
                if (!unpackStream(packStream(sources[t], kKeys), kKeys, again) ||
                    again != sources[t])
                    ++failures[t];
                if (DeCompressionfileweb(in, out, kModeReplace, packed[t].size(), 0, kKeys) != 0 ||
                    qktest::readBytes(out) != sources[t])
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << t;
}
