/*
 * Runs the server panel's confirmation as one pass of a Procedure object. The typed form is
 * cleaned into the state's record, a test FTP connection creates the book folder's folders and
 * uploads a test page, and HTTP fetches the page back to check its webname. The book id is then
 * kept, adopted or made, and only after that is the record saved and applied to the working
 * connection. Each step number goes to the observer and into the result, so failure messages carry
 * the step reached.
 */
#include "online/confirm_server.h"

#include "online/config_file.h"
#include "online/param_text.h"
#include "online/paths_in_force.h"
#include "online/remote_folders.h"
#include "online/url_util.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

namespace qk::online {

namespace {

// Holds references to the caller's objects for one run, so it must not outlive them; `obs_` points
// at the do-nothing `silent_` member when no observer is given.
class Procedure {
public:
    Procedure(const ConfirmInput& in, ServerState& state, FtpConnection& test, FtpConnection& work,
              HttpClient& http, const std::filesystem::path& configFile, ConfirmObserver* obs)
        : in_(in), state_(state), test_(test), work_(work), http_(http), configFile_(configFile),
          obs_(obs ? obs : &silent_) {}

    ConfirmResult run();

private:
    void at(int step, std::string_view what) {
        res_.step = step;
        obs_->step(step, what);
    }
    // Returns a copy of the result so far, so fields set by earlier steps, such as shown or
    // testAddress, reach the caller along with the failure.
    ConfirmResult fail(std::string message) {
        res_.outcome = ConfirmResult::Outcome::failed;
        res_.status = Status::error(std::move(message));
        return res_;
    }
    std::string stepText() const { return std::to_string(res_.step); }
    ConfirmResult networkFailure(const std::string& error) {
        return fail("网络连接失败!可能是配置不正确!" + stepText() + "\r" + error);
    }
    ConfirmResult webFailure(const std::string& address, const std::string& error) {
        return fail("该服务器没有配置web功能2，请先进行配置!!" + stepText() + "\r" +
                    url::redact(address) + "\r" + error);
    }
    bool makeFolder(const std::string& path, std::string& error, bool& siteRoot);
    void adoptBook(const std::string& bookFolder);

