#include "catalog/catalog_file.h"

#include <algorithm>
#include <system_error>

#include "catalog/tree_text.h"
#include "packing/image.h"
#include "packing/stream.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"

namespace fs = std::filesystem;

namespace qk::catalog {

std::string catalogFileName(std::string_view catalogNumber) {
    const std::string number = gbk::trim(catalogNumber);
    return (number.empty() || number == "0") ? "mltreefile" : "mltreefile" + number;
}

namespace {

// An inner image ready to be laid out: the packed tree texts, and the header filled with the
// final counts and lengths.
struct InnerParts {
    const CatalogTree* tree = nullptr;
    const CatalogTree* bin = nullptr; // null when there is no bin or it is empty
    std::string treeText, binText;    // packed
    std::uint64_t size = 0;
};

InnerParts prepareInner(BookHeader& header, const CatalogTree& tree, const CatalogTree* bin,
                        std::int32_t uploadPrefix, const pack::Scheme& scheme) {
    InnerParts p;
    p.tree = &tree;
    p.bin = bin && !bin->empty() ? bin : nullptr;
    p.treeText = pack::packImage(writeTreeText(tree), scheme);
    if (p.bin) p.binText = pack::packImage(writeTreeText(*p.bin), scheme);
    header.setTreeTextLength(static_cast<std::int32_t>(p.treeText.size()));
    header.setEntryCount(static_cast<std::int32_t>(tree.size()));
    header.setRecordSize(static_cast<std::int32_t>(kRecordSize));
    header.setBinCount(p.bin ? static_cast<std::int32_t>(p.bin->size()) : 0);
    header.setBinTextLength(static_cast<std::int32_t>(p.binText.size()));
    header.setUploadPrefix(uploadPrefix);
    p.size = 4 + kBookHeaderSize + p.treeText.size() + tree.size() * kRecordSize +
             p.binText.size() + (p.bin ? p.bin->size() * kRecordSize : 0);
    return p;
}

// Hands the inner image to `emit` piece by piece, in file order.
template <class Emit> void emitInner(const InnerParts& p, const BookHeader& header, Emit&& emit) {
    char size[4];
    RecordWriter(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(size), 4))
        .i32(0, static_cast<std::int32_t>(kBookHeaderSize));
    emit(std::string_view(size, 4));
    emit(std::string_view(reinterpret_cast<const char*>(header.bytes().data()), kBookHeaderSize));
    emit(std::string_view(p.treeText));
    for (const CatalogNode* n : p.tree->order())
        emit(n->record().view());
    if (!p.bin) return;
    emit(std::string_view(p.binText));
    for (const CatalogNode* n : p.bin->order())
        emit(n->record().view());
}

std::string catalogPrefix(double time) {
    std::string out(kCatalogPrefixSize, '\0');
    RecordWriter w(out);
    w.u8(0, kCatalogFormat);
    w.f64(1, time);
    return out;
}

// The whole catalog file. The inner image is packed block by block as it is laid out; it never
// exists in one piece.
Status packCatalogFile(BookHeader& header, const CatalogTree& tree, const CatalogTree* bin,
                       std::int32_t uploadPrefix, double time, const pack::Scheme& scheme,
                       std::string& out) {
    InnerParts parts = prepareInner(header, tree, bin, uploadPrefix, scheme);
    out = catalogPrefix(time);
    pack::StreamPacker packer(parts.size, scheme, pack::kDefaultLevel, out);
    emitInner(parts, header, [&packer](std::string_view b) { packer.append(b); });
    return packer.finish();
}

// No real catalog comes near this (50,000 entries take 19 MB); a file that inflates beyond it
// is refused before it can exhaust memory.
constexpr std::size_t kMaxUnpacked = 256u << 20;

pack::ByteSink cappedSink(std::string& out, std::size_t cap = kMaxUnpacked) {
    return [&out, cap](const char* data, std::size_t n) {
        if (out.size() > cap || n > cap - out.size()) return false;
        out.append(data, n);
        return true;
    };
}

LoadResult damaged(std::string why) {
    return {-1, "catalog data is damaged: " + why, false};
}

// Bounded reader over the inner image: every length and count is checked against what is left.
class InnerCursor {
public:
    explicit InnerCursor(std::string_view data) : data_(data) {}
    std::size_t left() const { return data_.size() - pos_; }
    bool take(std::size_t n, std::string_view& out) {
        if (n > left()) return false;
        out = data_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool i32(std::int32_t& v) {
        std::string_view b;
        if (!take(4, b)) return false;
        v = RecordReader(b).i32(0);
        return true;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// A tree text line is a name (at most 250 characters) behind its level's tabs; this much per
// entry leaves room for very deep trees and still bounds what a short file can inflate to.
constexpr std::size_t kMaxTreeTextPerEntry = 2048;

// Reads one tree section (packed text + records) into `tree`. Counts are checked against the
// bytes present before anything is allocated for them.
LoadResult readTreeSection(InnerCursor& cur, std::int32_t textLength, std::int32_t count,
                           std::int32_t recordSize, std::int32_t uploadPrefix,
                           const pack::Scheme& scheme, CatalogTree& tree, const char* what) {
    if (textLength < 0) return damaged(std::string(what) + " text length is negative");
    if (count < 0) return damaged(std::string(what) + " entry count is negative");
    if (static_cast<std::size_t>(count) > kMaxEntries)
        return damaged(std::string(what) + " holds more than " + std::to_string(kMaxEntries) +
                       " entries");
    // Records of no size would let any count pass the length check below.
    if (count > 0 && recordSize <= 0) return damaged(std::string(what) + " records have no size");
    std::string_view packed;
    if (!cur.take(static_cast<std::size_t>(textLength), packed))
        return damaged(std::string(what) + " text runs past the end");
    std::size_t need = static_cast<std::size_t>(count) * static_cast<std::size_t>(recordSize);
    if (need > cur.left()) return damaged(std::string(what) + " records run past the end");
    std::string text;
    if (!packed.empty()) {
        std::uint64_t unpacked = 0;
        const std::size_t cap =
            std::min(kMaxUnpacked, (static_cast<std::size_t>(count) + 1) * kMaxTreeTextPerEntry);
        Status st = pack::unpackImageFrom(pack::ByteRegion::memory(packed), scheme,
                                          cappedSink(text, cap), unpacked);
        if (!st) return {-1, st.message(), false};
    }
    // Records are attached by position, so text and records must describe the same nodes.
    if (countTreeTextLines(text) != static_cast<std::size_t>(count))
        return damaged(std::string(what) + " text and record count disagree");
    readTreeText(text, tree);
    const auto& order = tree.order();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string_view raw;
        cur.take(static_cast<std::size_t>(recordSize), raw);
        EntryRecord r = EntryRecord::fromBytes(raw);
        if (i < uploadPrefix) r.setOnServer(1);
        r.upgradeVersion();
        r.clearRunFlags();
        order[static_cast<std::size_t>(i)]->record() = r;
    }
    return {1, {}, false};
}

} // namespace

std::string composeInnerImage(BookHeader& header, const CatalogTree& tree, const CatalogTree* bin,
                              std::int32_t uploadPrefix, const pack::Scheme& scheme) {
    InnerParts parts = prepareInner(header, tree, bin, uploadPrefix, scheme);
    std::string out;
    out.reserve(static_cast<std::size_t>(parts.size));
    emitInner(parts, header, [&out](std::string_view b) { out += b; });
    return out;
}

std::string composeCatalogFile(std::string_view innerImage, double time,
                               const pack::Scheme& scheme) {
    return catalogPrefix(time) + pack::packStream(innerImage, scheme);
}

LoadResult unpackInnerImage(std::string_view fileBytes, const pack::Scheme& scheme,
                            std::string& inner) {
    if (fileBytes.empty()) return {0, "the catalog file is empty", false};
    auto format = static_cast<std::uint8_t>(fileBytes[0]);
    if (format > kNotACatalogAbove) return {0, {}, false};
    if (format > kCatalogFormat) return {0, kMsgNeedsUpgrade, false};
    if (fileBytes.size() < kCatalogPrefixSize) return damaged("the file is truncated");
    std::string_view stream = fileBytes.substr(kCatalogPrefixSize);
    if (stream.empty()) return {0, "the catalog file holds no data", false};
    inner.clear();
    // Every block but the last holds 2 MiB: room for all of them saves regrowing the image.
    const std::uint64_t blocks = pack::countBlocks(pack::ByteRegion::memory(stream));
    inner.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(blocks * pack::kBlockSize, kMaxUnpacked)));
    pack::StreamUnpacked result;
    Status st =
        pack::unpackStreamFrom(pack::ByteRegion::memory(stream), scheme, cappedSink(inner), result);
    if (!st) return {-1, st.message(), false};
    return {1, {}, false};
}

