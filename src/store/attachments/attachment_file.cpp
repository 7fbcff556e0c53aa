/*
 * Keeps a book's attachments in one file beside its data file: a head, then each attachment as a
 * marker followed by its packed bytes, then a record table that the head points to. New data and
 * each new table are written past the current table end, and the head is rewritten last. Replaced
 * entries and old tables therefore stay behind as unused bytes until compact() copies the live
 * entries into a fresh file. records_, tableEnd_ and fileSize_ mirror the file: load() fills them
 * and each change updates them. Positions are 32-bit, so the file is kept below 2 GB.
 */
#include "store/attachments/attachment_file.h"

#include <random>

#include "packing/pack.h"
#include "packing/pack_level.h"
#include "packing/raw_file.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/record_codec.h"
#include "shell/safe_path.h"

namespace qk::store {

namespace fs = std::filesystem;

// The suffix is appended to the whole file name instead of replacing its extension, e.g.
// "book.dat" keeps ".dat" and gains kAttachmentFileSuffix after it.
fs::path attachmentFilePath(const fs::path& dataFile) {
    fs::path p = dataFile;
    p += kAttachmentFileSuffix;
    return p;
}

namespace {

std::uint8_t randomSalt() {
    // There is one generator per thread, seeded once from std::random_device; only its low byte
    // becomes the marker's salt.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return static_cast<std::uint8_t>(gen() & 0xFF);
}

// The format byte sits at 0, the current time as an 8-byte double at 1, the record count at 9 and
// the table position at 13. The time is restamped on every head write.
std::string encodeHead(std::uint32_t count, std::uint64_t tablePos) {
    std::string head(kAttachmentHeadSize, '\0');
    RecordWriter w(head);
    w.u8(0, kAttachmentFormat);
    w.f64(1, dtime::now());
    w.u32(9, count);
    w.u32(13, static_cast<std::uint32_t>(tablePos));
    return head;
}

// Records are laid end to end in vector order, which is the order load reads them back.
std::string encodeTable(const std::vector<AttachmentRecord>& records) {
    std::string table;
    table.reserve(records.size() * kAttachmentRecordSize);
    for (const auto& r : records) {
        auto b = r.encode();
        table.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return table;
}

} // namespace

Status AttachmentFile::load() {
    // State is cleared first, so a missing or rejected file leaves an empty list; a file that does
    // not exist is not an error.
    records_.clear();
    fileSize_ = 0;
    tableEnd_ = 0;
    std::error_code ec;
    if (!fs::exists(file_, ec)) return {};
    pack::RawFile f(file_, pack::RawFile::Open::read);
    if (!f.isOpen()) return Status::error("cannot open " + file_.string() + ": " + f.openError());
    const std::int64_t size = f.size();
    std::uint8_t head[kAttachmentHeadSize];
    if (size < static_cast<std::int64_t>(kAttachmentHeadSize) || !f.readAt(0, head, sizeof head) ||
        head[0] != kAttachmentFormat)
        return Status::error(file_.string() + " is not an attachment file");
    RecordReader r{std::span<const std::uint8_t>(head)};
    const std::uint64_t count = r.u32(9);
    const std::uint64_t tablePos = r.u32(13);
    const auto usize = static_cast<std::uint64_t>(size);
    // The count is checked against the bytes after the table before anything is allocated, so a
    // damaged head cannot request a huge buffer.
    if (tablePos < kAttachmentHeadSize || tablePos > usize ||
        count > (usize - tablePos) / kAttachmentRecordSize)
        return Status::error(file_.string() + ": the attachment table is damaged");
    std::vector<std::uint8_t> table(count * kAttachmentRecordSize);
    if (count > 0 && !f.readAt(tablePos, table.data(), table.size()))
        return Status::error("cannot read " + file_.string());
    for (std::uint64_t i = 0; i < count; ++i) {
        AttachmentRecord a = AttachmentRecord::decode(std::span<const std::uint8_t>(table).subspan(
            i * kAttachmentRecordSize, kAttachmentRecordSize));
        std::uint8_t marker[kAttachmentMarkerSize];
        // Each entry's marker plus its packed bytes must end at or before the table, and the
        // marker must match. Otherwise the load fails and names the entry by its 1-based number.
        if (a.position < static_cast<std::int32_t>(kAttachmentHeadSize) || a.packedLength < 0 ||
            static_cast<std::uint64_t>(a.position) + kAttachmentMarkerSize +
                    static_cast<std::uint64_t>(a.packedLength) >
                tablePos ||
            !f.readAt(static_cast<std::uint64_t>(a.position), marker, sizeof marker) ||
            !isAttachmentMarker(marker))
            return Status::error(file_.string() + ": attachment " + std::to_string(i + 1) +
                                 " is damaged");
        records_.push_back(std::move(a));
    }
    fileSize_ = usize;
    // Bytes after the table stay counted in fileSize_, so unusedBytes sees them as unused.
    tableEnd_ = tablePos + count * kAttachmentRecordSize;
    return {};
}

Status AttachmentFile::commit(std::uint64_t end, const std::vector<AttachmentRecord>& records) {
    // The limit is written as a subtraction so the sum cannot overflow; the new table must end at
    // or below 0x7FFFFFFF for the int32 positions and the u32 head field.
    if (end > 0x7FFFFFFFULL - records.size() * kAttachmentRecordSize)
        return Status::error(file_.string() + ": the attachment file would pass 2 GB");
    pack::RawFile f(file_, pack::RawFile::Open::update);
    if (!f.isOpen()) return Status::error("cannot open " + file_.string() + ": " + f.openError());
    const std::string table = encodeTable(records);
    // Each caller passes an `end` at or past the current table end, and the head goes last, so
    // until it is rewritten it still points at the previous table, which nothing here overwrites.
    if (!table.empty() && !f.writeAt(end, table.data(), table.size()))
        return Status::error("cannot write " + file_.string());
    const std::string head = encodeHead(static_cast<std::uint32_t>(records.size()), end);
    if (!f.writeAt(0, head.data(), head.size()))
        return Status::error("cannot write " + file_.string());
    // The in-memory state changes only after both writes have succeeded.
    records_ = records;
    tableEnd_ = end + table.size();
    // The file is never truncated, so fileSize_ only grows here; any tail beyond the new table
    // counts as unused.
    fileSize_ = std::max<std::uint64_t>(fileSize_, tableEnd_);
    return {};
}

Status AttachmentFile::add(const fs::path& source) {
    std::error_code ec;
    const auto bytes = fs::file_size(source, ec);
    if (ec) return Status::error("cannot read " + source.string() + ": " + ec.message());
    // A missing file is first created holding only an empty head, so the first entry lands right
    // after the head.
    if (!fs::exists(file_, ec)) {
        if (file_.has_parent_path() && !fileutil::ensureDir(file_.parent_path()))
            return Status::error("cannot create folder " + file_.parent_path().string());
        if (Status st = fileutil::writeFileAtomic(file_, encodeHead(0, kAttachmentHeadSize)); !st)
            return st;
        fileSize_ = tableEnd_ = kAttachmentHeadSize;
        records_.clear();
    }
    AttachmentRecord rec;
    rec.name = storedAttachmentName(safepath::toGbk(source.filename()));
    rec.sizeKb = attachmentSizeKb(bytes);
    // The new entry starts at the current table end, so it overwrites nothing live. The old table
    // becomes unused once the new one is committed.
    rec.position = static_cast<std::int32_t>(tableEnd_);
    std::uint64_t written = 0;
    {
        pack::RawFile f(file_, pack::RawFile::Open::update);
        if (!f.isOpen())
            return Status::error("cannot open " + file_.string() + ": " + f.openError());
        const auto marker = makeAttachmentMarker(randomSalt());
        pack::FileAppender out(f, tableEnd_);
        if (!out.write(marker.data(), marker.size()))
            return Status::error("cannot write " + file_.string());
        // An empty source writes only the marker and leaves packedLength 0, which extract turns
        // back into an empty file.
        if (bytes > 0) {
            Status st =
                pack::packFileStream(source, pack::Scheme::local(),
                                     pack::levelForName(source.filename().string()), out, written);
            if (!st) return st;
        }
    }
    rec.packedLength = static_cast<std::int32_t>(written);
    std::vector<AttachmentRecord> next = records_;
    next.push_back(rec);
    // The new table follows the packed bytes directly: e.g. a table end of 500 and 1200 packed
    // bytes put the table at 500 + kAttachmentMarkerSize + 1200.
    return commit(tableEnd_ + kAttachmentMarkerSize + written, next);
}

Status AttachmentFile::replace(std::size_t index, const fs::path& source) {
    if (index >= records_.size())
        return Status::error("no attachment " + std::to_string(index + 1));
    const std::string name = records_[index].name;
    // Adding first means a failed pack leaves the old entry in place. The new record is then moved
    // from the end into the old slot under the old name, and the old entry's bytes become unused.
    if (Status st = add(source); !st) return st;
    std::vector<AttachmentRecord> next = records_;
    AttachmentRecord fresh = next.back();
    next.pop_back();
    fresh.name = name;
    next[index] = fresh;
    // This writes another table past the one add just wrote, so add's table becomes unused too.
    if (Status st = commit(tableEnd_, next); !st) return st;
    // The file is compacted once unused bytes exceed half of it, e.g. 600 unused in 1000.
    if (unusedBytes() * 2 > fileSize_) return compact();
    return {};
}

std::uint64_t AttachmentFile::unusedBytes() const {
    // Only the head, one table, and each live entry's marker and packed bytes count as used; old
    // tables, dropped entries and trailing bytes are unused.
    std::uint64_t used = kAttachmentHeadSize + records_.size() * kAttachmentRecordSize;
    for (const auto& r : records_)
        used += kAttachmentMarkerSize + static_cast<std::uint64_t>(r.packedLength);
    return fileSize_ > used ? fileSize_ - used : 0;
}

Status AttachmentFile::remove(std::size_t index) {
    if (index >= records_.size())
        return Status::error("no attachment " + std::to_string(index + 1));
    std::vector<AttachmentRecord> next = records_;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the last attachment deletes the file instead of leaving a head with an empty table.
    if (next.empty()) {
        std::error_code ec;
        fs::remove(file_, ec);
        if (ec) return Status::error("cannot remove " + file_.string() + ": " + ec.message());
        records_.clear();
        fileSize_ = tableEnd_ = 0;
        return {};
    }
    // The removed entry's bytes stay in the file until a compaction copies around them.
    if (Status st = commit(tableEnd_, next); !st) return st;
    if (unusedBytes() * 2 > fileSize_) return compact();
    return {};
}

Status AttachmentFile::extract(std::size_t index, const fs::path& out) const {
    if (index >= records_.size())
        return Status::error("no attachment " + std::to_string(index + 1));
    const AttachmentRecord& r = records_[index];
    if (r.packedLength == 0) return fileutil::writeFileAtomic(out, {});
    pack::RawFile f(file_, pack::RawFile::Open::read);
    if (!f.isOpen()) return Status::error("cannot open " + file_.string() + ": " + f.openError());
    pack::StreamUnpacked result;
    // Unpacking starts just after the marker and reads exactly packedLength bytes, replacing any
    // file at `out`.
    return pack::unpackRegionToFile(f,
                                    static_cast<std::uint64_t>(r.position) + kAttachmentMarkerSize,
                                    static_cast<std::uint64_t>(r.packedLength),
                                    pack::Scheme::local(), out, pack::kModeReplace, result);
}

Status AttachmentFile::compact() {
    fs::path scratch = file_;
    // The scratch file sits beside the original, so the rename below stays within one folder.
    scratch += ".~new";
    std::vector<AttachmentRecord> next;
    {
        pack::RawFile src(file_, pack::RawFile::Open::read);
        pack::RawFile dst(scratch, pack::RawFile::Open::create);
        if (!src.isOpen() || !dst.isOpen())
            return Status::error("cannot compact " + file_.string());
        std::uint64_t pos = kAttachmentHeadSize;
        std::vector<char> buf(1 << 16);
        // Entries are copied in table order to consecutive positions after the head, marker
        // included, and each copied record gets its new position.
        for (const auto& r : records_) {
            AttachmentRecord moved = r;
            moved.position = static_cast<std::int32_t>(pos);
            std::uint64_t left = kAttachmentMarkerSize + static_cast<std::uint64_t>(r.packedLength);
            std::uint64_t from = static_cast<std::uint64_t>(r.position);
            // Copying goes in 64 KiB chunks, e.g. a 150 KiB entry takes three reads and three
            // writes.
            while (left > 0) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
                if (!src.readAt(from, buf.data(), n) || !dst.writeAt(pos, buf.data(), n)) {
                    dst.close();
                    fileutil::removeQuietly(scratch);
                    return Status::error("cannot compact " + file_.string());
                }
                from += n;
                pos += n;
                left -= n;
            }
            next.push_back(std::move(moved));
        }
        const std::string table = encodeTable(next);
        // The table goes right after the last copied entry, and the head pointing at it is written
        // after the table.
        const std::string head = encodeHead(static_cast<std::uint32_t>(next.size()), pos);
        if (!dst.writeAt(pos, table.data(), table.size()) ||
            !dst.writeAt(0, head.data(), head.size())) {
            dst.close();
            fileutil::removeQuietly(scratch);
            return Status::error("cannot compact " + file_.string());
        }
    }
    std::error_code ec;
    // The compacted file takes the original's name only after both files were closed at the end of
    // the block above.
    fs::rename(scratch, file_, ec);
    if (ec) {
        fileutil::removeQuietly(scratch);
        return Status::error("cannot replace " + file_.string() + ": " + ec.message());
    }
    // Reloading rebuilds records_, tableEnd_ and fileSize_ from the compacted file and checks it
    // again.
    return load();
}

} // namespace qk::store
