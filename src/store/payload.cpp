/*
 * Writes an entry's payload, a main file plus its resource folder tree, as a flat list of folder
 * and file items, and reads such a list back. saveallfile writes the leading zero field and then
 * the main file as one image. walk then emits a folder item followed by that folder's files and
 * subfolders in listing order, and the end item closes the list. Each file item's packed length is
 * written as 0 and patched once the packer reports the size. readPayloadItems walks the same
 * layout, checks every length against the file size and hands each item to a callback.
 */
#include "store/payload.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "packing/pack.h"

namespace qk::store {
namespace fs = std::filesystem;

namespace {

// Little-endian: the lowest byte is written first.
bool writeLe32(pack::FileAppender& out, std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out.write(b, 4);
}

bool writeItemHeader(pack::FileAppender& out, std::uint8_t kind) {
    // Only the kind byte is set; the other 9 header bytes stay zero.
    std::uint8_t h[kItemHeaderSize] = {};
    h[0] = kind;
    return out.write(h, sizeof h);
}

// A stored name: int32 length, then the bytes.
bool writeName(pack::FileAppender& out, std::string_view name) {
    return writeLe32(out, static_cast<std::uint32_t>(name.size())) &&
           out.write(name.data(), name.size());
}

class PayloadWriter {
public:
    PayloadWriter(pack::FileAppender& out, const pack::Keys& keys, PayloadResult& result)
        : out_(out), scheme_(pack::Scheme::keyed(keys)), result_(result) {}

    bool folder(std::string_view relGbk) {
        if (!writeItemHeader(out_, kItemFolder) || !writeName(out_, relGbk)) return ioError();
        return true;
    }

    // A file item; `single` packs it as one image (the main file), else with block splitting.
    bool file(const fs::path& p, std::string_view storedGbk, bool single) {
        if (!writeItemHeader(out_, kItemFile) || !writeName(out_, storedGbk)) return ioError();
        // The length field comes before the data, so its position is kept and overwritten once the
        // packed size is known.
        std::uint64_t lengthPos = out_.pos();
        if (!writeLe32(out_, 0)) return ioError();
        std::error_code ec;
        auto size = fs::file_size(p, ec);
        if (ec) return fail("cannot read " + p.string() + ": " + ec.message());
        // An empty file keeps its 0 length and gets no data bytes.
        if (size == 0) return true;
        int level = pack::levelForName(p.filename().string());
        std::uint64_t written = 0;
        // The main file is packed as a single image; files from the resource folder go through the
        // block-splitting stream.
        Status st = single ? pack::packFileImage(p, 0, 0, scheme_, level, out_, written)
                           : pack::packFileStream(p, scheme_, level, out_, written);
        if (!st) return fail(p.string() + ": " + st.message());
        // The reader accepts lengths of at most 0x7FFFFFFF, so larger packed data is refused here.
        if (written > 0x7FFFFFFFu) return fail(p.string() + ": packed data too large");
        std::uint8_t b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(written >> (8 * i));
        if (!out_.file().writeAt(lengthPos, b, 4)) return ioError();
        return true;
    }

    // Gives true when the end header is written; otherwise ioError records the status and gives
    // false.
    bool end() { return writeItemHeader(out_, kItemEnd) || ioError(); }

    // Items of one folder in listing order; `relGbk` is its stored relative path.
    // Returns false when the payload must end here (error or a name too long).
    bool walk(const fs::path& dir, const std::string& relGbk, bool& stop) {
        // A path that is too long ends the whole walk without an error. stop makes every caller
        // return at once, the end item still follows, and the cut is reported only as a warning.
        if (relGbk.size() >= kMaxFolderName) {
            result_.warnings.push_back(gbk::toUtf8(relGbk) + kFolderNameTooLongText);
            stop = true;
            return true;
        }
        // The folder's own item is written before its listing, so an empty folder still appears.
        if (!folder(relGbk)) return false;
        struct Item {
            std::string gbkName;
            fs::path path;
            bool isDir;
        };
        std::vector<Item> items;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), endIt; !ec && it != endIt; it.increment(ec)) {
            const fs::directory_entry& e = *it;
            std::error_code sec;
            // Linked folders are not followed: a link cycle must not make the payload endless.
            bool isDir = e.is_directory(sec) && !e.is_symlink(sec);
            bool isFile = !isDir && e.is_regular_file(sec);
            if (!isDir && !isFile) continue;
            std::string name = safepath::toGbk(e.path().filename());
            // The mark only leaves out files; a folder whose name holds it is still walked.
            if (isFile && name.find(kNoSaveMark) != std::string::npos) continue;
            std::string why;
            // A name that would be split, or would climb out when joined under relGbk, is reported
            // and left out.
            if (name.find_first_of("/\\") != std::string::npos ||
                !safepath::isPlainRelative(name, &why)) {
                result_.warnings.push_back("left out " + e.path().string() + ": " +
                                           (why.empty() ? "name holds a separator" : why));
                continue;
            }
            items.push_back({std::move(name), e.path(), isDir});
        }
        if (ec) return fail("cannot list " + dir.string() + ": " + ec.message());
        // Sorting makes the item order independent of the order in which the system lists entries.
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return listingLess(a.gbkName, b.gbkName); });
        bool reannounce = false;
        for (const Item& it : items) {
            if (it.isDir) {
                // Subfolder paths are joined with a backslash, e.g. "res" then "res\img".
                if (!walk(it.path, relGbk + "\\" + it.gbkName, stop)) return false;
                if (stop) return true;
                reannounce = true;
                continue;
            }
            // After a subfolder's items, the current folder is announced again before its next
            // file, so that file does not follow the subfolder's folder item.
            if (reannounce) {
                if (!folder(relGbk)) return false;
                reannounce = false;
            }
            if (!file(it.path, it.gbkName, false)) return false;
        }
        return true;
    }