LoadResult parseCatalogFile(std::string_view fileBytes, const pack::Scheme& scheme,
                            ParsedCatalog& out, const ParseOptions& options) {
    std::string inner;
    LoadResult r = unpackInnerImage(fileBytes, scheme, inner);
    if (r.code != 1) return r;
    out.format = static_cast<std::uint8_t>(fileBytes[0]);
    out.time = RecordReader(fileBytes).f64(1);

    InnerCursor cur(inner);
    std::int32_t headerLength = 0;
    if (!cur.i32(headerLength)) return damaged("no book header");
    std::string_view headerBytes;
    if (headerLength < 0 || !cur.take(static_cast<std::size_t>(headerLength), headerBytes))
        return damaged("bad book header length");
    out.header = BookHeader::fromBytes(headerBytes);

    std::int32_t recordSize = out.header.recordSize();
    if (recordSize > static_cast<std::int32_t>(kRecordSize)) return {0, kMsgProgramTooOld, true};
    if (recordSize < 0) return damaged("negative record size");

    std::int32_t prefix = options.applyUploadPrefix ? out.header.uploadPrefix() : 0;
    r = readTreeSection(cur, out.header.treeTextLength(), out.header.entryCount(), recordSize,
                        prefix, scheme, out.tree, "catalog");
    if (r.code != 1) return r;
    if (options.readRecycleBin && out.header.binCount() > 0) {
        // The upload prefix counts catalog entries; it says nothing about the bin.
        r = readTreeSection(cur, out.header.binTextLength(), out.header.binCount(), recordSize, 0,
                            scheme, out.bin, "recycle bin");
        if (r.code != 1) return r;
    }
    return {1, {}, false};
}

