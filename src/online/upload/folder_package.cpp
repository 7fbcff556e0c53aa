/*
 * Writes a folder tree into a package file and unpacks a package back into a folder. A package is
 * a little-endian int32 0 followed by items, each opening with a kItemHeaderSize header whose
 * first byte is the kind. File items carry a name, a packed length and the packed bytes; folder
 * items carry a backslash-joined relative path; an end item closes the list. PackageWriter emits
 * the files of each folder before its sub-folders, so every file belongs to the latest folder
 * item, and getallfile follows that order by keeping a current target folder that each folder item
 * replaces.
 */
#include "online/upload/folder_package.h"

#include <algorithm>
#include <cstring>

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/data_file.h"
#include "packing/pack.h"
#include "packing/raw_file.h"
#include "store/payload.h"

namespace qk::online {
namespace fs = std::filesystem;

namespace {

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
bool putLe32(pack::FileAppender& out, std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out.write(b, 4);
}

bool putItem(pack::FileAppender& out, std::uint8_t kind) {
    // Only the kind byte is set; the rest of the header stays zero.
    std::uint8_t h[store::kItemHeaderSize] = {};
    h[0] = kind;
    return out.write(h, sizeof h);
}

// A name is its little-endian byte count followed by its GBK bytes, with no terminator.
bool putName(pack::FileAppender& out, std::string_view name) {
    return putLe32(out, static_cast<std::uint32_t>(name.size())) &&
           out.write(name.data(), name.size());
}

struct Listed {
    std::string gbk;
    fs::path path;
    bool isDir;
};

Status listFolder(const fs::path& dir, std::vector<Listed>& items) {
    std::error_code ec;
    // An iteration error ends the loop and is reported after it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // A symlink to a folder is neither a folder nor a regular file here, so it is skipped; a
        // symlink that resolves to a regular file is kept as a file.
        bool isDir = it->is_directory(sec) && !it->is_symlink(sec);
        bool isFile = !isDir && it->is_regular_file(sec);
        if (!isDir && !isFile) continue;
        std::string name = safepath::toGbk(it->path().filename());
        // Names that are not a plain relative component, or that hold a slash or backslash, are
        // dropped without an error.
        if (!safepath::isPlainRelative(name) || name.find_first_of("/\\") != std::string::npos)
            continue;
        items.push_back({name, it->path(), isDir});
    }
    if (ec) return Status::error("cannot list " + dir.string() + ": " + ec.message());
    // Sorting by listingLess on the GBK names gives the package a fixed item order.
    std::sort(items.begin(), items.end(),
              [](const Listed& a, const Listed& b) { return store::listingLess(a.gbk, b.gbk); });
    return {};
}

class PackageWriter {
public:
    PackageWriter(pack::FileAppender& out, const pack::Keys& keys)
        : out_(out), scheme_(pack::Scheme::keyed(keys)) {}

    Status file(const fs::path& p, std::string_view gbkName) {
        if (!putItem(out_, store::kItemFile) || !putName(out_, gbkName)) return ioError();
        // The length slot is written as 0 first and patched once packFileStream reports how many
        // bytes it streamed.
        std::uint64_t lengthPos = out_.pos();
        if (!putLe32(out_, 0)) return ioError();
        std::error_code ec;
        auto size = fs::file_size(p, ec);
        if (ec) return Status::error("cannot read " + p.string());
        // An empty file keeps the 0 length and gets no packed bytes.
        if (size == 0) return {};
        std::uint64_t written = 0;
        Status st = pack::packFileStream(p, scheme_, pack::levelForName(p.filename().string()),
                                         out_, written);
        if (!st) return st;
        // The cap keeps the patched length within a signed 32-bit value.
        if (written > 0x7FFFFFFFu) return Status::error(p.string() + ": packed data too large");
        std::uint8_t b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(written >> (8 * i));
        if (!out_.file().writeAt(lengthPos, b, 4)) return ioError();
        return {};
    }

    // Files of `dir` first, then each sub-folder announced by a folder item.
    Status walk(const fs::path& dir, const std::string& rel,
                const std::vector<std::string>& leaveOut, int depth) {
        // Depth 0 is the top folder; more than 32 nested levels below it is an error.
        if (depth > 32) return Status::error("folders nested too deep: " + dir.string());
        std::vector<Listed> items;
        if (Status st = listFolder(dir, items); !st) return st;
        // leaveOut names match only items of the top folder; a deeper entry with the same name is
        // still packed.
        auto skipped = [&](const Listed& it) {
            return rel.empty() &&
                   std::find(leaveOut.begin(), leaveOut.end(), it.gbk) != leaveOut.end();
        };
        for (const Listed& it : items)
            if (!it.isDir && !skipped(it))
                if (Status st = file(it.path, it.gbk); !st) return st;
        for (const Listed& it : items) {
            if (!it.isDir || skipped(it)) continue;
            // Folder names join with backslashes, so "a" then its sub-folder "b" gives "a\b".
            std::string sub = rel.empty() ? it.gbk : rel + "\\" + it.gbk;
            // A joined name of kMaxFolderName bytes or more is skipped together with everything
            // under it, without an error.
            if (sub.size() >= store::kMaxFolderName) continue;
            if (!putItem(out_, store::kItemFolder) || !putName(out_, sub)) return ioError();
            if (Status st = walk(it.path, sub, leaveOut, depth + 1); !st) return st;
        }
        return {};
    }

