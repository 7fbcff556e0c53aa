/*
 * Decides at start-up whether to ask an update script for a newer program, and what its answer
 * leads to. testupsoft first consults the time stamp through versionCheckDue. It then asks each
 * address with jcnewversion, which fetches the reply, takes its "softpath" parameter and sorts it
 * with classifySoftpath. testupsoft turns the resulting numeric answer into a CheckOutcome for the
 * window. The stamp, an ini key in stampFile, is the only state kept between runs: jcnewversion
 * writes it for every answered request except a newer version found in a read-only location.
 */
#include "bookexe/update_check.h"

#include <cmath>

#include "online/login_support.h"
#include "online/param_text.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace qk::bookexe {

namespace {

constexpr const char* kHint = "\xCC\xE1\xCA\xBE";  // 提示
constexpr const char* kForce = "\xC7\xBF\xD6\xC6"; // 强制
constexpr double kCheckInterval = 0.01;            // days (14.4 minutes)

} // namespace

// The file-type test runs before the prefix tests. For example, "Setup.EXE" lowers to "exe" and is
// a download with the whole text as its address. "a.ex " trims to "ex" and is not. An empty value
// stays none.
SoftpathReply classifySoftpath(std::string_view softpath) {
    SoftpathReply r;
    if (softpath.empty()) return r;
    const std::string tail =
        gbk::trim(gbk::lower(softpath.substr(softpath.size() >= 3 ? softpath.size() - 3 : 0)));
    if (tail == "exe" || tail == "rar" || tail == "zip") {
        r.kind = Softpath::download;
        r.address = std::string(softpath);
    } else if (softpath.starts_with(kHint)) {
        r.kind = Softpath::hint;
        r.address = std::string(softpath.substr(4));
    } else if (softpath.starts_with(kForce)) {
        r.kind = Softpath::force;
        r.address = std::string(softpath.substr(4));
    } else {
        // Text that matches nothing gives other with an empty address; only an empty value leaves
        // none.
        r.kind = Softpath::other;
    }
    return r;
}

std::string versionCheckAddress(std::string_view bookAddress, std::string_view version) {
    std::string a(bookAddress);
    if (!a.empty() && a.back() != '/') a.push_back('/');
    return a + "softupdate/softup.asp?softver=" + std::string(version);
}

// A missing key, empty text, or text that does not start with a number makes the check due. The
// difference is absolute, so a stamp far in the future also makes it due. For example, stamp
// 100.000 and now 100.005 differ by 0.005, which is below the interval, so the check is not due.
bool versionCheckDue(const std::filesystem::path& stampFile, double now) {
    const std::string text = readinifile(stampFile, "softup", "uptime");
    char* end = nullptr;
    const double stamp = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str()) return true;
    return std::fabs(now - stamp) >= kCheckInterval;
}

void writeVersionCheckStamp(const std::filesystem::path& stampFile, double now) {
    char buf[64];
    // Eight decimals keep the day fraction to under a millisecond, which is far finer than the
    // interval.
    std::snprintf(buf, sizeof buf, "%.8f", now);
    writeinifile(stampFile, "softup", "uptime", buf);
}

VersionCheck jcnewversion(online::HttpClient& http, const std::string& address,
                          const std::filesystem::path& stampFile, bool writableLocation,
                          double now) {
    VersionCheck c;
    online::HttpReply reply;
    // A failed request writes no stamp, so the next start asks again. An error text containing
    // "resolve" in any case gives 3, which is the only answer that lets testupsoft try the next
    // address.
    if (Status s = http.get(address, reply); !s) {
        c.error = s.message();
        const std::string lower = gbk::lower(c.error);
        c.answer = lower.find("resolve") != std::string::npos ? 3 : 2;
        return c;
    }
    c.reply = classifySoftpath(online::getparams(online::paramMarker("softpath"), reply.body));
    // An empty softpath still counts as an answer: the stamp is written, and answer 2 lets the
    // login go on.
    if (c.reply.kind == Softpath::none) {
        writeVersionCheckStamp(stampFile, now);
        c.answer = 2;
        return c;
    }
    // A newer version in a read-only location writes no stamp, so it is reported again at every
    // start.
    if (!writableLocation) {
        c.answer = 0;
        return c;
    }
    writeVersionCheckStamp(stampFile, now);
    c.answer = 1;
    return c;
}

std::vector<std::string> authorCheckAddresses(const std::filesystem::path& homeFolder,
                                              std::string_view version) {
    const std::string query = "?softver=" + std::string(version) + "&oem=0";
    std::vector<std::string> out{online::serviceAddress(homeFolder) + "softup.asp" + query};
    const std::string second =
        gbk::trim(readinifile(homeFolder / "inifile.ini", "service", "update2"));
    if (!second.empty()) out.push_back(second + query);
    return out;
}

StartCheck testupsoft(online::HttpClient& http, const StartCheckInput& in) {
    StartCheck out;
    out.textNumber = in.reader ? 2 : 1;
    // No addresses, or a stamp younger than the interval, gives goOn without any request.
    if (in.addresses.empty() || !versionCheckDue(in.stampFile, in.now)) return out;
    VersionCheck c;
    // After the loop, c holds the last request's result, so a host missing at every address leads
    // to networkDown or proxyNote.
    for (const std::string& address : in.addresses) {
        c = jcnewversion(http, address, in.stampFile, in.writableLocation, in.now);
        // A reader who may read offline goes on whatever failed.
        if (!c.error.empty() && in.reader && in.offlineReading) {
            out.error = c.error;
            return out;
        }
        if (c.answer != 3) break;
    }
    out.reply = c.reply;
    out.error = c.error;
    // Answer 2 takes the default branch and keeps goOn, with any failure text still in error.
    switch (c.answer) {
    case 0:
        out.outcome = CheckOutcome::readOnly;
        break;
    case 1:
        out.outcome = CheckOutcome::update;
        break;
    case 3:
        out.outcome = in.proxyOrNoTest ? CheckOutcome::proxyNote : CheckOutcome::networkDown;
        break;
    default:
        break;
    }
    return out;
}

} // namespace qk::bookexe
