#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Times as the stored formats keep them: a double counting days since 1899-12-30,
// the fraction being the time of day (local time, as the user's clock shows it).
namespace qk::dtime {

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

double now();
// A file's modification time in local days; nothing when it cannot be read.
std::optional<double> fileModifiedDays(const std::filesystem::path& file);
double encode(const DateTimeParts& p);
DateTimeParts decode(double days);

// Formats with the Delphi picture letters the stored texts use:
// yyyy yy mm dd hh nn ss zzz; any other character is copied.
// "yyyy-mm-dd hh:nn:ss" is the record form; "yyyyddmmhhnnsszzz" makes book ids.
std::string format(double days, std::string_view picture);
inline std::string formatStandard(double days) {
    return format(days, "yyyy-mm-dd hh:nn:ss");
}

// Parses "yyyy-mm-dd hh:nn:ss" (time part optional, '/' accepted); false on bad text.
bool parseStandard(std::string_view text, double& out);

// Delphi Round: halves go to the even neighbour.
std::int64_t roundHalfEven(double v);

// The stored day counts advance by exactly this much on each save of a catalog or data file.
inline constexpr double kSaveStep = 0.01;

} // namespace qk::dtime
