/*
 * Reads and writes the block appended to a program file, and the trailer that locates that block.
 * The directory's first twelve words hold an offset and length pair for each part. appendBookBlock
 * and attachSkinPack write this layout and readProgramInfo checks it, so all three must agree on
 * the order of words and parts. copyProgramImage and findSkinPack rely on readProgramInfo to find
 * where the image ends and where the skin pack lies.
 */
#include "bookexe/program_file.h"

#include <array>
#include <fstream>
#include <random>

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "QKBKEXE1"; // 8 bytes, no terminator stored
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kLocatorSize = 16;
// A book program's marker is drawn at random from this range, which lies wholly above
// kNoBookMarker.
constexpr std::int32_t kMinMarker = 345, kMaxMarker = 682;
constexpr std::uint64_t kMaxIcon = 4u << 20;
constexpr std::uint64_t kMaxVersionText = 64u << 10;
// Every offset and length is stored in 32 bits, so the whole file must stay within this limit.
constexpr std::uint64_t kMaxWord = 0xFFFFFFFFu;
// A trailer marker at or below this says: no book, only the skin pack.
constexpr std::int32_t kNoBookMarker = 256;

// Directory words.
enum Word {
    kConnOffset = 0,
    kConnLength,
    kSettingsOffset,
    kSettingsLength,
    kIconOffset,
    kIconLength,
    kVersionOffset,
    kVersionLength,
    kKeyOffset,
    kKeyLength,
    kSkinOffset,
    kSkinLength,
    // The directory has 20 words (80 bytes); words 12 and up are written as zero and never read.
    kWords = 20
};

void putU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t getU32(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

// Clears the stream state first, so that a read after an earlier short read or end of file still
// works; a length of 0 always succeeds.
bool readAt(std::ifstream& in, std::uint64_t offset, std::uint64_t length, std::string& out) {
    out.assign(length, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out.data(), static_cast<std::streamsize>(length));
    return static_cast<std::uint64_t>(in.gcount()) == length;
}

// Copies from the streams' current positions in 64 KiB steps; a source shorter than length fails.
Status copyBytes(std::ifstream& in, std::ofstream& out, std::uint64_t length) {
    std::array<char, 64 * 1024> buffer{};
    while (length > 0) {
        const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(length, buffer.size()));
        if (!in.read(buffer.data(), n)) return Status::error("cannot read the program file");
        if (!out.write(buffer.data(), n)) return Status::error("cannot write the output file");
        length -= static_cast<std::uint64_t>(n);
    }
    return {};
}

} // namespace

std::string formatVersionStrings(const VersionStrings& strings) {
    std::string text;
    for (const auto& [k, v] : strings) {
        // Pairs that parseVersionStrings could not read back are dropped: an empty key, a key
        // holding '=', or a line break in the key or the value.
        if (k.empty() || k.find_first_of("=\r\n") != std::string::npos ||
            v.find_first_of("\r\n") != std::string::npos)
            continue;
        text += k + "=" + v + "\n";
    }
    return text;
}

