/*
 * Converts between day-count doubles and calendar parts by mapping each date to a day count from
 * 1970-01-01, shifted by kEpochOffset. encode and decode are inverses up to millisecond rounding.
 * now and fileModifiedDays read the clock or a file's time as local time and encode it, and format
 * and parseStandard turn values into text and back.
 */
#include "shell/delphi_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qk::dtime {
namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // The year is moved back for January and February, so each year runs from March to February
    // and the leap day falls last. For 1970-01-01 this gives era 4 and doe 135080, so the result
    // is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, using the same March-based years and 400-year eras; z 0 gives
// 1970, 1, 1.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::int64_t kEpochOffset = 25569; // 1970-01-01 as a day count since 1899-12-30

} // namespace

double encode(const DateTimeParts& p) {
    double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) + kEpochOffset);
    // Example: 06:00 is 21600000 of 86400000 ms, so 1970-01-01 06:00 encodes as 25569.25.
    double frac =
        (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.msec) / 86400000.0;
    // Delphi keeps the fraction positive in magnitude for dates before 1899-12-30.
    return days >= 0 ? days + frac : days - frac;
}

DateTimeParts decode(double v) {
    DateTimeParts p;
    // Truncating toward zero and taking the absolute fraction let negative values decode the same
    // way encode built them.
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    auto ms = static_cast<std::int64_t>(std::llround(frac * 86400000.0));
    // Rounding can reach a full day, as for a fraction just under 1. The day then moves one step
    // away from zero and the time becomes 00:00:00.000.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += v >= 0 ? 1 : -1;
    }
    civilFromDays(static_cast<std::int64_t>(whole) - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

double now() {
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    // The milliseconds come from the clock directly, since to_time_t drops them.
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&secs, &local);
    return encode({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, static_cast<int>(ms)});
}

std::optional<double> fileModifiedDays(const std::filesystem::path& file) {
    using namespace std::chrono;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    // file_clock::to_sys needs C++20; the time is kept to whole seconds, with msec 0.
    const std::time_t secs = system_clock::to_time_t(
        time_point_cast<system_clock::duration>(file_clock::to_sys(written)));
    std::tm local{};
    localtime_r(&secs, &local);
    return encode({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, 0});
}

std::string format(double days, std::string_view pic) {
    DateTimeParts p = decode(days);
    std::string out;
    char buf[16];
    auto put = [&](int value, int width) {
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        out += buf;
    };
    for (std::size_t i = 0; i < pic.size();) {
        // Tokens are tried longest first at each position, so "yyyy" wins over "yy". "mm" is
        // always the month (minutes are "nn"), and a lone "y" or "m" is copied as written.
        auto starts = [&](std::string_view tok) { return pic.substr(i, tok.size()) == tok; };
        if (starts("yyyy")) {
            put(p.year, 4);
            i += 4;
        } else if (starts("yy")) {
            put(p.year % 100, 2);
            i += 2;
        } else if (starts("mm")) {
            put(p.month, 2);
            i += 2;
        } else if (starts("dd")) {
            put(p.day, 2);
            i += 2;
        } else if (starts("hh")) {
            put(p.hour, 2);
            i += 2;
        } else if (starts("nn")) {
            put(p.minute, 2);
            i += 2;
        } else if (starts("ss")) {
            put(p.second, 2);
            i += 2;
        } else if (starts("zzz")) {
            put(p.msec, 3);
            i += 3;
        } else {
            out += pic[i++];
        }
    }
    return out;
}

bool parseStandard(std::string_view text, double& out) {
    DateTimeParts p;
    int n = 0;
    std::string s(text);
    for (char& c : s)
        if (c == '/') c = '-';
    // Any text after the seconds is ignored.
    int matched = std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%n", &p.year, &p.month, &p.day, &p.hour,
                              &p.minute, &p.second, &n);
    if (matched < 3) return false;
    // Three to five fields mean a date without a complete time, so a partial time such as "10:30"
    // is dropped and the value is midnight.
    if (matched < 6) p.hour = p.minute = p.second = 0;
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour < 0 || p.hour > 23 ||
        p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59)
        return false;
    out = encode(p);
    return true;
}

std::int64_t roundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which is nearest-even by default: 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(v));
}

} // namespace qk::dtime
