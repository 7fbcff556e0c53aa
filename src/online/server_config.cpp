/*
 * Converts the server configuration between its fixed-size record bytes and the ServerConfig
 * struct, and turns the server panel's typed values into a stored record. Encoding and decoding
 * visit the same serverconfig offset and maximum pairs in the same order, so a field added to one
 * must be added to the other. applyServerForm checks everything first and only then writes into
 * the record, so each early error return leaves the record untouched.
 */
#include "online/server_config.h"

#include "online/param_text.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"

namespace qk::online {

using namespace serverconfig;

std::string encodeServerConfig(const ServerConfig& c) {
    // The buffer starts as kServerConfigSize zeros, so every byte the writer does not touch stays
    // zero.
    std::string bytes(kServerConfigSize, '\0');
    RecordWriter w(bytes);
    w.str(kWebAddress, kWebAddressMax, c.webAddress);
    w.str(kFtpPath, kFtpPathMax, c.ftpPath);
    w.str(kFtpPassword, kFtpPasswordMax, c.ftpPassword);
    w.str(kHttpPath, kHttpPathMax, c.httpPath);
    w.i32(kFtpPort, c.ftpPort);
    w.str(kFtpUser, kFtpUserMax, c.ftpUser);
    w.i32(kSpaceLimit, c.spaceLimitMb);
    w.str(kBookId, kBookIdMax, c.bookId);
    return bytes;
}

ServerConfig decodeServerConfig(std::string_view bytes) {
    RecordReader r(bytes);
    ServerConfig c;
    c.webAddress = r.str(kWebAddress, kWebAddressMax);
    c.ftpPath = r.str(kFtpPath, kFtpPathMax);
    c.ftpPassword = r.str(kFtpPassword, kFtpPasswordMax);
    c.httpPath = r.str(kHttpPath, kHttpPathMax);
    c.ftpPort = r.i32(kFtpPort);
    c.ftpUser = r.str(kFtpUser, kFtpUserMax);
    c.spaceLimitMb = r.i32(kSpaceLimit);
    c.bookId = r.str(kBookId, kBookIdMax);
    return c;
}

namespace {

// Removes at most one leading and one trailing slash: "/wwwroot/book/" becomes "wwwroot/book", but
// "//a//" becomes "/a/".
std::string stripOneSlash(std::string s) {
    if (!s.empty() && s.front() == '/') s.erase(0, 1);
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

ServerFormResult applyServerForm(const ServerForm& form, ServerConfig& record) {
    ServerFormResult res;
    res.shown = form;

    std::string web = gbk::trim(form.webAddress);
    if (web.empty()) {
        res.status = Status::error("服务器名不能为空!");
        res.focusWebAddress = true;
        return res;
    }
    if (web.rfind("ftp://", 0) == 0) web.erase(0, 6);
    if (!web.empty() && web.back() == '/') web.pop_back();
    res.shown.webAddress = web;

    std::string http = gbk::trim(form.httpPath);
    if (http.empty()) {
        res.status = Status::error("路径不能为空!");
        return res;
    }
    // The search uses the untrimmed FTP path but the trimmed HTTP path: with ftpPath
    // "/wwwroot/book/" and httpPath "book", at is 9 and siteRootPart is "/wwwroot/".
    std::size_t at = gbk::find(form.ftpPath, http);
    if (at == std::string::npos) {
        res.status = Status::error("http路径要包含在ftp路径中!");
        return res;
    }
    res.siteRootPart = form.ftpPath.substr(0, at);

    std::string ftp = stripOneSlash(form.ftpPath);
    http = stripOneSlash(http);
    res.shown.ftpPath = ftp;
    res.shown.httpPath = http;

    // From here on the record changes; oldFtpPath keeps the previous value for the caller.
    res.oldFtpPath = record.ftpPath;
    record.webAddress = gbk::cut(web, kWebAddressMax);
    record.ftpPath = gbk::cut(ftp, kFtpPathMax);
    long long space = 0;
    // An unreadable space value, or one outside int32, stores 0 (no limit) while the shown box
    // stays as typed.
    record.spaceLimitMb =
        parseDecimal(form.space, space) && space >= INT32_MIN && space <= INT32_MAX
            ? static_cast<std::int32_t>(space)
            : 0;
    if (!form.ftpPassword.empty()) record.ftpPassword = gbk::cut(form.ftpPassword, kFtpPasswordMax);
    record.httpPath = gbk::cut(http, kHttpPathMax);
    record.ftpUser = gbk::cut(form.ftpUser, kFtpUserMax);
    long long port = 0;
    // An unreadable or out-of-range port falls back to 21 in both the record and the shown box;
    // bookId is never touched by the form.
    if (parseDecimal(form.port, port) && port >= INT32_MIN && port <= INT32_MAX) {
        record.ftpPort = static_cast<std::int32_t>(port);
    } else {
        record.ftpPort = 21;
        res.shown.port = "21";
    }
    return res;
}

} // namespace qk::online
