// Icons taken from icon files, and signatures of program files.
#include <gtest/gtest.h>

#include "bookexe/icon_file.h"
#include "bookexe/update_key_store.h"
#include "bookexe/update_signature.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::bookexe;

namespace {

// Writes the low byte first (little-endian).
void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
// Writes the low 16-bit half first, so the four bytes come out little-endian.
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// An icon file with images of these sizes; each image's bytes are its 1-based number.
std::string iconFile(const std::vector<unsigned>& sizes) {
    // Header: reserved 0, type 1 (icon), then the image count.
    std::string s;
    put16(s, 0);
    put16(s, 1);
    put16(s, static_cast<unsigned>(sizes.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so with three
    // images the data begins at 54.
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Width and height bytes are 16 × number, followed by the colour count and the reserved
        // byte; then come planes, bit count, data size and data offset.
        s += std::string{static_cast<char>(16 * (i + 1)), static_cast<char>(16 * (i + 1)), 0, 0};
        put16(s, 1);
        put16(s, 32);
        put32(s, sizes[i]);
        put32(s, offset);
        // Offsets accumulate: with sizes 40, 70 and 30 the data sits at 54, 94 and 164.
        offset += sizes[i];
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        s += std::string(sizes[i], static_cast<char>(i + 1));
    return s;
}

} // namespace

TEST(IconFile, OneImageIconIsWrittenFromAThreeImageFile) {
    const std::string three = iconFile({40, 70, 30});
    ASSERT_EQ(iconImageCount(three), 3);
    for (int n = 1; n <= 3; ++n) {
        std::string one;
        ASSERT_TRUE(oneImageIcon(three, n, one)) << n;
        const unsigned size = n == 1 ? 40 : n == 2 ? 70 : 30;
        ASSERT_EQ(one.size(), 22u + size);
        EXPECT_EQ(one.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
        // The image's own entry, its data offset set to 22.
        EXPECT_EQ(one.substr(6, 12), three.substr(6 + 16 * (n - 1), 12));
        EXPECT_EQ(one.substr(18, 4), std::string("\x16\0\0\0", 4));
        EXPECT_EQ(one.substr(22), std::string(size, static_cast<char>(n)));
        EXPECT_EQ(iconImageCount(one), 1);
    }
    std::string out;
    // Image numbers are 1-based and bounded by the count, so 4 fails on a three-image file.
    EXPECT_FALSE(oneImageIcon(three, 4, out));
    EXPECT_FALSE(oneImageIcon("not an icon", 1, out));
    std::string damaged = three;
    // Byte 15 of the second entry is the top byte of its data offset, which pushes it far past the
    // file. Extracting image 1 still fails, so every entry is checked.
    damaged[6 + 16 + 15] = '\x7f'; // the second image's offset past the file
    EXPECT_FALSE(oneImageIcon(damaged, 1, out));
}

TEST(IconFile, BitmapImageBecomesAPng) {
    // A 2x2 32-bit bitmap: header of 40 bytes, height doubled for the mask.
    std::string dib;
    // Header size 40, width 2, height 4 (twice 2 for the mask), 1 plane, 32 bits and no
    // compression, then the other 20 header bytes as zero.
    put32(dib, 40);
    put32(dib, 2);
    put32(dib, 4);
    put16(dib, 1);
    put16(dib, 32);
    put32(dib, 0);
    dib += std::string(20, '\0');
    // 2×2 pixels × 4 bytes = 16 colour bytes, then two mask rows padded to 4 bytes each = 8.
    dib += std::string(16, '\x7f') + std::string(8, '\0');
    // The 22-byte header and entry are built for one image of the bitmap's size, and the bitmap
    // follows them at offset 22.
    std::string one = iconFile({static_cast<unsigned>(dib.size())}).substr(0, 22) + dib;
    const std::string png = iconAsPng(one);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A PNG image stays as it is.
    const std::string pngIcon = one.substr(0, 22) + std::string("\x89PNG rest", 9);
    // PNG data is returned as found after the 22-byte header, without conversion.
    EXPECT_EQ(iconAsPng(pngIcon), "\x89PNG rest");
}

TEST(UpdateSignature, AcceptedOnlyForTheSameBytesAndTheAuthorsKey) {
    qktest::TempDir dir;
    const fs::path file = dir.path() / "book.exe";
    std::string bytes(100000, 'x');
    qktest::writeBytes(file, bytes);
    KeyPair author, other;
    ASSERT_TRUE(makeKeyPair(author));
    ASSERT_TRUE(makeKeyPair(other));
    std::string signature;
    ASSERT_TRUE(signFile(file, author.privateKey, signature));
    ASSERT_EQ(signature.size(), kSignatureSize);
    EXPECT_TRUE(verifyFile(file, signature, author.publicKey));
    // A key pair other than the signer's, a signature one byte short, or an empty public key each
    // fail to verify.
    EXPECT_FALSE(verifyFile(file, signature, other.publicKey));
    EXPECT_FALSE(verifyFile(file, signature.substr(1), author.publicKey));
    EXPECT_FALSE(verifyFile(file, signature, ""));

    // A single flipped bit deep in the file is enough to fail verification.
    bytes[54321] ^= 1;
    qktest::writeBytes(file, bytes);
    EXPECT_FALSE(verifyFile(file, signature, author.publicKey));
}

TEST(UpdateSignature, KeyIsMadeOnceKeptPrivateAndRefusedWhenOthersMayReadIt) {
    qktest::TempDir dir;
    const fs::path file = dir.path() / "author" / "updatekey";
    KeyPair first, again;
    bool made = false;
    ASSERT_TRUE(loadOrMakeUpdateKey(file, first, &made));
    EXPECT_TRUE(made);
    // A newly made key file is readable and writable by its owner only (0600).
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    ASSERT_TRUE(loadOrMakeUpdateKey(file, again, &made));
    EXPECT_FALSE(made);
    EXPECT_EQ(again.publicKey, first.publicKey);
    EXPECT_EQ(keyFingerprint(first.publicKey).size(), 19u);

    fs::permissions(file, fs::perms(0644), fs::perm_options::replace);
    // Once the file is also readable by group and others (0644) the key is refused.
    EXPECT_FALSE(loadOrMakeUpdateKey(file, again));
}