namespace {

// One backup per month: the first save of the month keeps the catalog as it was. Empty when
// none is due.
fs::path monthlyBackup(const fs::path& file, const CatalogLocation& where) {
    std::error_code ec;
    if (where.backupFolder.empty() || !fs::is_regular_file(file, ec) ||
        fs::file_size(file, ec) <= kBackupMinSize || ec)
        return {};
    const double now = where.now != 0 ? where.now : dtime::now();
    fs::path backup =
        where.backupFolder / (dtime::format(now, "yyyymm") + file.filename().string());
    return fs::exists(backup, ec) ? fs::path() : backup;
}

void makeBackup(const fs::path& file, const fs::path& backup) {
    // A failed backup must not stop the save itself; the catalog is still written safely.
    std::error_code ec;
    if (!backup.empty() && fileutil::ensureDir(backup.parent_path()))
        fs::copy_file(file, backup, fs::copy_options::skip_existing, ec);
}

double nextCatalogTime(const CatalogBook& book) {
    const double base = book.catalogTime != 0 ? book.catalogTime : dtime::now();
    return base + dtime::kSaveStep;
}

} // namespace

Status savemldata(CatalogBook& book, const CatalogLocation& where, std::int32_t uploadPrefix,
                  std::uint64_t* written) {
    if (written) *written = 0;
    if (!book.catalogChanged && uploadPrefix == 0) return {};

    const fs::path file = where.workingFolder / catalogFileName(where.catalogNumber);
    makeBackup(file, monthlyBackup(file, where));

    pack::Scheme scheme(book.keys);
    BookHeader header = book.header;
    const double time = nextCatalogTime(book);
    std::string bytes;
    if (Status st =
            packCatalogFile(header, book.tree, &book.recycleBin, uploadPrefix, time, scheme, bytes);
        !st)
        return st;
    // Written to name + "~A" and renamed into place: a failure leaves the old catalog intact.
    if (Status st = fileutil::writeFileAtomic(file, bytes); !st) return st;

    book.header = header;
    book.catalogTime = time;
    book.catalogChanged = false;
    if (written) *written = bytes.size() - kCatalogPrefixSize;
    return {};
}

