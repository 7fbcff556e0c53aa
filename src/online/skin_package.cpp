/*
 * Builds and reads skin packs, and loads a skin's pictures either from one pack entry or from a
 * custom skin file. writeSkinPack packs each numbered folder with writeFolderPackage and puts the
 * packages behind a directory of their lengths. readSkinPack reads that directory back,
 * getpfpicture unpacks one entry through getallfile, and readPackSkin unpacks, reads and then
 * deletes the pictures. The folder number links every step: folder "3" is packed under the name
 * "3", takes directory slot 2 and unpacks again as bookTemp/3.
 */
#include "online/skin_package.h"

#include <charconv>
#include <fstream>
#include <map>
#include <unistd.h>

#include "online/upload/folder_package.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"

namespace fs = std::filesystem;

namespace qk::online {
namespace {

// The number comes from the last path component, or the one before it when the path ends in a
// separator ("skins/7/" gives "7"). The whole name must be a decimal number in 1..kMaxSkins; "7a",
// "0" or "-3" give 0, which callers treat as not a skin folder.
int skinNumber(const fs::path& folder) {
    const std::string name =
        fs::path(folder).lexically_normal().filename().string().empty()
            ? fs::path(folder).lexically_normal().parent_path().filename().string()
            : fs::path(folder).lexically_normal().filename().string();
    int n = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || p != name.data() + name.size() || n < 1 ||
        n > static_cast<int>(appearance::kMaxSkins))
        return 0;
    return n;
}

// Picture names in a skin's folder: the prefix and "1".."9", "a", "b".
std::string pictureName(const std::string& prefix, std::size_t index) {
    // The index must be below 11: 0..8 give "1".."9" and 9, 10 give "a", "b", so pictureName("3",
    // 9) is "3a.bmp".
    static const char kNames[] = "123456789ab";
    return prefix + kNames[index] + ".bmp";
}

} // namespace

Status writeSkinPack(const fs::path& out, const std::vector<fs::path>& skinFolders,
                     const pack::Keys& keys) {
    // The map keeps the packages in ascending number order whatever order the folders come in; a
    // number given twice keeps the last folder.
    std::map<int, fs::path> byNumber;
    for (const fs::path& f : skinFolders) {
        const int n = skinNumber(f);
        if (n == 0)
            return Status::error(f.string() + ": a skin folder is named by its number 1-40");
        if (!fs::is_directory(f)) return Status::error(f.string() + ": not a folder");
        byNumber[n] = f;
    }
    if (byNumber.empty()) return Status::error("no skin folders");
    // The scratch folder sits beside the output and carries the process id, so two processes
    // building the same pack do not share it. Cleanup removes it on every return, error or not.
    const fs::path work =
        out.parent_path() / (out.filename().string() + ".parts" + std::to_string(::getpid()));
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(p, ignored);
        }
    } cleanup{work};
    std::error_code ec;
    fs::remove_all(work, ec);
    // One length slot per number up to the highest; numbers without a folder stay 0. For folders 1
    // and 4, lengths has four entries and slots 1 and 2 stay 0.
    std::vector<std::uint32_t> lengths(static_cast<std::size_t>(byNumber.rbegin()->first), 0);
    std::string packages;
    try {
        for (const auto& [n, folder] : byNumber) {
            // The package holds the folder under its number, as the unpacker expects.
            const fs::path stage = work / "stage";
            // These filesystem calls throw on failure; the catch below turns that into an error
            // status.
            fs::remove_all(stage);
            fs::create_directories(stage);
            fs::copy(folder, stage / std::to_string(n), fs::copy_options::recursive);
            const fs::path part = work / "part";
            // The part file must start empty because writeFolderPackage appends at the current end
            // of an existing file.
            fs::remove(part, ec);
            std::uint64_t written = 0;
            if (Status st = writeFolderPackage(stage, part, keys, {}, &written); !st) return st;
            std::string bytes;
            if (!fileutil::readFile(part, bytes)) return Status::error("cannot read the package");
            lengths[static_cast<std::size_t>(n - 1)] = static_cast<std::uint32_t>(bytes.size());
            packages += bytes;
        }
    } catch (const std::exception& e) {
        return Status::error(e.what());
    }
    // The directory goes in front of the packages, which follow in ascending number order.
    return fileutil::writeFileAtomic(out, appearance::encodeSkinDirectory(lengths) + packages);
}

