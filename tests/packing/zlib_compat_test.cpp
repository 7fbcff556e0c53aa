#include <gtest/gtest.h>

#include <random>
#include <string>

#include "packing/pack.h"
#include "temp_env.h"
#include "zlib_reference.h"

// The engine deflates whole buffers with its own library, and streams through zlib only for
// single images above the whole-buffer size. Either way the bytes are plain zlib streams:
// what zlib wrote before reads back unchanged, and what is written now reads with zlib alone.
namespace fs = std::filesystem;
using namespace qk::pack;

namespace {

const Keys kBookKeys{17, 201};

std::string noisyText(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    static const char* words[] = {"catalog ", "entry ", "页面 ", "<p>", "\r\n"};
    std::string s;
    while (s.size() < n)
        s += gen() % 6 == 0 ? std::string(1, static_cast<char>(gen())) : words[gen() % 5];
    s.resize(n);
    return s;
}

// The source of the fixtures in tests/data/packing/zlib_written: a 4 KiB cycle of LCG bytes.
std::string patternBytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 4096 == 0) x = 12345;
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

const fs::path kFixtures = fs::path(QKBOOK_TEST_DATA_DIR) / "packing" / "zlib_written";

struct Case {
    std::size_t size;
    int level;
    Scheme scheme;
};

// Empty, one byte, both sides of the block boundary; deflated and stored; both variants.
std::vector<Case> boundaryCases() {
    std::vector<Case> out;
    for (std::size_t size : {0u, 1u, 2097152u, 2097153u})
        for (int level : {kDefaultLevel, kStoredLevel})
            out.push_back({size, level, size % 2 ? Scheme::local() : Scheme::keyed(kBookKeys)});
    return out;
}

} // namespace

TEST(ZlibCompat, DataWrittenByZlibReadsBackIdentically) {
    qktest::TempDir dir;
    for (const Case& c : boundaryCases()) {
        SCOPED_TRACE(std::to_string(c.size) + " level " + std::to_string(c.level));
        const std::string src = noisyText(c.size, static_cast<unsigned>(c.size));
        const std::string packed = qktest::zlibref::packStream(src, c.scheme, c.level);
        std::string back;
        ASSERT_TRUE(unpackStream(packed, c.scheme, back));
        EXPECT_TRUE(back == src);
        // The same through files, where the engine reads the packed bytes region by region.
        qktest::writeBytes(dir.path() / "in.pk", packed);
        const fs::path out = dir.path() / "out.dat";
        std::int64_t r = unpackFile(dir.path() / "in.pk", out, kModeReplace, packed.size(), 0,
                                    c.scheme, {}, false, nullptr);
        EXPECT_EQ(r, c.size > kBlockSize ? 0 : static_cast<std::int64_t>(c.size));
        EXPECT_TRUE(qktest::readBytes(out) == src);
    }
    // Fixtures the engine wrote while it still deflated through zlib.
    std::string back;
    ASSERT_TRUE(unpackStream(qktest::readBytes(kFixtures / "stream_2097153"), kBookKeys, back));
    EXPECT_TRUE(back == patternBytes(2097153));
    ASSERT_TRUE(
        unpackStream(qktest::readBytes(kFixtures / "image_stored_local"), Scheme::local(), back));
    EXPECT_TRUE(back == patternBytes(5000));
}

TEST(ZlibCompat, DataWrittenNowReadsWithBareZlib) {
    qktest::TempDir dir;
    for (const Case& c : boundaryCases()) {
        SCOPED_TRACE(std::to_string(c.size) + " level " + std::to_string(c.level));
        const std::string src = noisyText(c.size, static_cast<unsigned>(c.size) + 1);
        auto back = qktest::zlibref::unpackStream(packStream(src, c.scheme, c.level), c.scheme);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == src);
        // Files pick their level by name: ".jpg" is stored.
        const fs::path in = dir.path() / (c.level == kStoredLevel ? "in.jpg" : "in.txt");
        const fs::path packed = dir.path() / "out.pk";
        fs::remove(packed);
        qktest::writeBytes(in, src);
        const std::int64_t n = appendPacked(in, packed, c.scheme, nullptr);
        if (c.size == 0) {
            EXPECT_EQ(n, 0); // an empty source appends nothing
            continue;
        }
        back = qktest::zlibref::unpackStream(qktest::readBytes(packed), c.scheme);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == src);
    }
}

// A single image above the whole-buffer size streams through zlib in both directions.
TEST(ZlibCompat, LargeSingleImageStreams) {
    qktest::TempDir dir;
    const std::string src = noisyText((9u << 20) + 3, 5);
    qktest::writeBytes(dir.path() / "big.txt", src);
    std::string image;
    ASSERT_GT(Compressionfileweb(dir.path() / "big.txt", 0, 0, image, kBookKeys), 0);
    auto viaZlib = qktest::zlibref::unpackImage(image, kBookKeys);
    ASSERT_TRUE(viaZlib);
    EXPECT_TRUE(*viaZlib == src);
    std::string back;
    ASSERT_TRUE(unpackImage(image, kBookKeys, back));
    EXPECT_TRUE(back == src);
}

// The catalog packs its inner image as it is laid out, piece by piece.
TEST(ZlibCompat, StreamPackerTakesPiecesAcrossBlockBoundaries) {
    for (std::size_t size : {0u, 1000u, 2097152u, 2097153u, 2u * 2097152u, 2u * 2097152u + 7u}) {
        SCOPED_TRACE(size);
        const std::string src = noisyText(size, static_cast<unsigned>(size) + 2);
        std::string out = "prefix";
        StreamPacker packer(size, kBookKeys, kDefaultLevel, out);
        for (std::size_t pos = 0; pos < size; pos += 376)
            packer.append(std::string_view(src).substr(pos, 376));
        ASSERT_TRUE(packer.finish());
        ASSERT_EQ(out.substr(0, 6), "prefix");
        auto back = qktest::zlibref::unpackStream(std::string_view(out).substr(6), kBookKeys);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == src);
    }
    // More or fewer bytes than announced is an error.
    std::string out;
    StreamPacker over(3, kBookKeys, kDefaultLevel, out);
    over.append("abcd");
    EXPECT_FALSE(over.finish());
    StreamPacker under(3, kBookKeys, kDefaultLevel, out);
    under.append("ab");
    EXPECT_FALSE(under.finish());
}