    const ConfirmInput& in_;
    ServerState& state_;
    FtpConnection& test_;
    FtpConnection& work_;
    HttpClient& http_;
    const std::filesystem::path& configFile_;
    ConfirmObserver silent_;
    ConfirmObserver* obs_;
    ConfirmResult res_;
    std::string siteRoot_;
};

// createwebdir answers "right1" on success; a failure that left no error text is reported through
// siteRoot, which the caller turns into the FTP path message instead of a network failure.
bool Procedure::makeFolder(const std::string& path, std::string& error, bool& siteRoot) {
    error.clear();
    siteRoot = false;
    if (createwebdir(test_, path, siteRoot_, &error) == "right1") return true;
    siteRoot = error.empty();
    return false;
}

// A book id names local folders: anything but a plain name from the server is not adopted.
bool usableBookId(std::string_view id) {
    return !id.empty() && id.find_first_of("/\\") == std::string_view::npos &&
           safepath::isPlainRelative(id);
}

void Procedure::adoptBook(const std::string& bookFolder) {
    at(25, "adopt the book the folder holds");
    std::filesystem::path upset = state_.settingsFolder / "db" / "upset";
    std::filesystem::path bookStart = upset / "bookstart1";
    std::filesystem::path bookSettings = upset / "booksoftinis";
    at(26, "fetch iniset/bookstart.zip");
    bool haveStart = http_.getToFile(url::join(bookFolder, "iniset/bookstart.zip"), bookStart).ok();
    at(27, "fetch iniset/inibook.zip");
    bool haveSettings =
        http_.getToFile(url::join(bookFolder, "iniset/inibook.zip"), bookSettings).ok();
    // Only archives that downloaded are passed on, the other argument being an empty path; when
    // neither arrived, the observer is not called at all.
    if (haveStart || haveSettings) {
        at(28, "apply the book settings");
        obs_->applyBookSettings(haveStart ? bookStart : std::filesystem::path(),
                                haveSettings ? bookSettings : std::filesystem::path());
    }
    at(29, "fetch userlogin/qkwebpath.asp");
    HttpReply page;
    std::string bookId;
    if (http_.get(url::join(bookFolder, "userlogin/qkwebpath.asp"), page))
        bookId = getparams(paramMarker("bookid"), page.body, "");
    at(30, "take the book id");
    if (usableBookId(bookId)) {
        res_.adoptedBookId = true;
    } else {
        at(31, "make a new book id");
        // The new id is the user id followed by the current time as formatted by dtime::format, so
        // each confirmation that reaches this point gets a fresh id.
        bookId = state_.userId + dtime::format(dtime::now(), "yyyyddmmhhnnsszzz");
        res_.newBookId = true;
    }
    at(33, "store the book id");
    // The id is cut to serverconfig::kBookIdMax with gbk::cut before it goes into the record,
    // which step 15 saves.
    state_.record.bookId = gbk::cut(bookId, serverconfig::kBookIdMax);
}

ConfirmResult Procedure::run() {
    // Steps 1-6: check, clean and store the typed values.
    ServerFormResult form = applyServerForm(in_.form, state_.record);
    res_.shown = form.shown;
    if (!form.status) {
        res_.focusWebAddress = form.focusWebAddress;
        return fail(form.status.message());
    }
    siteRoot_ = form.siteRootPart;
    // `rec` refers to the record applyServerForm has just filled in, so the cleaned values stay in
    // the state even when a later step fails.
    const ServerConfig& rec = state_.record;
    state_.spaceLimitMb = rec.spaceLimitMb;

    // Step 7: the test connection; a first configuration goes in force at once.
    FtpSettings s = test_.settings();
    s.host = ftpHostOf(rec.webAddress);
    s.user = rec.ftpUser;
    s.password = rec.ftpPassword;
    s.port = rec.ftpPort;
    test_.setSettings(s);
    // Empty paths mean no server was in force yet, so this first configuration's book id and paths
    // are put in force before any test runs.
    if (state_.paths.empty()) {
        state_.bookId = rec.bookId;
        state_.paths = webpathcl(rec.webAddress, rec.ftpPath, rec.httpPath);
    }

    // Steps 8-9: connect and make the folders.
    at(12, "connect the test connection");
    test_.disconnect();
    if (Status st = test_.connect(in_.connectTimeoutMs); !st) return networkFailure(st.message());
    at(13, "connected; make " + rec.ftpPath + "/data");
    std::string error;
    bool siteRoot = false;
    if (!makeFolder(rec.ftpPath + "/data", error, siteRoot))
        return siteRoot ? fail("ftp路径设置不对2!") : networkFailure(error);
    const char* folders[] = {"setini", "softupdate", "userlogin"};
    // Steps 14, 15 and 16 create setini, softupdate and userlogin under the FTP path, stopping at
    // the first folder that fails.
    for (int i = 0; i < 3; ++i) {
        at(14 + i, std::string("make ") + folders[i]);
        if (!makeFolder(rec.ftpPath + "/" + folders[i], error, siteRoot))
            return siteRoot ? fail("ftp路径设置不对2!") : networkFailure(error);
    }

    // Step 10: the test page goes up.
    at(17, "write the test page qktest.asp");
    std::filesystem::path testPage = state_.settingsFolder / "qktest.asp";
    // The test page is first written into the settings folder, then uploaded as data/qktest.asp
    // over a freshly reconnected test connection.
    if (Status st = savewebpathfile(rec.webAddress, rec.httpPath, testPage, false, in_.book); !st)
        return fail("上传测试文件出错!!!" + stepText() + "\r" + st.message());
    at(18, "disconnect the test connection");
    test_.disconnect();
    at(19, "reconnect the test connection");
    if (Status st = test_.connect(in_.reconnectTimeoutMs); !st)
        return fail("上传测试文件出错!!!" + stepText() + "\r" + st.message());
    at(20, "upload data/qktest.asp");
    if (Status st = test_.store(testPage, rec.ftpPath + "/data/qktest.asp"); !st)
        return fail("上传测试文件出错!!!" + stepText() + "\r" + st.message());
    at(21, "test page uploaded");

    // Step 11: and comes back over HTTP.
    std::string bookFolder =
        url::withHttpScheme(rec.webAddress + "/" + url::encodePath(rec.httpPath) + "/");
    res_.testAddress = url::join(bookFolder, "data/qktest.asp");
    at(22, "fetch " + res_.testAddress);
    HttpReply reply;
    if (Status st = http_.get(res_.testAddress, reply); !st)
        return webFailure(res_.testAddress, st.message());
    // A body of 10 bytes or fewer ends the run as closedUnchanged with an ok status: nothing is
    // saved, applied or reconnected.
    if (reply.body.size() <= 10) {
        res_.outcome = ConfirmResult::Outcome::closedUnchanged;
        res_.status = {};
        return res_;
    }
    // Step 12: it must name the typed address.
    at(23, "compare webname");
    std::string webname = getparams(paramMarker("webname"), reply.body, "");
    // The page must echo the address exactly as stored in the record; any difference, such as case
    // or a trailing slash, fails and shows both values and the test address.
    if (webname != rec.webAddress)
        return fail("该服务器没有配置web功能1，请先进行配置!" + stepText() + "\n" +
                    gbk::toUtf8(rec.webAddress) + "  " + gbk::toUtf8(reply.body) + "\n" +
                    res_.testAddress);

    // Steps 13-14: keep the book id, or adopt the folder's book, or make one.
    at(24, "check the book id");
    // A new FTP path means another folder and so another book, so its book id is looked up even
    // when the record already holds one.
    if (rec.bookId.empty() || rec.ftpPath != form.oldFtpPath) adoptBook(bookFolder);

    // Step 15: store the configuration, then put it in force.
    at(35, "save the configuration file");
    // The file is saved before anything is applied, so nothing reaches the working connection when
    // the save fails.
    if (Status st = saveloginset(rec, configFile_, state_.keys); !st)
        return webFailure(res_.testAddress, st.message());
    at(36, "put the configuration in force");
    applyServerConfig(rec, state_, work_);
    // applyServerConfig keeps the old id when the record's id is empty; this line sets the book id
    // in force unconditionally.
    state_.bookId = rec.bookId;
    state_.spaceLimitMb = rec.spaceLimitMb;
    at(37, "reconnect the working connection");
    work_.disconnect();
    // A working connection that does not connect is only reported as step 38; the run still goes
    // on to be confirmed.
    if (Status st = work_.connect(in_.connectTimeoutMs); !st)
        at(38, "working connection not connected: " + st.message());
    at(39, "prepare the local folders");
    obs_->prepareLocalFolders();
    at(40, "configuration confirmed");
    res_.outcome = ConfirmResult::Outcome::confirmed;
    res_.status = {};

    // Step 16: another folder: another book.
    if (rec.ftpPath != form.oldFtpPath) {
        res_.ftpPathChanged = true;
        at(41, "the FTP path changed: reload the catalog");
        obs_->serverChanged();
    }
    return res_;
}

} // namespace

ConfirmResult confirmServer(const ConfirmInput& input, ServerState& state, FtpConnection& testFtp,
                            FtpConnection& work, HttpClient& http,
                            const std::filesystem::path& configFile, ConfirmObserver* observer) {
    Procedure p(input, state, testFtp, work, http, configFile, observer);
    ConfirmResult r = p.run();
    // Only a confirmed run gets kConfirmedMessage; every other outcome, closedUnchanged included,
    // copies its status message.
    r.message = r.outcome == ConfirmResult::Outcome::confirmed ? std::string(kConfirmedMessage)
                                                               : r.status.message();
    return r;
}

} // namespace qk::online