std::optional<CatalogSave> CatalogSave::take(const CatalogBook& book,
                                             const CatalogLocation& where) {
    if (!book.catalogChanged) return std::nullopt;
    CatalogSave s;
    s.file = where.workingFolder / catalogFileName(where.catalogNumber);
    s.backup = monthlyBackup(s.file, where);
    s.header = book.header;
    s.keys = book.keys;
    s.time = nextCatalogTime(book);
    s.changes = book.changes;
    s.inner = composeInnerImage(s.header, book.tree, &book.recycleBin, 0, pack::Scheme(book.keys));
    return s;
}

Status CatalogSave::write() {
    makeBackup(file, backup);
    const std::string bytes = composeCatalogFile(inner, time, pack::Scheme(keys));
    if (Status st = fileutil::writeFileAtomic(file, bytes); !st) return st;
    written = bytes.size() - kCatalogPrefixSize;
    return {};
}

void CatalogSave::finish(CatalogBook& book) const {
    book.header = header;
    book.catalogTime = time;
    if (book.changes == changes) book.catalogChanged = false;
}

Status savesqmldata(CatalogBook& book, const fs::path& file) {
    if (book.bookmarks.empty()) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) return Status::error("cannot delete " + file.string() + ": " + ec.message());
        return {};
    }
    pack::Scheme scheme(book.keys);
    BookHeader header;
    std::string bytes;
    if (Status st =
            packCatalogFile(header, book.bookmarks, nullptr, 0, dtime::now(), scheme, bytes);
        !st)
        return st;
    return fileutil::writeFileAtomic(file, bytes);
}

LoadResult iniloadtree(CatalogBook& book, const fs::path& file, CatalogTree& target,
                       int catalogNumber) {
    bool isBookmarks = &target == &book.bookmarks;
    bool isBookTree = &target == &book.tree;
    if (!isBookmarks) book.loadedFiles.push_back(file);

    std::string bytes;
    if (!fileutil::readFile(file, bytes)) return {0, "cannot read " + file.string(), false};

    // In reader mode only the start catalog fills the tree; the others are joined onto it.
    bool intoTarget = isBookmarks || !book.readerMode || catalogNumber == book.startNumber;
    ParseOptions options;
    options.readRecycleBin = isBookTree && !book.readerMode;
    ParsedCatalog parsed;
    LoadResult r = parseCatalogFile(bytes, pack::Scheme(book.keys), parsed, options);
    if (r.code != 1) return r;

    if (intoTarget) {
        target.adopt(parsed.tree);
        if (!isBookmarks) {
            book.header = parsed.header;
            book.catalogTime = parsed.time;
        }
    } else {
        CatalogNode* anchor = target.lastTopLevel();
        for (int d = 0; anchor && d < parsed.header.joinDepth() && anchor->hasChildren(); ++d)
            anchor = anchor->lastChild();
        target.adoptAsChildren(parsed.tree, anchor);
    }
    if (options.readRecycleBin) {
        // A bin left from another book must not be saved into this one.
        if (parsed.header.binCount() > 0)
            book.recycleBin.adopt(parsed.bin);
        else
            book.recycleBin.clear();
    }
    return {1, {}, false};
}

Status renameBadCatalog(const fs::path& file) {
    fs::path bad = file;
    bad += "err";
    std::error_code ec;
    fs::rename(file, bad, ec);
    if (ec) return Status::error("cannot rename " + file.string() + ": " + ec.message());
    return {};
}

} // namespace qk::catalog
