/*
 * Reads, creates and writes a book's fixed-size "bookstart1" record. The raw record stays in
 * StartSettings::bytes, and the named fields are decoded from fixed offsets. Writing starts from
 * those bytes and patches back only the writable fields, so bytes this code does not name travel
 * unchanged. Reading falls back to the given defaults on a short, missing or unreadable file, and
 * saving stores the window placement before the atomic write.
 */
#include "shell/start_settings.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/record_codec.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

using O = StartSettings::Offsets;

// Only the window and splash integers and the two strings are written; the read-only fields such
// as bookName keep whatever the bytes hold.
void encodeFields(const StartSettings& s, std::string& bytes) {
    RecordWriter w(bytes);
    w.i32(O::windowLeft, s.windowLeft);
    w.i32(O::windowTop, s.windowTop);
    w.i32(O::windowWidth, s.windowWidth);
    w.i32(O::windowHeight, s.windowHeight);
    w.i32(O::splashTime1, s.splashTime1);
    w.i32(O::splashTime2, s.splashTime2);
    // Strings are rewritten only when changed, so an odd length byte read from a file survives.
    RecordReader r(bytes);
    if (r.str(O::notesFileName, StartSettings::kNotesFileNameMax) != s.notesFileName)
        w.str(O::notesFileName, StartSettings::kNotesFileNameMax, s.notesFileName);
    // The reader sees the same bytes the writer patches, so an unchanged GUID leaves its original
    // length byte and padding in place.
    if (r.str(O::bookGuid, StartSettings::kGuidMax) != s.bookGuid)
        w.str(O::bookGuid, StartSettings::kGuidMax, s.bookGuid);
}

} // namespace

std::string makeGuidText() {
    unsigned char b[16] = {};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    // Sixteen bytes come from /dev/urandom, and std::random_device fills them when that read
    // fails.
    if (!urandom.read(reinterpret_cast<char*>(b), sizeof b)) {
        std::random_device rd;
        for (auto& c : b)
            c = static_cast<unsigned char>(rd());
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant 1
    // 32 hex digits, 4 dashes and 2 braces make 38 characters, which fit in 40 with the
    // terminator.
    char text[40];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

StartSettings newBookStartSettings(double when) {
    StartSettings s;
    s.bookGuid = makeGuidText();
    // Twelve digits plus ".bj" make 15 bytes, within the 20-byte string field.
    s.notesFileName = dtime::format(when, "yymmddhhnnss") + ".bj";
    // Encoding into the zeroed default bytes means a record saved unchanged already holds the GUID
    // and the notes name.
    encodeFields(s, s.bytes);
    return s;
}

StartSettings decodeStartSettings(std::string_view fileContent, const StartSettings& base) {
    // A short content returns base whole, including its bytes; longer content is cut to the record
    // size.
    if (fileContent.size() < StartSettings::kSize) return base;
    StartSettings s;
    s.bytes.assign(fileContent.substr(0, StartSettings::kSize));
    RecordReader r(s.bytes);
    s.windowLeft = r.i32(O::windowLeft);
    s.windowTop = r.i32(O::windowTop);
    s.windowWidth = r.i32(O::windowWidth);
    s.windowHeight = r.i32(O::windowHeight);
    s.splashTime1 = r.i32(O::splashTime1);
    s.splashTime2 = r.i32(O::splashTime2);
    s.notesFileName = r.str(O::notesFileName, StartSettings::kNotesFileNameMax);
    s.bookGuid = r.str(O::bookGuid, StartSettings::kGuidMax);
    s.bookName = r.str(O::bookName, StartSettings::kBookNameMax);
    s.bookVersion = r.str(O::bookVersion, StartSettings::kBookVersionMax);
    s.autoScrollOff = r.u8(O::autoScrollOff) != 0;
    s.scrollInterval = r.u8(O::scrollInterval);
    s.pictureFitMode = r.u8(O::pictureFitMode);
    s.hideZoomButtons = r.u8(O::hideZoomButtons) != 0;
    // A negative stored entry is clamped, e.g. -1 becomes 0.
    s.homeEntry = std::max<std::int32_t>(0, r.i32(O::homeEntry));
    return s;
}

std::string encodeStartSettings(const StartSettings& s) {
    std::string bytes = s.bytes;
    // Padding with zeros, or cutting, to the record size keeps every writer offset inside the
    // string.
    bytes.resize(StartSettings::kSize, '\0');
    encodeFields(s, bytes);
    return bytes;
}

void storeWindowPlacement(StartSettings& s, const WindowPlacement& w) {
    s.windowLeft = w.left;
    // For a maximised window the real top is lost; left, width and height are still kept.
    s.windowTop = w.maximised ? StartSettings::kMaximisedTop : w.top;
    s.windowWidth = w.width;
    s.windowHeight = w.height;
}

fs::path startSettingsFile(const fs::path& bookFolder) {
    return bookFolder / "db" / "upset" / "bookstart1";
}

StartSettings readfilestart1(const fs::path& file, const StartSettings& base) {
    try {
        std::string content;
        if (!fileutil::readFile(file, content)) return base;
        return decodeStartSettings(content, base);
    } catch (...) {
        return base;
    }
}

Status savefilestart1(StartSettings& s, const WindowPlacement& w, const fs::path& bookFolder) {
    try {
        // The placement is stored into the caller's record before encoding, so `s` keeps it even
        // when the write fails.
        storeWindowPlacement(s, w);
        return fileutil::writeFileAtomic(startSettingsFile(bookFolder), encodeStartSettings(s));
    } catch (const std::exception& e) {
        return Status::error(e.what());
    }
}

} // namespace qk
