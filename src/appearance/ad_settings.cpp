/*
 * Reads the advertisement settings from section "adset", falling back per key to the window's
 * defaults. It builds the page address with the book id and user as escaped query values, and
 * works out how much of the pause is left.
 */
#include "appearance/ad_settings.h"

#include <algorithm>
#include <charconv>

#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace qk::appearance {
namespace {

int numberOr(const IniFile& f, const char* key, int def) {
    const std::string v = gbk::trim(f.value("adset", key));
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Only a whole integer after trimming is taken; "", "12x", "+5" or an overflowing value gives
    // the default.
    return (v.empty() || ec != std::errc() || p != v.data() + v.size()) ? def : n;
}

// Names go into the address as query values: anything but unreserved bytes is escaped, so a
// user name cannot add parameters of its own.
std::string queryValue(std::string_view v) {
    // Example: a space becomes "%20" and a GBK byte 0xB0 becomes "%B0"; letters, digits and "-_.~"
    // pass through unchanged.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : v) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

AdSettings readAdSettings(const std::filesystem::path& txtIniFile) {
    const IniFile f = IniFile::load(txtIniFile);
    AdSettings s;
    s.readTime = numberOr(f, "readtime", 1);
    s.nextTime = numberOr(f, "nexttime", 360);
    // A negative "readjb" counts as 0.
    s.readLevel = std::max(numberOr(f, "readjb", 5), 0);
    s.closeTime = numberOr(f, "closetime", 5);
    s.width = numberOr(f, "adwidth", 0);
    s.height = numberOr(f, "adheight", 0);
    s.address = gbk::trim(f.value("adset", "adweb"));
    return s;
}

std::string adPageAddress(std::string_view adweb, std::string_view bookId, std::string_view user) {
    std::string a(adweb);
    // Example: "ad.asp" gets "?qkbkid=", while "ad.asp?a=1" gets "&qkbkid=".
    a += a.find('?') == std::string::npos ? "?qkbkid=" : "&qkbkid=";
    a += queryValue(bookId);
    a += "&qkuseid=";
    a += queryValue(user);
    return a;
}

std::optional<int> adPauseLeft(int nextTime, std::optional<long long> minutesSince) {
    if (!minutesSince) return std::nullopt;
    // The subtraction is done in long long, so a huge minutesSince cannot overflow; e.g. 360 - 400
    // = -40 gives nullopt.
    const long long left = nextTime - *minutesSince;
    if (left <= 0) return std::nullopt;
    return static_cast<int>(left);
}

} // namespace qk::appearance
