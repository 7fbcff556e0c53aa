/*
 * Tests the packing engine end to end. packImage writes a 4-byte length, a zlib stream and a
 * 10-byte trailer, and scrambles a salt-dependent number of leading bytes. unpackImage reverses
 * this and rejects wrong keys or variants, tampered trailers, truncations and impossible lengths.
 * File packers choose stored or deflated output by extension and append either one image or, above
 * 2 MiB, blocks made of an 8-byte marker, a 4-byte length and an image. The DeCompression
 * functions unpack a region at an offset into a file or memory and return the byte count for a
 * single image, 0 for blocks and -1 on error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "packing/pack.h"
#include "packing/scramble.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::pack;

namespace {

// Text-like bytes with some noise, so deflate has real work and level 0 differs visibly.
std::string mixedBytes(std::size_t n, unsigned seed = 1) {
    // Seeding with a fixed value makes every size reproducible, so a failure can be replayed with
    // the same bytes.
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(n);
    static const char* words[] = {"catalog ", "entry ", "页面 ", "book ", "\r\n", "picture "};
    while (s.size() < n) {
        if (gen() % 8 == 0)
            s.push_back(static_cast<char>(gen()));
        else
            s += words[gen() % 6];
    }
    // The last word can overshoot n, so the string is trimmed to exactly n; n=5 starting with
    // "catalog " yields "catal".
    s.resize(n);
    return s;
}

std::int32_t le32(const std::string& s, std::size_t off) {
    std::int32_t v;
    // memcpy reads the field in host byte order and avoids an unaligned int32 load from the string
    // buffer.
    std::memcpy(&v, s.data() + off, 4);
    return v;
}

bool hasMarkerAt(const std::string& s, std::size_t off) {
    // The size check comes first so memcmp never reads past the end; anything shorter than 8 bytes
    // has no marker.
    return s.size() >= off + 8 && std::memcmp(s.data() + off, kBlockMarker.data(), 8) == 0;
}

// One fixed pair is used for both packing and unpacking; other tests change one value to show a
// mismatch.
const Keys kBookKeys{17, 201};

} // namespace

TEST(PackImage, RoundTripsInBothVariants) {
    for (const Scheme& scheme : {Scheme::keyed(kBookKeys), Scheme::local()}) {
        // The sizes straddle 255/256 because the scrambled head length cycles every 255 bytes, and
        // 0 checks that an empty source still yields a non-empty image.
        for (std::size_t n : {0u, 1u, 250u, 251u, 255u, 256u, 5000u, 100000u}) {
            std::string src = mixedBytes(n, static_cast<unsigned>(n));
            std::string image = packImage(src, scheme);
            ASSERT_FALSE(image.empty());
            std::string back;
            ASSERT_TRUE(unpackImage(image, scheme, back)) << n;
            EXPECT_TRUE(back == src) << n;
        }
    }
}

TEST(PackImage, LayoutIsLengthStreamTrailerWithScrambledHead) {
    std::string src = mixedBytes(3000);
    const Scheme scheme = Scheme::keyed(kBookKeys);
    // Fixing the salt at 77 lets the test rebuild the exact trailer and undo the scramble itself.
    forceNextSalt(77);
    std::string image = packImage(src, scheme);
    ASSERT_GT(image.size(), 14u);
    Trailer expected = makeTrailer(77, scheme);
    EXPECT_EQ(0, std::memcmp(image.data() + image.size() - 10, expected.data(), 10));

    std::string body = image.substr(0, image.size() - 10);
    std::size_t count = scrambledCount(body.size());
    // Worked numbers: a 300-byte body scrambles (299 % 255) + 1 = 45 bytes, a 255-byte body all
    // 255, and a 256-byte body just 1.
    EXPECT_EQ(count, (body.size() - 1) % 255 + 1);
    unscrambleHead(reinterpret_cast<std::uint8_t*>(body.data()), count, 77, scheme);
    EXPECT_EQ(le32(body, 0), 3000);
    // After unscrambling, byte 4 follows the 4-byte length and must be the first zlib header byte.
    EXPECT_EQ(static_cast<unsigned char>(body[4]), 0x78); // zlib header
    // Only the head is scrambled: the rest of the stream is plain deflate output.
    std::string plain;
    // The head was just unscrambled here, so reading the body as unscrambled inflates it
    // correctly.
    ASSERT_TRUE(unpackImage(body, scheme, plain)); // no trailer: taken as unscrambled
    EXPECT_TRUE(plain == src);
}

TEST(PackImage, WrongKeysOrVariantDoNotRead) {
    std::string src = mixedBytes(4000);
    std::string image = packImage(src, Scheme::keyed(kBookKeys));
    std::string back;
    // Changing only the first key from 17 to 18 is enough to refuse the image.
    EXPECT_FALSE(unpackImage(image, Scheme::keyed({18, 201}), back));
    EXPECT_FALSE(unpackImage(image, Scheme::local(), back));
    std::string localImage = packImage(src, Scheme::local());
    EXPECT_FALSE(unpackImage(localImage, Scheme::keyed(kBookKeys), back));
}

TEST(PackImage, ImageWithoutTrailerIsUnpackedUnchanged) {
    // Older data: length + zlib stream, no trailer, no scramble.
    std::string src = mixedBytes(1000);
    std::string image = packImage(src, Scheme::local());
    std::string body = image.substr(0, image.size() - 10);
    // Strips the trailer and unscrambles the head, using a salt taken from the trailer's first
    // byte minus 0x3D, to rebuild the trailerless form that both schemes must accept.
    unscrambleHead(reinterpret_cast<std::uint8_t*>(body.data()), scrambledCount(body.size()),
                   static_cast<std::uint8_t>(image[image.size() - 10] - 0x3D), Scheme::local());
    for (const Scheme& scheme : {Scheme::keyed(kBookKeys), Scheme::local()}) {
        std::string back;
        ASSERT_TRUE(unpackImage(body, scheme, back));
        EXPECT_TRUE(back == src);
    }
}

// Changing a checked trailer byte makes the reader take the image as unscrambled, and inflating
// the still-scrambled head then fails.
TEST(PackImage, TamperedTrailerFailsToUnpack) {
    struct Case {
        Scheme scheme;
        std::size_t byte;
    };
    const Case cases[] = {{Scheme::keyed(kBookKeys), 1},
                          {Scheme::keyed(kBookKeys), 6},
                          {Scheme::local(), 1},
                          {Scheme::local(), 5}};
    std::string src = mixedBytes(2000);
    for (const auto& c : cases) {
        std::string image = packImage(src, c.scheme);
        // Flipping one low bit in a checked trailer byte makes the trailer unrecognised.
        image[image.size() - 10 + c.byte] ^= 0x01;
        std::string back;
        qk::Status st = unpackImage(image, c.scheme, back);
        EXPECT_FALSE(st) << "byte " << c.byte;
        // A failed unpack leaves the output string empty rather than partly filled.
        EXPECT_TRUE(back.empty());
    }
}

TEST(PackImage, CorruptInputGivesErrorsNotCrashes) {
    std::string src = mixedBytes(50000);
    std::string image = packImage(src, Scheme::keyed(kBookKeys));
    std::string back;
    // Every truncation of the image fails cleanly.
    for (std::size_t cut : {0u, 1u, 3u, 4u, 10u, 11u, 14u, 100u}) {
        // The cuts cover empty input, a partial length, a bare length and short heads of the
        // stream.
        EXPECT_FALSE(unpackImage(image.substr(0, cut), Scheme::keyed(kBookKeys), back)) << cut;
    }
    // Dropping 11 bytes removes the trailer and one stream byte, so the trailer check and the
    // inflate both fail.
    EXPECT_FALSE(unpackImage(image.substr(0, image.size() - 11), Scheme::keyed(kBookKeys), back));
    // A garbage length far above what the stream can hold is refused before inflating.
    std::string fake(4, '\0');
    std::int32_t huge = 0x7FFFFFF0;
    std::memcpy(fake.data(), &huge, 4);
    // These 8 bytes are a tiny zlib stream with no trailer, so the only reason to refuse it is the
    // declared length.
    fake += std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    EXPECT_FALSE(unpackImage(fake, Scheme::local(), back));
    // A negative length.
    std::int32_t neg = -5;
    std::memcpy(fake.data(), &neg, 4);
    // The same stream with a length of -5 must also fail instead of being read as a huge unsigned
    // size.
    EXPECT_FALSE(unpackImage(fake, Scheme::local(), back));
}

TEST(PackLevel, MediaExtensionsAreStoredCaseInsensitively) {
    struct Case {
        const char* name;
        int level;
    };
    // Only the final extension counts, without regard to case: a folder named "dir.jpg" does not,
    // a backslash separator is honoured, and "jpeg", "png" and a bare "jpg" are deflated.
    const Case cases[] = {{"a.jpg", 0},
                          {"A.JPG", 0},
                          {"b.gif", 0},
                          {"c.mpg", 0},
                          {"d.mpeg", 0},
                          {"e.mp3", 0},
                          {"f.rmvb", 0},
                          {"g.rm", 0},
                          {"dir.jpg/x.htm", kDefaultLevel},
                          {"h.png", kDefaultLevel},
                          {"i.rtf", kDefaultLevel},
                          {"jpg", kDefaultLevel},
                          {"k.jpeg", kDefaultLevel},
                          {"sub\\l.Gif", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(levelForName(c.name), c.level) << c.name;
}

TEST(PackLevel, StoredImageIsLargerThanDeflatedOne) {
    qktest::TempDir dir;
    std::string src = mixedBytes(200000);
    qktest::writeBytes(dir.path() / "p.JPG", src);
    qktest::writeBytes(dir.path() / "p.txt", src);
    std::string jpg, txt;
    ASSERT_GT(Compressionfileweb(dir.path() / "p.JPG", 0, 0, jpg, kBookKeys), 0);
    ASSERT_GT(Compressionfileweb(dir.path() / "p.txt", 0, 0, txt, kBookKeys), 0);
    // Stored blocks add framing, so the .JPG image grows past the source, while the text shrinks
    // below half.
    EXPECT_GT(jpg.size(), src.size()); // stored blocks
    EXPECT_LT(txt.size(), src.size() / 2);
    std::string back;
    ASSERT_TRUE(unpackImage(jpg, kBookKeys, back));
    EXPECT_TRUE(back == src);
}

TEST(PackFile, CompressionfilewebPacksARangeAndReportsMissingFiles) {
    qktest::TempDir dir;
    std::string src = mixedBytes(10000);
    qktest::writeBytes(dir.path() / "a.bin", src);
    std::string image;
    // The range is start 100 and length 500, and the return value is the image size in bytes.
    std::int64_t n = Compressionfileweb(dir.path() / "a.bin", 100, 500, image, kBookKeys);
    EXPECT_EQ(n, static_cast<std::int64_t>(image.size()));
    std::string back;
    ASSERT_TRUE(unpackImage(image, kBookKeys, back));
    EXPECT_EQ(back, src.substr(100, 500));
    // A start and length of 0, 0 pack the whole file, shown by the round trip to the full source.
    EXPECT_GT(Compressionfile(dir.path() / "a.bin", 0, 0, image), 0);
    ASSERT_TRUE(unpackImage(image, Scheme::local(), back));
    EXPECT_TRUE(back == src);
    std::string err;
    // A missing file returns 0 and sets err, instead of throwing.
    EXPECT_EQ(Compressionfileweb(dir.path() / "missing", 0, 0, image, kBookKeys, &err), 0);
    EXPECT_FALSE(err.empty());
}

// Sources up to 2 MiB are one image; above, every 2 MiB is a marked block.
TEST(PackStream, BlockBoundary) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> blocks; // empty: single image
    };
    // Exactly 2097152 bytes is still one image, and one extra byte adds a second block holding 1
    // byte.
    const Case cases[] = {
        {1, {}},
        {2097152, {}},
        {2097153, {2097152, 1}},
        {2 * 2097152, {2097152, 2097152}},
        {2 * 2097152 + 5, {2097152, 2097152, 5}},
    };
    qktest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string src = mixedBytes(c.size, 7);
        fs::path in = dir.path() / "src.dat";
        fs::path out = dir.path() / "out.pk";
        fs::remove(out);
        qktest::writeBytes(in, src);
        std::int64_t n = Compressionfile1web(in, out, kBookKeys);
        std::string packed = qktest::readBytes(out);
        ASSERT_EQ(n, static_cast<std::int64_t>(packed.size()));
        if (c.blocks.empty()) {
            EXPECT_FALSE(hasMarkerAt(packed, 0));
            std::string back;
            ASSERT_TRUE(unpackImage(packed, kBookKeys, back));
            EXPECT_TRUE(back == src);
        } else {
            std::size_t pos = 0;
            for (std::size_t want : c.blocks) {
                ASSERT_TRUE(hasMarkerAt(packed, pos));
                // The block's length field follows its 8-byte marker, and its image starts at pos
                // + 12.
                std::int32_t len = le32(packed, pos + 8);
                std::string back;
                ASSERT_TRUE(unpackImage(packed.substr(pos + 12, len), kBookKeys, back));
                EXPECT_EQ(back.size(), want);
                pos += 12 + static_cast<std::size_t>(len);
            }
            // The blocks must tile the output exactly, with no gap or trailing bytes.
            EXPECT_EQ(pos, packed.size());
        }
        // The whole stream unpacks in one call, with the documented return value.
        fs::path res = dir.path() / "res.dat";
        // The whole packed size is passed at offset 0, so the result is the source size for one
        // image and 0 for blocks.
        std::int64_t r = DeCompressionfileweb(out, res, kModeReplace, packed.size(), 0, kBookKeys);
        EXPECT_EQ(r, c.blocks.empty() ? static_cast<std::int64_t>(c.size) : 0);
        EXPECT_TRUE(qktest::readBytes(res) == src);
        // In-memory forms agree.
        std::string mem;
        ASSERT_TRUE(unpackStream(packStream(src, kBookKeys), kBookKeys, mem));
        EXPECT_TRUE(mem == src);
    }
}

TEST(PackStream, EmptySourceAppendsNothing) {
    qktest::TempDir dir;
    qktest::writeBytes(dir.path() / "empty", "");
    qktest::writeBytes(dir.path() / "dst", "abc");
    // An empty source returns 0 and leaves the existing destination bytes untouched.
    EXPECT_EQ(Compressionfile1web(dir.path() / "empty", dir.path() / "dst", kBookKeys), 0);
    EXPECT_EQ(qktest::readBytes(dir.path() / "dst"), "abc");
    std::string err;
    EXPECT_EQ(Compressionfile1(dir.path() / "missing", dir.path() / "dst", &err), 0);
    EXPECT_FALSE(err.empty());
}

TEST(PackStream, DestinationThatCannotBeOpenedReturnsZero) {
    qktest::TempDir dir;
    qktest::writeBytes(dir.path() / "src", "data");
    fs::create_directories(dir.path() / "folder");
    std::string err;
    // A directory as destination cannot be opened, so the call returns 0 and sets err.
    EXPECT_EQ(Compressionfile1(dir.path() / "src", dir.path() / "folder", &err), 0);
    EXPECT_FALSE(err.empty());
    err.clear();
    // Using the source as its own destination fails and leaves the source bytes intact.
    EXPECT_EQ(Compressionfile1web(dir.path() / "src", dir.path() / "src", kBookKeys, &err), 0);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(qktest::readBytes(dir.path() / "src"), "data");
}

TEST(PackStream, AppendsAfterExistingBytesAndUnpacksAtOffset) {
    qktest::TempDir dir;
    std::string a = mixedBytes(3000, 1), b = mixedBytes(2097152 + 100, 2);
    qktest::writeBytes(dir.path() / "a", a);
    qktest::writeBytes(dir.path() / "b.gif", b);
    fs::path dst = dir.path() / "dst";
    qktest::writeBytes(dst, "HEAD");
    std::int64_t na = Compressionfile1(dir.path() / "a", dst);
    std::int64_t nb = Compressionfile1(dir.path() / "b.gif", dst);
    ASSERT_GT(na, 0);
    ASSERT_GT(nb, 0);
    // Both images are appended after the existing 4 "HEAD" bytes, so b begins at offset 4 + na.
    EXPECT_EQ(fs::file_size(dst), 4u + na + nb);
    std::string mem;
    // An empty path with a MemoryTarget sends a single image into mem and returns its size of
    // 3000.
    EXPECT_EQ(DeCompressionfile(dst, "", kModeReplace, na, 4, MemoryTarget{&mem, {}}), 3000);
    EXPECT_EQ(mem, a);
    fs::path res = dir.path() / "sub" / "dir" / "b.out";
    // b is 2 MiB + 100 bytes, so it is multi-block and returns 0, and the missing sub/dir folders
    // are created for the output.
    EXPECT_EQ(DeCompressionfile(dst, res, kModeReplace, nb, 4 + na), 0);
    EXPECT_TRUE(qktest::readBytes(res) == b);
}

// Mode 0 appends to an existing destination, mode 1 replaces it.
TEST(Unpack, ModesAppendOrReplace) {
    struct Case {
        int mode;
        bool exists;
        const char* expected;
    };
    const Case cases[] = {{kModeAppend, true, "oldNEW"},
                          {kModeAppend, false, "NEW"},
                          {kModeReplace, true, "NEW"},
                          {kModeReplace, false, "NEW"}};
    qktest::TempDir dir;
    qktest::writeBytes(dir.path() / "src", "NEW");
    fs::path packed = dir.path() / "src.pk";
    std::int64_t n = Compressionfile1web(dir.path() / "src", packed, kBookKeys);
    for (const auto& c : cases) {
        fs::path dst = dir.path() / "dst";
        fs::remove(dst);
        if (c.exists) qktest::writeBytes(dst, "old");
        // Both return the 3 unpacked bytes; in append mode they follow the existing "old".
        EXPECT_EQ(DeCompressionfileweb(packed, dst, c.mode, n, 0, kBookKeys), 3);
        EXPECT_EQ(qktest::readBytes(dst), c.expected);
        fs::remove(dst);
        if (c.exists) qktest::writeBytes(dst, "old");
        EXPECT_EQ(DeCompressionfile1web(packed, dst, c.mode, n, 0, kBookKeys), 3);
        EXPECT_EQ(qktest::readBytes(dst), c.expected);
    }
}

TEST(Unpack, SingleImageToMemory) {
    qktest::TempDir dir;
    qktest::writeBytes(dir.path() / "src", "memory bytes");
    fs::path packed = dir.path() / "src.pk";
    std::int64_t n = Compressionfile1web(dir.path() / "src", packed, kBookKeys);
    std::string mem;
    // kModeMemory ignores the "x" path, and the check below confirms no such file appears.
    EXPECT_EQ(DeCompressionfile1web(packed, "x", kModeMemory, n, 0, kBookKeys, &mem), 12);
    EXPECT_EQ(mem, "memory bytes");
    mem.clear();
    // Passing kNoFile with a memory pointer also yields memory output in replace mode.
    EXPECT_EQ(DeCompressionfile1web(packed, kNoFile, kModeReplace, n, 0, kBookKeys, &mem), 12);
    EXPECT_EQ(mem, "memory bytes");
    EXPECT_FALSE(fs::exists("x"));
}

TEST(Unpack, MultiBlockWithoutDestinationGoesToItsFile) {
    qktest::TempDir dir;
    std::string src = mixedBytes(2097152 * 2 + 3);
    qktest::writeBytes(dir.path() / "src", src);
    fs::path packed = dir.path() / "src.pk";
    std::int64_t n = Compressionfile1web(dir.path() / "src", packed, kBookKeys);
    fs::path rtf = dir.path() / "tmp" / "rtf.tmp";
    std::string mem;
    EXPECT_EQ(
        DeCompressionfileweb(packed, "", kModeReplace, n, 0, kBookKeys, MemoryTarget{&mem, rtf}),
        0);
    EXPECT_TRUE(mem.empty());
    EXPECT_TRUE(qktest::readBytes(rtf) == src);
}

// An unpacking error returns -1, keeps the source, and leaves the destination as it was.
TEST(Unpack, ErrorsKeepSourceAndDestination) {
    struct Case {
        int mode;
        bool exists;
        bool multiBlock;
    };
    const Case cases[] = {{kModeAppend, true, false},  {kModeReplace, true, false},
                          {kModeAppend, false, false}, {kModeAppend, true, true},
                          {kModeReplace, true, true},  {kModeReplace, false, true}};
    qktest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << c.exists << c.multiBlock);
        std::string src = mixedBytes(c.multiBlock ? 2097152 * 2 + 60000 : 60000, 3);
        qktest::writeBytes(dir.path() / "src", src);
        fs::path packed = dir.path() / "src.pk";
        fs::remove(packed);
        std::int64_t n = Compressionfile1web(dir.path() / "src", packed, kBookKeys);
        // Damage the last block's deflate data so the error comes after output was written.
        std::string bytes = qktest::readBytes(packed);
        // Two flips near the end hit the last image's deflate data, so output has already been
        // written before the error.
        bytes[bytes.size() - 3000] ^= 0x55;
        bytes[bytes.size() - 4000] ^= 0x55;
        qktest::writeBytes(packed, bytes);
        fs::path dst = dir.path() / "dst";
        fs::remove(dst);
        if (c.exists) qktest::writeBytes(dst, "keep me");
        std::string err;
        EXPECT_EQ(DeCompressionfileweb(packed, dst, c.mode, n, 0, kBookKeys, {}, &err), -1);
        EXPECT_FALSE(err.empty());
        EXPECT_TRUE(fs::exists(packed));
        if (c.exists)
            EXPECT_TRUE(qktest::readBytes(dst) == "keep me");
        else
            EXPECT_FALSE(fs::exists(dst));
        // No side file such as "dst~1" may be left behind after the failure.
        EXPECT_FALSE(fs::exists(dir.path() / "dst~1"));
    }
}

TEST(Unpack, LengthsPastTheFileAreRefused) {
    qktest::TempDir dir;
    qktest::writeBytes(dir.path() / "src", mixedBytes(100));
    fs::path packed = dir.path() / "src.pk";
    std::int64_t n = Compressionfile1web(dir.path() / "src", packed, kBookKeys);
    std::string err;
    // A length one past the file, or an offset of 1 with the full length, exceeds the file and
    // returns -1.
    EXPECT_EQ(DeCompressionfileweb(packed, dir.path() / "o", 1, n + 1, 0, kBookKeys, {}, &err), -1);
    EXPECT_EQ(DeCompressionfileweb(packed, dir.path() / "o", 1, n, 1, kBookKeys, {}, &err), -1);
    EXPECT_EQ(
        DeCompressionfileweb(dir.path() / "nope", dir.path() / "o", 1, 1, 0, kBookKeys, {}, &err),
        -1);
    // None of the refused calls created the output file.
    EXPECT_FALSE(fs::exists(dir.path() / "o"));
}

TEST(Unpack, TruncatedMultiBlockStreamsFail) {
    std::string src = mixedBytes(2097152 + 5000, 9);
    std::string packed = packStream(src, kBookKeys);
    ASSERT_TRUE(hasMarkerAt(packed, 0));
    std::string out;
    // Cut 8 keeps only the marker, 12 adds the length and 13 one image byte, so every cut lacks
    // declared data.
    for (std::size_t cut : {8u, 12u, 13u, 1000u}) {
        EXPECT_FALSE(unpackStream(packed.substr(0, cut), kBookKeys, out)) << cut;
    }
    // A block length beyond the data.
    std::string bad = packed;
    std::int32_t huge = 0x7FFFFFFF;
    // The block length field sits right after the 8-byte marker.
    std::memcpy(bad.data() + 8, &huge, 4);
    EXPECT_FALSE(unpackStream(bad, kBookKeys, out));
    // Bytes after the last block that are not a block.
    EXPECT_FALSE(unpackStream(packed + "junk", kBookKeys, out));
    // A cut inside the second block.
    EXPECT_FALSE(unpackStream(packed.substr(0, packed.size() - 5), kBookKeys, out));
}

TEST(PackKeys, ParsesPairs) {
    // Negative and zero values parse, while a single value, non-digits, three values and empty
    // fields are refused.
    EXPECT_EQ(parseKeys("12,34"), (Keys{12, 34}));
    EXPECT_EQ(parseKeys("-1,0"), (Keys{-1, 0}));
    EXPECT_FALSE(parseKeys("12"));
    EXPECT_FALSE(parseKeys("a,1"));
    EXPECT_FALSE(parseKeys("1,2,3"));
    EXPECT_FALSE(parseKeys(","));
}

TEST(PackKeys, ProgramPackagePairIsASettingWithTheBuiltInDefault) {
    qktest::TempDir dir;
    fs::path ini = dir.path() / "inifile.ini";
    // Without the ini file, and below with a junk value, the built-in pair is returned.
    EXPECT_EQ(programPackageKeys(ini), kProgramPackageKeys);
    qktest::writeBytes(ini, "[pack]\r\npackagekeys=5,6\r\n");
    EXPECT_EQ(programPackageKeys(ini), (Keys{5, 6}));
    qktest::writeBytes(ini, "[pack]\r\npackagekeys=junk\r\n");
    EXPECT_EQ(programPackageKeys(ini), kProgramPackageKeys);
    EXPECT_EQ(formatKeys({12, 34}), "12,34");
}
