#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// Failure reports: the text shown in the message box and the line appended to "qkerror.txt".
// Message texts are GBK; the UI converts them for display.
namespace qk {

// The program's notice caption (UTF-8, for the UI) and its GBK form.
inline constexpr const char* kNoticeCaption = "提示 2.4.3";
inline constexpr const char* kForeignNoticeCaption = "QKDX 2.4.3";
std::string noticeCaptionGbk();

inline constexpr const char* kErrorLogName = "qkerror.txt";

// Where the support address is kept: "inifile.ini" [support] email. A book's about settings
// ("telqq" of "inipzs") replace it while that book is open.
inline constexpr const char* kSupportSection = "support";
inline constexpr const char* kSupportEmailKey = "email";
inline constexpr const char* kDefaultSupportAddress = "qkbook@example.org";
// The support address from the program settings file (GBK), the default when unset.
std::string supportAddress(const std::filesystem::path& programSettingsFile);
// The same while a book is open: a non-empty "telqq" in the book's about file ("inipzs",
// section "wsabout") takes its place.
std::string supportAddress(const std::filesystem::path& programSettingsFile,
                           const std::filesystem::path& bookAboutFile);

// "异常X " + n (only when n > 0), then t when t is shorter than 5 bytes, then
// "，请与软件作者联系!E-mail:" + address + "!", then, for a longer t, a line feed and t.
// All GBK.
std::string errorMessageText(int number, std::string_view textGbk, std::string_view supportGbk);

// One log record: message, two blanks, the time "yyyy-mm-dd hh:nn:ss" (no line end).
std::string errorLogRecord(std::string_view messageGbk, double when);

// Appends the record to the log with CR LF line ends (line feeds inside the message become
// CR LF too). The folder is created; failures are returned, never thrown.
Status appendErrorLog(const std::filesystem::path& logFile, std::string_view messageGbk,
                      double when);

// Builds the message, appends it to home/qkerror.txt and returns the message (GBK) for the box.
std::string reportError(const std::filesystem::path& home, int number, std::string_view textGbk,
                        std::string_view supportGbk);

} // namespace qk
