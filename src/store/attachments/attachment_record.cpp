/*
 * Encodes and decodes the fixed 120-byte attachment record, derives an attachment's stored name
 * and KB size, and builds and checks the 30-byte item marker. Both marker functions recompute
 * bytes 3..29 from the salt through markerByte.
 */
#include "store/attachments/attachment_record.h"

#include "shell/delphi_time.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"

namespace qk::store {

std::array<std::uint8_t, kAttachmentRecordSize> AttachmentRecord::encode() const {
    // Zero-filled, so the unwritten bytes 12..31 stay zero.
    std::array<std::uint8_t, kAttachmentRecordSize> out{};
    RecordWriter w{std::span<std::uint8_t>(out)};
    w.i32(fjrec::kPosition, position);
    w.i32(fjrec::kPackedLength, packedLength);
    w.i32(fjrec::kSizeKb, sizeKb);
    w.u8(fjrec::kInUse, inUse ? 1 : 0);
    w.str(fjrec::kName, kAttachmentNameMax, name);
    return out;
}

AttachmentRecord AttachmentRecord::decode(std::span<const std::uint8_t> bytes) {
    RecordReader r{bytes};
    AttachmentRecord a;
    a.position = r.i32(fjrec::kPosition);
    a.packedLength = r.i32(fjrec::kPackedLength);
    a.sizeKb = r.i32(fjrec::kSizeKb);
    a.inUse = r.u8(fjrec::kInUse) == 1;
    a.name = r.str(fjrec::kName, kAttachmentNameMax);
    return a;
}

std::string storedAttachmentName(std::string_view name) {
    // Lengths count bytes: a 70-byte name ending in ".pdf" becomes its first 56 bytes + "~70" +
    // ".pdf", 63 bytes, which the final cut to 64 leaves whole.
    if (name.size() <= kAttachmentNameKeep) return std::string(name);
    std::string ext;
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) ext = name.substr(dot);
    std::string out = gbk::cut(name, kAttachmentNameKeep) + "~" + std::to_string(name.size()) + ext;
    return gbk::cut(out, kAttachmentNameMax);
}

std::int32_t attachmentSizeKb(std::uint64_t bytes) {
    // Halves go to even: 0 bytes gives 0.5 and so 0 KB, 1024 bytes gives 1.5 and so 2 KB, and 2048
    // bytes gives 2.5 and so 2 KB.
    return static_cast<std::int32_t>(dtime::roundHalfEven(static_cast<double>(bytes) / 1024 + 0.5));
}

namespace {
// Fixed rule of the marker bytes 3..29: the salt mixed with the position.
std::uint8_t markerByte(std::uint8_t salt, std::size_t i) {
    return static_cast<std::uint8_t>(salt * (i + 7) + i * i * 13 + 0x5A);
}
} // namespace

std::array<std::uint8_t, kAttachmentMarkerSize> makeAttachmentMarker(std::uint8_t salt) {
    std::array<std::uint8_t, kAttachmentMarkerSize> m{};
    m[0] = 255;
    m[1] = 0;
    m[2] = salt;
    for (std::size_t i = 3; i < m.size(); ++i)
        m[i] = markerByte(salt, i);
    return m;
}

bool isAttachmentMarker(std::span<const std::uint8_t> b) {
    // Any salt is accepted; only bytes 0 and 1 and the bytes derived from the salt are checked.
    if (b.size() < kAttachmentMarkerSize || b[0] != 255 || b[1] != 0) return false;
    for (std::size_t i = 3; i < kAttachmentMarkerSize; ++i)
        if (b[i] != markerByte(b[2], i)) return false;
    return true;
}

} // namespace qk::store
