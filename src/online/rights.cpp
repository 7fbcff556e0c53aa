/*
 * Turns the account service's login reply into Rights and checks reading against them. getmljbs
 * expands the reply's entry-level list into a ",a,b,...,0," lookup text. rightsFromReply reads the
 * levels, and in reader mode also that list and the points. canreaddata and sessionRights consume
 * the result, using the same comma-framed lookup.
 */
#include "online/rights.h"

#include "online/param_text.h"
#include "shell/gbk.h"

namespace qk::online {

namespace {

// Full-width comma and minus in GBK.
constexpr std::string_view kWideComma = "\xA3\xAC";
constexpr std::string_view kWideMinus = "\xA3\xAD";

long long boundOf(std::string_view s) {
    long long v = 0;
    // A bound that does not parse counts as 0.
    return parseDecimal(s, v) ? v : 0;
}

std::uint8_t levelOf(std::string_view key, std::string_view reply) {
    long long v = getparamInt(key, reply, 0);
    // A missing value, a non-number or a value outside 0..255 gives level 0.
    return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
}

} // namespace

std::string getmljbs(std::string_view list) {
    // Full-width separators become ASCII first, so "1－3，5" is treated like "1-3,5".
    std::string text = gbk::replaceAll(list, kWideComma, ",");
    text = gbk::replaceAll(text, kWideMinus, "-");
    std::string out = ",";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string_view item = std::string_view(text).substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        // The search for the dash starts at 1, so a leading "-" is taken as a sign and not as a
        // range.
        std::size_t dash = item.find('-', 1);
        if (dash != std::string_view::npos) {
            long long a = boundOf(item.substr(0, dash));
            long long b = boundOf(item.substr(dash + 1));
            // Levels are bytes: a range reaching outside 0..255 is cut there instead of
            // running for ever.
            if (a < 0) a = 0;
            if (b > 255) b = 255;
            // "1-3,5" gives ",1,2,3,5,0,". When the lower bound is above the upper one, the range
            // adds nothing.
            for (long long v = a; v <= b; ++v)
                out += std::to_string(v) + ",";
        } else {
            // A single item is copied as it stands, without any number check.
            out += std::string(item) + ",";
        }
    }
    // Level 0 is always listed at the end, so level-0 entries stay readable for every reader.
    out += "0,";
    return out;
}

Rights rightsFromReply(std::string_view reply, LoginMode mode) {
    Rights r;
    r.expiry = getparams(paramMarker("usedtime"), reply);
    r.displayName = getparams(paramMarker("loginname"), reply);
    r.email = getparams(paramMarker("email"), reply);
    r.readLevel = levelOf("isread", reply);
    r.editLevel = levelOf("isedit", reply);
    r.copyLevel = levelOf("copyjb", reply);
    r.printLevel = levelOf("printjb", reply);
    if (mode == LoginMode::reader) {
        r.entryLevels = getmljbs(getparams(paramMarker("mljbs"), reply));
        // Outside reader mode the entry levels stay empty and the points stay at their default.
        r.points = getparamInt("totaljf", reply, 0);
    }
    return r;
}

std::vector<std::pair<std::string, std::string>> rightsAsPairs(const Rights& r) {
    return {
        {"isread", std::to_string(r.readLevel)},
        {"isedit", std::to_string(r.editLevel)},
        {"copyjb", std::to_string(r.copyLevel)},
        {"printjb", std::to_string(r.printLevel)},
        {"mljbs", r.entryLevels},
        {"totaljf", std::to_string(r.points)},
        {"usedtime", r.expiry},
        {"loginname", r.displayName},
        {"email", r.email},
    };
}

ReadCheck canreaddata(const Rights& rights, LoginMode mode, std::uint8_t entryReadLevel,
                      std::uint8_t entryLevel) {
    // The read level is checked in both modes; the entry-level list is checked only for readers.
    if (rights.readLevel < entryReadLevel) return ReadCheck::belowReadLevel;
    if (mode == LoginMode::reader) {
        // The commas on both sides make level 1 match only ",1," and not ",12,".
        std::string item = "," + std::to_string(entryLevel) + ",";
        if (rights.entryLevels.find(item) == std::string::npos) return ReadCheck::levelNotListed;
    }
    return ReadCheck::allowed;
}

catalog::SessionRights sessionRights(const Rights& rights, LoginMode mode) {
    catalog::SessionRights s;
    s.readerMode = mode == LoginMode::reader;
    s.readLevel = rights.readLevel;
    s.editLevel = rights.editLevel;
    s.copyLevel = rights.copyLevel;
    s.printLevel = rights.printLevel;
    // Before a reader login the list is "0,", which lists nothing as a whole item; the catalog's
    // lookup text always carries level 0.
    s.entryLevels = !rights.entryLevels.empty() && rights.entryLevels.front() == ','
                        ? rights.entryLevels
                        : ",0,";
    return s;
}

} // namespace qk::online
