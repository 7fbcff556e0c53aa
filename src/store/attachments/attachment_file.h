#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/status.h"
#include "store/attachments/attachment_record.h"

// An entry's attachments. Each entry has its own attachment data file beside its entry data
// file (same name + ".fj"), so the attachments travel, upload and download with the entry and
// under its reading rights, and the 376-byte record stays as it is.
//
// File layout: a 17-byte head (format byte 1, the time of the last change as a day count,
// int32 attachment count, int32 position of the table), then items (30-byte marker + the file
// packed with the local variant) and the table of 120-byte records. A change appends its item
// and a new table after everything there and only then rewrites the head, so an interrupted
// change leaves the previous state readable; what the head no longer points at is unused and
// taken back by compaction once it is more than half of the file.
namespace qk::store {

inline constexpr const char* kAttachmentFileSuffix = ".fj";
inline constexpr std::size_t kAttachmentHeadSize = 17;
inline constexpr std::uint8_t kAttachmentFormat = 1;

// The entry's attachment data file: its data file + ".fj".
std::filesystem::path attachmentFilePath(const std::filesystem::path& dataFile);

class AttachmentFile {
public:
    explicit AttachmentFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }
    // Reads the table; a missing file has no attachments. A damaged file is an error.
    Status load();
    const std::vector<AttachmentRecord>& list() const { return records_; }
    std::size_t count() const { return records_.size(); }

    // `savefjdata`: appends one file as the last attachment.
    Status add(const std::filesystem::path& source);
    // Removes attachment `index` (from 0); the later ones move up. The file is compacted when
    // more than half of it is unused, and removed when no attachment is left.
    Status remove(std::size_t index);
    // Replaces attachment `index` by the file `source` (an attachment edited outside), keeping
    // its place and stored name.
    Status replace(std::size_t index, const std::filesystem::path& source);
    // Unpacks attachment `index` to `out` (replaced).
    Status extract(std::size_t index, const std::filesystem::path& out) const;

    // Bytes of the file that no attachment or the table uses.
    std::uint64_t unusedBytes() const;
    std::uint64_t fileSize() const { return fileSize_; }
    // Rewrites the file with only what is in use (through a scratch name and a rename).
    Status compact();

private:
    Status commit(std::uint64_t end, const std::vector<AttachmentRecord>& records);

    std::filesystem::path file_;
    std::vector<AttachmentRecord> records_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t tableEnd_ = 0; // end of the current table: appends go after it
};

} // namespace qk::store