    Status end() { return putItem(out_, store::kItemEnd) ? Status() : ioError(); }

private:
    static Status ioError() { return Status::error("cannot write the package"); }
    pack::FileAppender& out_;
    pack::Scheme scheme_;
};

} // namespace

Status writeFolderPackage(const fs::path& folder, const fs::path& out, const pack::Keys& keys,
                          const std::vector<std::string>& leaveOut, std::uint64_t* written) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Status::error("no folder " + folder.string());
    pack::RawFile file(out, pack::RawFile::Open::createOrOpen);
    if (!file.isOpen()) return Status::error("cannot write " + out.string());
    // The package is appended at the current end of out, so earlier bytes of an existing file stay
    // in front of it.
    std::int64_t start = file.size();
    if (start < 0) return Status::error("cannot write " + out.string());
    pack::FileAppender app(file, static_cast<std::uint64_t>(start));
    PackageWriter w(app, keys);
    Status st = putLe32(app, 0) ? w.walk(folder, "", leaveOut, 0)
                                : Status::error("cannot write " + out.string());
    if (st) st = w.end();
    // On any failure the file is cut back to its length before this call, dropping the partial
    // package.
    if (!st) {
        file.truncate(static_cast<std::uint64_t>(start));
        return st;
    }
    // The count covers only the bytes this call added, the leading int32 and end item included.
    if (written) *written = app.pos() - static_cast<std::uint64_t>(start);
    return {};
}

std::string packageTrailer(double time) {
    // kTrailerSize bytes: the data format byte, then the double copied in the machine's own byte
    // order, then zeros.
    std::string t(kTrailerSize, '\0');
    t[0] = static_cast<char>(store::kDataFormat);
    std::memcpy(t.data() + 1, &time, sizeof time);
    return t;
}

Status getallfile(const fs::path& folder, const fs::path& package, fs::path* mainFile,
                  std::uint64_t length, int mode, std::uint64_t startOffset,
                  const pack::Keys& keys) {
    pack::RawFile src(package, pack::RawFile::Open::read);
    if (!src.isOpen()) return Status::error("cannot read " + package.string());
    std::int64_t size = src.size();
    if (size < 0 || startOffset > static_cast<std::uint64_t>(size))
        return Status::error("the package is shorter than its start offset");
    // A length of 0 passes a limit of 0; otherwise the limit is the absolute end offset of the
    // region.
    std::uint64_t limit = length == 0 ? 0 : startOffset + length;
    fs::path current = folder;
    // inTop stays true until the first folder item; mainFile receives the first file unpacked in
    // the top folder, and only when the caller passed it empty.
    bool inTop = true;
    bool stop = false;
    const pack::Scheme scheme = pack::Scheme::keyed(keys);
    Status st = store::readPayloadItems(
        src, startOffset, limit, [&](const store::PayloadItem& item) -> Status {
            // Once stop is set, the remaining items are passed over without effect.
            if (stop) return {};
            std::string why;
            if (item.kind == store::kItemFolder) {
                // In mode 20 the first folder item ends unpacking, so only the top folder's files
                // are written, each with "ser" in front of its name.
                if (mode == 20) {
                    stop = true;
                    return {};
                }
                // Folder names resolve against the top folder, not the current one, as they carry
                // the full joined path; a refused name aborts unpacking with its reason.
                auto dir = safepath::resolveInside(folder, item.name, &why);
                if (!dir) return Status::error("refused folder name in the package: " + why);
                current = *dir;
                inTop = false;
                std::error_code ec;
                fs::create_directories(current, ec);
                return {};
            }
            std::string name = mode == 20 ? "ser" + item.name : item.name;
            // A file name must be one plain component; anything else aborts unpacking with its
            // reason.
            if (name.find_first_of("/\\") != std::string::npos ||
                !safepath::isPlainRelative(name, &why))
                return Status::error("refused file name in the package: " + why);
            fs::path target = current / safepath::fromGbk(name);
            std::error_code ec;
            fs::create_directories(current, ec);
            // Zero-length items become empty files; the rest are unpacked with kModeReplace.
            if (item.dataLength == 0) {
                pack::RawFile empty(target, pack::RawFile::Open::create);
                if (!empty.isOpen()) return Status::error("cannot write " + target.string());
            } else {
                pack::StreamUnpacked res;
                if (Status u = pack::unpackRegionToFile(src, item.dataOffset, item.dataLength,
                                                        scheme, target, pack::kModeReplace, res);
                    !u)
                    return u;
            }
            if (inTop && mainFile && mainFile->empty()) *mainFile = target;
            return {};
        });
    return st;
}

} // namespace qk::online
