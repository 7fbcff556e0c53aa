/*
 * Fetches a published book's entry data through the book's checking page and reports whether the
 * server refused it. The data is downloaded in stamp-comparing mode. Unless the local copy was
 * already current, a second probe request to the same address returns the page's verdict and the
 * reader's points. A refusal that comes with anything but a new copy clears the result's file, so
 * the caller has nothing to show.
 */
#include "online/download/checked_download.h"

#include "online/param_text.h"
#include "online/url_util.h"

namespace qk::online {

std::string checkedAddress(std::string_view bookAddress, std::string_view sid,
                           std::string_view dataName) {
    // The name goes out query-encoded with ".zip" added. The address therefore ends in ".zip", and
    // downloadAddress in stamp mode appends nothing more.
    return url::join(bookAddress, "userlogin/getdata.asp") + "?sid=" + url::encodeQueryValue(sid) +
           "&f=" + url::encodeQueryValue(std::string(dataName) + ".zip");
}

CheckedDownload checkedDownload(HttpClient& http, const DownloadContext& ctx,
                                std::string_view bookAddress, std::string_view sid,
                                std::string_view dataName, const std::filesystem::path& local) {
    CheckedDownload c;
    const std::string address = checkedAddress(bookAddress, sid, dataName);
    c.download = fileftpdown(http, ctx, address, local, 0, kCompareStamp);
    // A current local copy needs no verdict, so no probe is sent.
    if (c.download.outcome == kLocalCurrent) return c;
    // The probe sends no data and costs nothing: it tells the refusal, or the points left.
    HttpReply probe;
    (void)http.get(address + "&probe=1", probe);
    const std::string answer = getparams(paramMarker("getdata"), probe.body);
    // Points are read only with "ok" or "nopoints"; otherwise they stay -1.
    if (answer == "ok" || answer == "nopoints") c.points = getparamInt("totaljf", probe.body, -1);
    // A new copy is never withdrawn. For example, an unreachable download with the answer
    // "nologin" becomes refused, with no file and the re-login text as its error.
    if (c.download.outcome != kNewCopy && !answer.empty() && answer != "ok") {
        c.refused = true;
        c.reason = answer;
        c.download.file.clear();
        c.download.error = refusalText(answer);
    }
    return c;
}

std::string refusalText(std::string_view reason) {
    if (reason == "nologin") return "登录已失效，请重新登录后再阅读!";
    if (reason == "nopoints") return "积分不够，不能阅读该目录，请与作者联系！";
    if (reason == "norights") return "没有阅读该目录的权限!";
    if (reason == "noentry" || reason == "nofile") return "服务器上没有该目录的数据!";
    // An unknown reason is shown with the server's own word appended.
    return "服务器拒绝了该目录的数据:" + std::string(reason);
}

} // namespace qk::online
