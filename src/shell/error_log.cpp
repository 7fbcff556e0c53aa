/*
 * Builds the error message shown to the user and appends it, with a timestamp, to a log file. The
 * support address comes from the book's about file when that file names one, otherwise from the
 * program settings, and finally from a built-in default. reportError ties the message and the
 * logging together.
 */
#include "shell/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace fs = std::filesystem;

namespace qk {

std::string noticeCaptionGbk() {
    // Converted once, on the first call; each call returns a copy.
    static const std::string caption = gbk::fromUtf8(kNoticeCaption);
    return caption;
}

std::string supportAddress(const fs::path& programSettingsFile) {
    std::string v = gbk::trim(readinifile(programSettingsFile, kSupportSection, kSupportEmailKey,
                                          kDefaultSupportAddress));
    // A value that is empty after trimming also falls back to the default.
    return v.empty() ? std::string(kDefaultSupportAddress) : v;
}

std::string supportAddress(const fs::path& programSettingsFile, const fs::path& bookAboutFile) {
    std::string telqq = gbk::trim(readinifile(bookAboutFile, "wsabout", "telqq", ""));
    return telqq.empty() ? supportAddress(programSettingsFile) : telqq;
}

std::string errorMessageText(int number, std::string_view textGbk, std::string_view supportGbk) {
    static const std::string head = gbk::fromUtf8("异常X ");
    static const std::string contact = gbk::fromUtf8("，请与软件作者联系!E-mail:");
    std::string msg = head;
    if (number > 0) msg += std::to_string(number);
    // Text under 5 bytes goes inline after the number, and longer text goes on its own line after
    // the contact part. Example: number 3 and text "ab" give head, "3", "ab", contact, address,
    // "!".
    const bool shortText = textGbk.size() < 5;
    if (shortText) msg += textGbk;
    msg += contact;
    msg += supportGbk;
    msg += "!";
    if (!shortText) {
        msg += "\n";
        msg += textGbk;
    }
    return msg;
}

std::string errorLogRecord(std::string_view messageGbk, double when) {
    return std::string(messageGbk) + "  " + dtime::formatStandard(when);
}

Status appendErrorLog(const fs::path& logFile, std::string_view messageGbk, double when) {
    std::string line;
    // Each CR is dropped, each LF becomes CRLF, and the record ends with CRLF, so "a\r\nb" is
    // written as "a\r\nb\r\n".
    for (char c : errorLogRecord(messageGbk, when)) {
        if (c == '\r') continue;
        if (c == '\n') line += '\r';
        line += c;
    }
    line += "\r\n";
    if (logFile.has_parent_path()) fileutil::ensureDir(logFile.parent_path());
    // Appending keeps earlier records even if two runs report at once.
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return Status::error("cannot open " + logFile.string());
    const char* p = line.data();
    std::size_t left = line.size();
    // write may take only part of the buffer, so the loop continues from where it stopped.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ::close(fd);
            return Status::error("cannot write " + logFile.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return {};
}

std::string reportError(const fs::path& home, int number, std::string_view textGbk,
                        std::string_view supportGbk) {
    std::string msg = errorMessageText(number, textGbk, supportGbk);
    (void)appendErrorLog(home / kErrorLogName, msg, dtime::now());
    return msg;
}

} // namespace qk
