/*
 * Puts a successful login into force on a ServerState. An author takes the reply's keys and then
 * either loads the own-server configuration file (useset "1") or takes the service's space limit.
 * The server host and paths come from that configuration, from the book's parameter page (reader)
 * or from the login reply (author with useset "0"), and they form the paths in force. Authors then
 * read the published catalog layout and have their FTP account checked. Messages and choices for
 * the window come back in LoginSetupResult.
 */
#include "online/login_setup.h"

#include "online/book_keys.h"
#include "online/config_file.h"
#include "online/param_text.h"
#include "online/paths_in_force.h"
#include "online/url_util.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"

namespace qk::online {

namespace {

// Step 13, own server: the configuration file, given a book id when it has none.
void loadOwnConfiguration(LoginSetupResult& res, ServerState& state, FtpConnection& work) {
    std::filesystem::path file;
    std::error_code ec;
    if (!configFilePath(state.settingsFolder, state.userId, file) ||
        !std::filesystem::exists(file, ec)) {
        // Empty paths make setupAfterLogin report that a server configuration is needed.
        state.paths = {};
        return;
    }
    if (Status st = loadpzfile(file, state, work); !st) {
        // An unreadable file is treated like a missing one: the panel asks for a configuration.
        state.paths = {};
        res.notice = st.message();
        return;
    }
    state.spaceLimitMb = state.record.spaceLimitMb;
    if (state.record.bookId.empty()) {
        // The new book id is the user id followed by the current time to the millisecond;
        // bookIdMade tells whether saving it back succeeded.
        state.record.bookId = state.userId + dtime::format(dtime::now(), "yyyyddmmhhnnsszzz");
        state.bookId = state.record.bookId;
        res.bookIdMade = saveloginset(state.record, file, state.keys).ok();
    }
}

} // namespace

LoginSetupResult setupAfterLogin(const LoginResult& login, LoginMode mode,
                                 std::string_view bookAddress, ServerState& state,
                                 FtpConnection& work, HttpClient& http) {
    LoginSetupResult res;
    const AuthorAccount& acc = login.account;
    std::string ftpPath, httpPath;
    bool haveServer = false;

    if (mode == LoginMode::author) {
        state.keys = login.keys;
        // The user id serves as the book id until a configuration that carries its own replaces it
        // below.
        state.bookId = state.userId;
        if (acc.useset == "1") {
            loadOwnConfiguration(res, state, work);
            if (state.paths.empty()) {
                res.needServerConfig = true;
                res.notice = "需要进行配置后或导入配置文件后，才能使用!";
            } else {
                haveServer = true;
                ftpPath = state.record.ftpPath;
                httpPath = state.record.httpPath;
            }
        } else {
            state.spaceLimitMb = acc.spaceLimitMb;
        }
        if (!state.record.bookId.empty()) state.bookId = state.record.bookId;
    }
    res.showServerMenu = mode == LoginMode::author && acc.useset == "1";

    // Step 14: the server settings from the parameter page (reader) or the reply (author).
    std::string host = haveServer ? state.record.webAddress : std::string();
    // With a configuration in force, its web address is used and nothing is fetched. An author
    // whose useset is neither "0" nor "1" gets no host here.
    if (!haveServer && (mode == LoginMode::reader || acc.useset == "0")) {
        if (mode == LoginMode::reader) {
            HttpReply page;
            // The .asp page is tried first, then the .htm one; when both fail the reader login
            // ends.
            if (!http.get(url::join(bookAddress, "userlogin/qkwebpath.asp"), page) &&
                !http.get(url::join(bookAddress, "userlogin/qkwebpath.htm"), page)) {
                res.status = Status::error("登录失败，请稍候再试");
                return res;
            }
            host = getparams(paramMarker("webname"), page.body);
            httpPath = getparams(paramMarker("datapath"), page.body);
            // The unpack key comes in the login reply (pages published before carry it too).
            const bool replyKeys = !getparams(paramMarker("readdajm"), login.reply).empty();
            state.keys = getdatajm(replyKeys ? login.reply : page.body);
        } else {
            host = acc.webname;
            httpPath = acc.datapath;
            ftpPath = acc.ftppath;
            FtpSettings s = work.settings();
            // The FTP host goes through ftpHostOf because webname may carry the web server's
            // ":port".
            s.host = ftpHostOf(acc.webname);
            s.port = acc.webport;
            s.user = acc.ftpUser;
            s.password = acc.ftpPassword;
            work.setSettings(s);
        }
    }

    // Step 16: the paths in force.
    if (!host.empty()) {
        // One trailing slash is dropped from the host before webpathcl combines it with the paths.
        if (host.back() == '/') host.pop_back();
        state.paths = webpathcl(host, ftpPath, httpPath);
    }
    // Readers stop here; the catalog layout and the FTP check are for authors only.
    if (mode == LoginMode::reader) return res;

    // Step 17: the published book's catalog layout (failures ignored).
    if (!state.paths.empty()) {
        HttpReply page;
        if (http.get(url::join(state.paths.bookFolderAddress(), "userlogin/qkwebpath.asp"), page)) {
            res.downmlpath = getparams(paramMarker("downmlpath"), page.body);
            res.dataVersion = getparams(paramMarker("version"), page.body);
        }
    }

    // Step 18: the FTP account is checked now rather than at the first upload.
    if (!work.settings().user.empty() && !work.connected() && !res.needServerConfig) {
        // A failure whose message holds "cannot log in" is reported as a wrong server user name or
        // password; any other failure is reported as a network failure.
        if (Status st = work.connect(8000); !st) {
            if (st.message().find("cannot log in") != std::string::npos)
                res.notice = "服务器配置的用户名或密码错误!\r" + st.message();
            else
                res.notice = "网络ftp连接检测失败，请稍候再登录或重新配置服务器!"
                             "如果可进入界面，有可能会不能上传数据!\r" +
                             st.message();
            // Authors whose useset is anything but "0" are offered reconfiguration; service
            // accounts are only told to log in later.
            if (acc.useset != "0")
                res.askReconfigure = true;
            else
                res.notice += "\n请稍候再登录!";
        }
    }
    return res;
}

} // namespace qk::online
