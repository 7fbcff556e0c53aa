/*
 * Stores an entry's text-link targets in one flat string and reads and edits that string in place.
 * Each record is kStart, the link text, kSep, a three-digit byte length, the target and kEnd.
 * encodeLinkRecord builds a record, readTarget parses one from its length field, and locate,
 * target, set and records all scan raw_ with these two helpers. getlinkstr works on per-character
 * colours to recover the link text under a caret.
 */
#include "view/links/link_table.h"

#include <algorithm>

#include "shell/gbk.h"

namespace qk::view {

namespace {
constexpr std::string_view kStart = "??link!!";
constexpr std::string_view kSep = "!@";
constexpr std::string_view kEnd = "!!end??";

// Reads exactly three ASCII digits into value, giving 0 to 999. It fails when fewer than three
// bytes remain or any byte is not a digit.
bool threeDigits(std::string_view s, std::size_t at, std::size_t& value) {
    if (at + 3 > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + static_cast<std::size_t>(s[i] - '0');
    }
    return true;
}

// Target of a record whose length field starts at `at`; `end` receives the record's end.
std::optional<std::string> readTarget(std::string_view raw, std::size_t at, std::size_t& end) {
    std::size_t len = 0;
    if (!threeDigits(raw, at, len)) return std::nullopt;
    std::size_t t = at + 3;
    if (t + len <= raw.size() && raw.substr(t + len, kEnd.size()) == kEnd) {
        end = t + len + kEnd.size();
        return std::string(raw.substr(t, len));
    }
    // A length that does not line up (counted another way): fall back to the end mark.
    std::size_t e = gbk::find(raw, kEnd, t);
    if (e == std::string_view::npos) return std::nullopt;
    end = e + kEnd.size();
    return std::string(raw.substr(t, e - t));
}

} // namespace

LinkKind linkKindOfColour(std::uint32_t c) {
    if (c == kCatalogLinkColour) return LinkKind::Catalog;
    if (c == kWebLinkColour) return LinkKind::Web;
    if (c == kFileLinkColour) return LinkKind::File;
    if (c == kAnnotationColour) return LinkKind::Annotation;
    return LinkKind::None;
}

std::uint32_t colourOfLinkKind(LinkKind k) {
    switch (k) {
    case LinkKind::Catalog:
        return kCatalogLinkColour;
    case LinkKind::Web:
        return kWebLinkColour;
    case LinkKind::File:
        return kFileLinkColour;
    case LinkKind::Annotation:
        return kAnnotationColour;
    case LinkKind::None:
        break;
    }
    return 0;
}

std::optional<std::string> encodeLinkRecord(std::string_view linkText, std::string_view target) {
    std::string text = gbk::trim(linkText);
    std::string t = gbk::trim(target);
    if (text.empty() || t.size() >= 1000) return std::nullopt;
    // The length is zero-padded, so "Go" linked to "abc" encodes as kStart "Go" kSep "003abc"
    // kEnd. The earlier check keeps the target at three digits or fewer.
    std::string len = std::to_string(t.size());
    while (len.size() < 3)
        len.insert(len.begin(), '0');
    return std::string(kStart) + text + std::string(kSep) + len + t + std::string(kEnd);
}

bool LinkTable::hasMarker() const {
    // The test ignores case, so both "Haslink" from set and "haslink" from ensureMarker count as a
    // marker.
    return raw_.size() >= 7 && gbk::lower(std::string_view(raw_).substr(0, 7)) == "haslink";
}

std::pair<std::size_t, std::size_t> LinkTable::locate(std::string_view linkText) const {
    // The key ends with kSep, so looking up "Go" never hits the record for "Gone". A key whose
    // target does not parse counts as no record.
    std::string key = std::string(kStart) + gbk::trim(linkText) + std::string(kSep);
    std::size_t at = gbk::find(raw_, key);
    if (at == std::string::npos) return {std::string::npos, 0};
    std::size_t end = 0;
    if (!readTarget(raw_, at + key.size(), end)) return {std::string::npos, 0};
    return {at, end};
}

std::optional<std::string> LinkTable::target(std::string_view linkText) const {
    auto [at, end] = locate(linkText);
    if (at == std::string::npos) return std::nullopt;
    std::string key = std::string(kStart) + gbk::trim(linkText) + std::string(kSep);
    std::size_t e = 0;
    return readTarget(raw_, at + key.size(), e);
}

Status LinkTable::set(std::string_view linkText, std::string_view target) {
    std::string t = gbk::trim(target);
    std::optional<std::string> record;
    // An empty trimmed target leaves record unset. That deletes an existing record, and does
    // nothing when there is none.
    if (!t.empty()) {
        record = encodeLinkRecord(linkText, t);
        if (!record)
            return Status::error("link target too long (1000 bytes or more) or no link text");
    }
    auto [at, end] = locate(linkText);
    if (at != std::string::npos) {
        raw_.replace(at, end - at, record ? *record : std::string());
        return {};
    }
    if (!record) return {};
    if (!hasMarker()) raw_ = "Haslink" + raw_;
    raw_ += *record;
    return {};
}

void LinkTable::ensureMarker() {
    if (raw_.empty()) raw_ = "haslink";
}

std::vector<LinkTable::Record> LinkTable::records() const {
    std::vector<Record> out;
    std::size_t pos = 0;
    while (true) {
        // Scanning resumes after each record's end. The first record that does not parse stops the
        // scan, and later records are not returned.
        std::size_t at = gbk::find(raw_, kStart, pos);
        if (at == std::string::npos) break;
        std::size_t sep = gbk::find(raw_, kSep, at + kStart.size());
        if (sep == std::string::npos) break;
        std::size_t end = 0;
        auto t = readTarget(raw_, sep + kSep.size(), end);
        if (!t) break;
        out.push_back({raw_.substr(at + kStart.size(), sep - at - kStart.size()), *t});
        pos = end;
    }
    return out;
}

std::string getlinkstr(std::string_view text, const std::vector<std::uint32_t>& colours,
                       std::size_t caret, std::uint32_t colour) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = gbk::charLength(text, i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    // Anything past the shorter of the text and the colour list is ignored, and the caret is
    // clamped to that count.
    const std::size_t count = std::min(chars.size(), colours.size());
    if (caret > count) caret = count;
    auto isBreak = [&](std::size_t i) { return chars[i] == "\r" || chars[i] == "\n"; };
    auto matches = [&](std::size_t i) { return colours[i] == colour && !isBreak(i); };

    // Example: characters "x","L","i","n","k" with colours 0,c,c,c,c and caret 2. The backward
    // walk stops at 1 and the forward walk reaches 5, giving "Link". A CR or LF always ends the
    // run.
    std::size_t begin = caret;
    for (std::size_t steps = 0; begin > 0 && steps < 1000 && matches(begin - 1); ++steps)
        --begin;
    std::size_t end = caret;
    for (std::size_t steps = 0; end < count && steps < 500 && matches(end); ++steps)
        ++end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i)
        out.append(chars[i]);
    return gbk::trim(out);
}

} // namespace qk::view
