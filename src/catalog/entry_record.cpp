#include "catalog/entry_record.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "shell/delphi_time.h"

namespace qk::catalog {

namespace {

std::mt19937_64& rng() {
    thread_local std::mt19937_64 engine{[] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }()};
    return engine;
}

std::uint8_t randomBelow(unsigned bound) {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<unsigned>(0, bound - 1)(rng()));
}

} // namespace

EntryRecord EntryRecord::fromBytes(std::span<const std::uint8_t> src) {
    EntryRecord r;
    std::copy_n(src.begin(), std::min(src.size(), kRecordSize), r.bytes_.begin());
    return r;
}

EntryRecord EntryRecord::fromBytes(std::string_view src) {
    return fromBytes(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(src.data()), src.size()));
}

EntryRecord EntryRecord::makeNew(const NewEntryOptions& opt) {
    EntryRecord r;
    r.setEntryId(newEntryId());
    r.setVersion(kCurrentRecordVersion);
    std::string now = dtime::formatStandard(opt.now != 0 ? opt.now : dtime::now());
    r.setCreated(now);
    r.setModified(now);
    r.setDataLength(0);
    // Password area: a small random marker (not protected) and filler, as a block would look.
    r.bytes_[rec::kPasswordMarker] = randomBelow(20);
    r.bytes_[rec::kPasswordMarker + 1] = randomBelow(20);
    r.setCreator(opt.creator);
    r.setImageIndex(opt.imageIndex);
    r.setSelectedImageIndex(opt.selectedImageIndex);
    r.setFontSize(10);
    r.setContentKind(opt.richTextActive ? 0 : 10);
    // The creation code sets 10 when the word-wrap option is off and leaves it unset otherwise;
    // both mean "wrap", so every new entry starts with wrapping on.
    r.setWordWrap(10);
    r.setSubfolder(subfolderForNewEntry(opt.entriesBefore));
    return r;
}

void EntryRecord::clearRunFlags() {
    std::fill_n(bytes_.begin() + rec::kRunFlags, rec::kRunFlagsSize, 0);
}

void EntryRecord::upgradeVersion() {
    std::uint8_t v = version();
    if (v < 2) setPoints(0);
    if (v < 3) {
        std::fill(bytes_.begin() + rec::kSaveTime, bytes_.end(), 0);
        // Without the new version the times would be wiped again at every load.
        setVersion(kCurrentRecordVersion);
    }
}

std::string EntryRecord::subfolderText(char separator) const {
    if (subfolder() == 0) return {};
    return std::to_string(subfolder()) + separator;
}

std::string EntryRecord::dataFileName(char separator) const {
    return subfolderText(separator) + entryId();
}

std::string newEntryId() {
    std::uint64_t a = rng()(), b = rng()();
    // Version 4 / variant bits as a GUID generator sets them.
    a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buf;
}

std::uint8_t subfolderForNewEntry(std::size_t entriesBefore) {
    auto n = dtime::roundHalfEven(static_cast<double>(entriesBefore) / 500.0) + 1;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(n, 1, 255));
}

} // namespace qk::catalog