private:
    bool ioError() { return fail("cannot write the entry data file"); }
    bool fail(std::string text) {
        result_.status = Status::error(std::move(text));
        return false;
    }

    pack::FileAppender& out_;
    pack::Scheme scheme_;
    PayloadResult& result_;
};

std::uint32_t le32(const std::uint8_t* p) {
    // Little-endian read that matches writeLe32.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::string storedMainName(std::string_view fileNameGbk) {
    // Example: "news_ytmpf3.htm" becomes "news.htm"; a name without the mark is returned as it is.
    std::size_t at = gbk::find(fileNameGbk, kYtmpfMark);
    if (at == std::string_view::npos) return std::string(fileNameGbk);
    return std::string(fileNameGbk.substr(0, at)) + ".htm";
}

std::optional<fs::path> findResourceFolder(const fs::path& filesName) {
    if (filesName.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(filesName, ec)) return filesName;
    std::string name = filesName.filename().string();
    // Only the final component changes: "a.files" is retried as "a_files" in the same parent. The
    // name must be longer than ".files" itself.
    constexpr std::string_view kDotFiles = ".files";
    if (name.size() > kDotFiles.size() &&
        std::string_view(name).substr(name.size() - kDotFiles.size()) == kDotFiles) {
        name.replace(name.size() - kDotFiles.size(), 1, "_");
        fs::path alt = filesName.parent_path() / name;
        if (fs::is_directory(alt, ec)) return alt;
    }
    return std::nullopt;
}

bool listingLess(std::string_view a, std::string_view b) {
    // Names are compared without case first; equal names fall back to raw bytes, so "A" sorts
    // before "a" and the order is total.
    int c = gbk::compare(gbk::upper(a), gbk::upper(b));
    if (c != 0) return c < 0;
    return a < b;
}

PayloadResult saveallfile(pack::FileAppender& out, const fs::path& mainFile,
                          const fs::path& resourceFolder, const pack::Keys& keys) {
    PayloadResult result;
    std::error_code ec;
    // With no main file nothing is written, and the result keeps its default status and 0 bytes.
    if (!fs::is_regular_file(mainFile, ec)) return result;
    const std::uint64_t start = out.pos();
    PayloadWriter w(out, keys, result);
    if (!writeLe32(out, 0)) {
        result.status = Status::error("cannot write the entry data file");
        return result;
    }
    bool ok = w.file(mainFile, storedMainName(safepath::toGbk(mainFile.filename())), true);
    if (ok) {
        if (auto folder = findResourceFolder(resourceFolder)) {
            bool stop = false;
            // The resource folder's own name becomes the root of every stored relative path.
            ok = w.walk(*folder, safepath::toGbk(folder->filename()), stop);
        }
    }
    if (ok) ok = w.end();
    // bytes is set only on success and leaves out the leading 4-byte zero field.
    if (ok) result.bytes = out.pos() - start - 4;
    return result;
}

Status readPayloadItems(const pack::RawFile& file, std::uint64_t start, std::uint64_t limit,
                        const std::function<Status(const PayloadItem&)>& visit) {
    std::int64_t ssize = file.size();
    if (ssize < 0) return Status::error("cannot read the entry data file");
    const std::uint64_t size = static_cast<std::uint64_t>(ssize);
    std::uint64_t pos = start;
    // The test is written as n <= size - pos so that pos + n is never computed and cannot
    // overflow.
    auto need = [&](std::uint64_t n) { return pos <= size && n <= size - pos; };
    while (need(kItemHeaderSize)) {
        std::uint8_t head[kItemHeaderSize];
        if (!file.readAt(pos, head, sizeof head))
            return Status::error("cannot read the entry data file");
        pos += kItemHeaderSize;
        PayloadItem item;
        item.kind = head[0];
        // The end item, or any other kind, ends the walk without an error.
        if (item.kind != kItemFolder && item.kind != kItemFile) break;
        // The check comes after the header is consumed, so an item whose header starts below limit
        // but ends at or past it is not read.
        if (limit != 0 && pos >= limit) break;
        std::uint8_t b[4];
        if (!need(4) || !file.readAt(pos, b, 4)) return Status::error("payload item is truncated");
        pos += 4;
        std::uint32_t n = le32(b);
        if (n > 0x7FFFFFFFu || !need(n))
            return Status::error("payload name runs past the end of the file");
        if (item.kind == kItemFolder && n >= kMaxFolderName)
            return Status::error("payload folder name is too long");
        if (item.kind == kItemFile && n > 1024)
            return Status::error("payload file name is too long");
        item.name.resize(n);
        if (n && !file.readAt(pos, item.name.data(), n))
            return Status::error("payload item is truncated");
        // Example: a file item at S with an 8-byte name has its packed length at S+22 and its data
        // at S+26; with 100 packed bytes the next item begins at S+126.
        pos += n;
        if (item.kind == kItemFile) {
            if (!need(4) || !file.readAt(pos, b, 4))
                return Status::error("payload item is truncated");
            pos += 4;
            std::uint32_t len = le32(b);
            if (len > 0x7FFFFFFFu || !need(len))
                return Status::error("packed file runs past the end of the entry data file");
            item.dataOffset = pos;
            item.dataLength = len;
            pos += len;
        }
        if (Status st = visit(item); !st) return st;
    }
    return {};
}

} // namespace qk::store