VersionStrings parseVersionStrings(std::string_view text) {
    VersionStrings out;
    while (!text.empty()) {
        // Lines split at '\n' only, and each line at its first '='. So "a=b=c" gives key "a" and
        // value "b=c", while lines with no '=' or an empty key are skipped.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        out.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return out;
}

Status readProgramInfo(const fs::path& program, ProgramInfo& info) {
    info = ProgramInfo{};
    std::error_code ec;
    const std::uint64_t size = fs::file_size(program, ec);
    if (ec) return Status::error("cannot read " + program.string());
    info.fileSize = size;
    info.imageLength = size;
    // When the file is too short for a trailer, or has no magic below, the whole file is the
    // program image and no error is reported.
    if (size < kTrailerSize) return {};
    std::ifstream in(program, std::ios::binary);
    std::string trailer;
    if (!in || !readAt(in, size - kTrailerSize, kTrailerSize, trailer))
        return Status::error("cannot read " + program.string());
    if (trailer.compare(kLocatorSize, kMagicSize, kMagic, kMagicSize) != 0) return {};

    // Trailer bytes: 0 the marker, 4 the directory offset, 8 the pack key, 12 the directory size,
    // then the magic at 16.
    const auto marker = static_cast<std::int32_t>(getU32(trailer, 0));
    const std::uint64_t dirOffset = getU32(trailer, 4);
    const std::uint64_t blockEnd = size - kTrailerSize;
    auto bad = [&] {
        return Status::error("the book block of " + program.string() + " is damaged");
    };
    // A directory size other than 80, or a directory reaching into the trailer, counts as damage.
    if (getU32(trailer, 12) != kDirectorySize || dirOffset + kDirectorySize > blockEnd)
        return bad();
    std::string dir;
    if (!readAt(in, dirOffset, kDirectorySize, dir)) return bad();
    const std::uint64_t dataStart = dirOffset + kDirectorySize;
    // Every part lies between the directory and the trailer.
    auto part = [&](int offsetWord, std::uint64_t maxLength, std::uint64_t& off,
                    std::uint64_t& len) {
        off = getU32(dir, offsetWord * 4);
        len = getU32(dir, (offsetWord + 1) * 4);
        // An empty part is valid at any offset. Otherwise it must start after the directory and
        // end before the trailer; the length is compared with blockEnd - off so that the sum
        // cannot overflow.
        if (len == 0) return true;
        return off >= dataStart && len <= maxLength && off <= blockEnd && len <= blockEnd - off;
    };
    // The skin pack is checked before the marker because plain programs and book programs both
    // carry it.
    if (!part(kSkinOffset, blockEnd, info.skinOffset, info.skinLength)) return bad();
    if (marker <= kNoBookMarker) {
        // The plain program: only its skin pack lies behind the image.
        info.imageLength = dirOffset;
        return {};
    }
    std::uint64_t off = 0, len = 0;
    std::string bytes;
    // The connection block, unlike the other parts, may not be empty.
    if (!part(kConnOffset, kConnectionBlockSize, off, len) || len != kConnectionBlockSize ||
        !readAt(in, off, len, bytes))
        return bad();
    if (Status s = readConnectionBlock(bytes, info.fields); !s) return bad();
    // The settings package is located here but not read.
    if (!part(kSettingsOffset, blockEnd, info.settingsOffset, info.settingsLength)) return bad();
    if (!part(kIconOffset, kMaxIcon, off, len) || !readAt(in, off, len, info.icon)) return bad();
    if (!part(kVersionOffset, kMaxVersionText, off, len) || !readAt(in, off, len, bytes))
        return bad();
    info.versionStrings = parseVersionStrings(bytes);
    // part already limits the key to 32 bytes; the last check refuses lengths of 1 to 31.
    if (!part(kKeyOffset, kPublicKeySize, off, len) || !readAt(in, off, len, info.publicKey) ||
        (len != 0 && len != kPublicKeySize))
        return bad();
    info.hasBook = true;
    info.marker = marker;
    info.packKey = static_cast<std::int32_t>(getU32(trailer, 8));
    // The image ends where the directory begins.
    info.imageLength = dirOffset;
    return {};
}

Status copyProgramImage(const fs::path& program, const fs::path& out) {
    ProgramInfo info;
    if (Status s = readProgramInfo(program, info); !s) return s;
    std::ifstream in(program, std::ios::binary);
    // Opening the output truncates it even when the program then cannot be read.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    if (!in) return Status::error("cannot read " + program.string());
    if (!o) return Status::error("cannot write " + out.string());
    // Only the image is copied, so any block and trailer are left behind.
    if (Status s = copyBytes(in, o, info.imageLength); !s) return s;
    o.close();
    if (!o) return Status::error("cannot write " + out.string());
    std::error_code ec;
    // Sets mode 0755; a failure here is ignored.
    fs::permissions(out,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    return {};
}

Status appendBookBlock(const fs::path& out, const BookBlock& block) {
    std::string conn;
    if (Status s = writeConnectionBlock(block.fields, conn); !s) return s;
    if (!block.publicKey.empty() && block.publicKey.size() != kPublicKeySize)
        return Status::error("bad public key size");
    if (block.icon.size() > kMaxIcon) return Status::error("the icon is too large");
    const std::string version = formatVersionStrings(block.versionStrings);
    if (version.size() > kMaxVersionText) return Status::error("the version strings are too long");

    std::error_code ec;
    const std::uint64_t image = fs::file_size(out, ec);
    if (ec) return Status::error("cannot read " + out.string());
    std::uint64_t settingsLength = 0;
    if (!block.settingsPackage.empty()) {
        settingsLength = fs::file_size(block.settingsPackage, ec);
        if (ec) return Status::error("cannot read " + block.settingsPackage.string());
    }
    std::string dir(kDirectorySize, '\0');
    // Parts are placed in write order right after the directory. For example, image 1000 and a
    // 50-byte connection block give the connection offset 1080 and the settings offset 1130. An
    // empty part gets offset 0.
    std::uint64_t at = image + kDirectorySize;
    auto place = [&](int word, std::uint64_t length) {
        putU32(dir, word * 4, static_cast<std::uint32_t>(length ? at : 0));
        putU32(dir, (word + 1) * 4, static_cast<std::uint32_t>(length));
        at += length;
    };
    // This order must match the writes below and the part reads in readProgramInfo.
    place(kConnOffset, conn.size());
    place(kSettingsOffset, settingsLength);
    place(kIconOffset, block.icon.size());
    place(kVersionOffset, version.size());
    place(kKeyOffset, block.publicKey.size());
    place(kSkinOffset, block.skins.length);
    // at now marks the end of the skin pack, so this check bounds the whole finished file.
    if (at + kTrailerSize > kMaxWord) return Status::error("the book program would be too large");

    // Appending leaves the image in front unchanged. Write failures stick in the stream state and
    // show up at the close check.
    std::ofstream o(out, std::ios::binary | std::ios::app);
    if (!o) return Status::error("cannot write " + out.string());
    o.write(dir.data(), static_cast<std::streamsize>(dir.size()));
    o.write(conn.data(), static_cast<std::streamsize>(conn.size()));
    if (settingsLength) {
        // copyBytes fails if the settings package is now shorter than the size read above.
        std::ifstream in(block.settingsPackage, std::ios::binary);
        if (Status s = copyBytes(in, o, settingsLength); !s) return s;
    }
    o.write(block.icon.data(), static_cast<std::streamsize>(block.icon.size()));
    o.write(version.data(), static_cast<std::streamsize>(version.size()));
    o.write(block.publicKey.data(), static_cast<std::streamsize>(block.publicKey.size()));
    if (block.skins.length) {
        // The skins can come from any file at an offset, such as the span findSkinPack returns for
        // a plain program.
        std::ifstream in(block.skins.file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(block.skins.offset));
        if (Status s = copyBytes(in, o, block.skins.length); !s) return s;
    }

    // One generator per thread, seeded once.
    static thread_local std::mt19937 gen{std::random_device{}()};
    std::string trailer(kTrailerSize, '\0');
    // A random marker above kNoBookMarker makes readProgramInfo treat this block as a book.
    putU32(trailer, 0,
           static_cast<std::uint32_t>(
               std::uniform_int_distribution<int>(kMinMarker, kMaxMarker)(gen)));
    putU32(trailer, 4, static_cast<std::uint32_t>(image));
    putU32(trailer, 8, static_cast<std::uint32_t>(block.packKey));
    putU32(trailer, 12, kDirectorySize);
    trailer.replace(kLocatorSize, kMagicSize, kMagic, kMagicSize);
    o.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
    o.close();
    if (!o) return Status::error("cannot write " + out.string());
    return {};
}

Status attachSkinPack(const fs::path& program, const fs::path& pack) {
    ProgramInfo info;
    if (Status s = readProgramInfo(program, info); !s) return s;
    if (info.hasBook)
        return Status::error(program.string() + " carries a book: attach the skins to the program "
                                                "it was made from");
    std::error_code ec;
    const std::uint64_t packLength = fs::file_size(pack, ec);
    if (ec || packLength == 0) return Status::error("cannot read " + pack.string());
    // The scratch name sits beside the program, so the final rename stays in one folder. Remove
    // deletes the scratch file on every return; after a successful rename, the failed removal is
    // ignored.
    const fs::path scratch = program.string() + ".skins-part";
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove(p, ec); }
        std::error_code ec;
    } remove{scratch, {}};
    // Copying only the image drops any pack the program carried before.
    if (Status s = copyProgramImage(program, scratch); !s) return s;
    const std::uint64_t image = info.imageLength;
    if (image + kDirectorySize + packLength + kTrailerSize > kMaxWord)
        return Status::error("the program would be too large");
    std::string dir(kDirectorySize, '\0');
    putU32(dir, kSkinOffset * 4, static_cast<std::uint32_t>(image + kDirectorySize));
    putU32(dir, kSkinLength * 4, static_cast<std::uint32_t>(packLength));
    // Marker and pack key stay 0, at or below kNoBookMarker, so the result reads as a program with
    // no book.
    std::string trailer(kTrailerSize, '\0');
    putU32(trailer, 4, static_cast<std::uint32_t>(image));
    putU32(trailer, 12, kDirectorySize);
    trailer.replace(kLocatorSize, kMagicSize, kMagic, kMagicSize);
    {
        std::ofstream o(scratch, std::ios::binary | std::ios::app);
        std::ifstream in(pack, std::ios::binary);
        if (!o) return Status::error("cannot write " + scratch.string());
        o.write(dir.data(), static_cast<std::streamsize>(dir.size()));
        if (Status s = copyBytes(in, o, packLength); !s) return s;
        o.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
        // Closing inside the scope flushes the scratch file before it is renamed.
        o.close();
        if (!o) return Status::error("cannot write " + scratch.string());
    }
    fs::rename(scratch, program, ec);
    if (ec) return Status::error("cannot replace " + program.string() + ": " + ec.message());
    return {};
}

Status findSkinPack(const fs::path& program, FileSpan& pack) {
    ProgramInfo info;
    if (Status s = readProgramInfo(program, info); !s) return s;
    if (info.skinLength == 0) return Status::error(program.string() + " carries no skin pack");
    // The span points into the program file itself, in the form that BookBlock.skins takes.
    pack = FileSpan{program, info.skinOffset, info.skinLength};
    return {};
}

} // namespace qk::bookexe