Status readSkinPack(const fs::path& file, std::uint64_t directoryOffset,
                    std::vector<appearance::SkinPackEntry>& entries) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::error("cannot open " + file.string());
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file, ec);
    // The first four bytes at directoryOffset are a little-endian entry count, at most kMaxSkins;
    // the full directory size then follows from skinDirectorySize and must also fit in the file.
    if (ec || directoryOffset + 4 > size) return Status::error("no skin pack directory");
    std::string head(4, '\0');
    in.seekg(static_cast<std::streamoff>(directoryOffset));
    in.read(head.data(), 4);
    std::uint32_t count = static_cast<unsigned char>(head[0]) |
                          (static_cast<unsigned char>(head[1]) << 8) |
                          (static_cast<unsigned char>(head[2]) << 16) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(head[3])) << 24);
    if (count > appearance::kMaxSkins) return Status::error("damaged skin pack directory");
    const std::uint64_t dirSize = appearance::skinDirectorySize(count);
    if (directoryOffset + dirSize > size) return Status::error("damaged skin pack directory");
    std::string dir(dirSize, '\0');
    in.seekg(static_cast<std::streamoff>(directoryOffset));
    in.read(dir.data(), static_cast<std::streamsize>(dirSize));
    // The decoder is given the number of bytes after the directory, the room the packages can
    // occupy.
    auto decoded = appearance::decodeSkinDirectory(dir, size - directoryOffset - dirSize);
    // A short read of the directory leaves the stream failed and is reported the same as a bad
    // directory.
    if (!in || !decoded) return Status::error("damaged skin pack directory");
    entries = std::move(*decoded);
    return {};
}

Status getpfpicture(const fs::path& file, std::uint64_t directoryOffset, int number,
                    const fs::path& folder, const pack::Keys& keys) {
    std::vector<appearance::SkinPackEntry> entries;
    if (Status st = readSkinPack(file, directoryOffset, entries); !st) return st;
    // An entry of 4 bytes or fewer counts as absent: empty slots have length 0, and a package is
    // at least its leading int32.
    if (number < 1 || static_cast<std::size_t>(number) > entries.size() ||
        entries[static_cast<std::size_t>(number - 1)].length <= 4)
        return Status::error("no skin " + std::to_string(number) + " in the pack");
    const auto& e = entries[static_cast<std::size_t>(number - 1)];
    // Entry offsets count from the end of the directory, so the directory size is added to reach
    // the package in the file.
    const std::uint64_t start =
        directoryOffset + appearance::skinDirectorySize(entries.size()) + e.offset;
    fileutil::ensureDir(folder);
    // The package starts with its int32 0; the items follow.
    return getallfile(folder, file, nullptr, e.length - 4, 0, start + 4, keys);
}

Status readPackSkin(const fs::path& file, std::uint64_t directoryOffset, int number,
                    const fs::path& bookTemp, const pack::Keys& keys, SkinPictures& out) {
    out = SkinPictures{};
    if (number < 1 || number > kPackSkins) return Status::error("not a pack skin");
    const std::string n = std::to_string(number);
    // getpfpicture unpacks into bookTemp and the package holds the folder under its number, so the
    // files land in bookTemp/n; Cleanup deletes that folder on every return.
    const fs::path folder = bookTemp / n;
    // The unpacked pictures are only read once; they go whatever happens.
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(p, ignored);
        }
    } cleanup{folder};
    std::error_code ec;
    // A leftover bookTemp/n is removed first so only freshly unpacked files are read.
    fs::remove_all(folder, ec);
    if (Status st = getpfpicture(file, directoryOffset, number, bookTemp, keys); !st) return st;
    std::string metrics;
    if (!fileutil::readFile(folder / (n + ".txt"), metrics))
        return Status::error("skin " + n + " has no metrics file");
    // Only the first line of n.txt is parsed; with no line break, the whole file is.
    out.metricSlots =
        appearance::parseMetricsLine(metrics.substr(0, metrics.find_first_of("\r\n")));
    // All eleven pictures are required and each must be non-empty.
    for (std::size_t i = 0; i < out.pictures.size(); ++i)
        if (!fileutil::readFile(folder / pictureName(n, i), out.pictures[i]) ||
            out.pictures[i].empty())
            return Status::error("skin " + n + " lacks " + pictureName(n, i));
    // The number is set only after everything succeeded; on error out stays the reset SkinPictures
    // with kNoSkin.
    out.number = number;
    return {};
}

Status readCustomSkin(const fs::path& pfFile, SkinPictures& out) {
    out = SkinPictures{};
    const IniFile pf = IniFile::load(pfFile);
    if (!pf.exists()) return Status::error("no custom skin file " + pfFile.string());
    const fs::path folder = pfFile.parent_path();
    for (std::size_t i = 0; i < out.pictures.size(); ++i) {
        // A missing optional picture leaves its entry empty; unlike pack skins, an existing but
        // empty picture file is accepted.
        const bool optional = i >= 6 && i <= 8; // pictures 7, 8 and 9
        if (!fileutil::readFile(folder / pictureName("", i), out.pictures[i]) && !optional)
            return Status::error("the custom skin lacks " + pictureName("", i));
    }
    // Metrics and name come from the .pf file itself; the name defaults to empty when the file
    // gives none.
    out.metrics = appearance::customSkinMetrics(pf);
    out.name = pf.value("pfname", "name", "");
    out.custom = true;
    out.number = kCustomSkin;
    return {};
}

fs::path bookCustomSkinFile(const fs::path& bookTemp) {
    return bookTemp / "pffile" / "poini.pf";
}

} // namespace qk::online
