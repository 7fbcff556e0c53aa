/*
 * Logs in to the account service in author mode with the password from the first line of standard
 * input, then publishes the book through PublishJob. After a successful login a scoped object
 * requests the logout address on every later return. setupAfterLogin fills a ServerState with the
 * account's server paths, and the job uses that state with the FTP connection. A PrintedPanel
 * sends the job's lines to standard output and its notices to standard error.
 */
#include <cstdio>
#include <iostream>

#include "book_args.h"
#include "online/curl_transport.h"
#include "online/login.h"
#include "online/login_setup.h"
#include "online/login_support.h"
#include "online/upload/publish_job.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

// qkb publish BOOK --user NAME [--account URL] [--resume] < password: logs in to the account
// service as the author, publishes the book with that account's server settings and keys, and
// prints the upload panel's lines.
namespace {

namespace fs = std::filesystem;
using namespace qk::online;

int usage() {
    std::fprintf(stderr,
                 "usage: qkb publish BOOK --user NAME [--account URL] [--resume] < password\n");
    return 2;
}

// Panel that prints: shown messages are flushed at once, so a watching process sees each line
// while the job runs.
class PrintedPanel : public UploadPanel {
public:
    void show(std::string_view message) override {
        std::printf("%.*s\n", static_cast<int>(message.size()), message.data());
        std::fflush(stdout);
    }
    void notice(std::string_view text) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
};

int runPublish(const qkb::Args& args) {
    std::vector<std::string> rest;
    bool resume = false;
    // --resume is taken out here because parseBookArgs accepts only --user and --account as extra
    // options.
    for (const auto& s : args)
        if (s == "--resume")
            resume = true;
        else
            rest.push_back(s);
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(rest, "publish", a, {"--user", "--account"})) return usage();
    std::string user, account;
    for (const auto& [k, v] : a.options)
        (k == "--user" ? user : account) = v;
    if (user.empty() || !a.rest.empty()) return usage();

    std::string password;
    // Missing input gives an empty password, which is still sent; a trailing carriage return is
    // dropped.
    if (!std::getline(std::cin, password)) password.clear();
    if (!password.empty() && password.back() == '\r') password.pop_back();

    qk::FolderSet folders;
    qk::blini(qk::currentProgramFile(), folders);
    if (account.empty()) account = serviceAddress(folders.home);
    if (!account.empty() && account.back() != '/' &&
        qk::gbk::lower(account.substr(account.size() > 4 ? account.size() - 4 : 0)) != ".asp")
        account.push_back('/');
    std::string loginAddress =
        qk::gbk::lower(account).ends_with(".asp") ? account : serviceLoginAddress(account);

    auto http = makeCurlHttpClient();
    auto ftp = makeCurlFtpConnection();
    LoginInput in{
        LoginMode::author, qk::gbk::fromUtf8(user), qk::gbk::fromUtf8(password), {loginAddress}};
    LoginResult login = logIn(in, *http);
    if (!login.ok()) {
        std::fprintf(stderr, "qkb publish: %s\n", login.status.message().c_str());
        return 1;
    }
    // The account is "in use" until the logout address is requested.
    struct Logout {
        HttpClient& http;
        std::string address;
        ~Logout() { sendLogout(http, address); }
    } logout{*http, login.logoutAddress};
    ServerState state;
    state.userId = login.userId;
    state.settingsFolder = folders.settings / qk::safepath::fromGbk(login.userId);
    state.homeFolder = folders.home;
    LoginSetupResult setup = setupAfterLogin(login, LoginMode::author, "", state, *ftp, *http);
    // A setup that succeeds but names no server paths still fails, with a fixed message because
    // the status carries none.
    if (!setup.status || state.paths.empty()) {
        std::fprintf(stderr, "qkb publish: %s\n",
                     setup.status ? "the account names no server" : setup.status.message().c_str());
        return 1;
    }
    if (!setup.notice.empty()) std::fprintf(stderr, "qkb publish: %s\n", setup.notice.c_str());

    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "publish", book)) return 1;
    PrintedPanel panel;
    PublishOptions options;
    options.folder = a.folder;
    options.tempData = folders.tempData;
    options.home = folders.home;
    options.skinChoice = qk::skinChoiceFile(folders);
    options.resume = resume;
    const PublishOutcome out = PublishJob(*ftp, state, panel).run(book, options);
    if (out.rekeyed) std::printf("repacked the book with the account's keys\n");
    const PublishReport& r = out.report;
    // The counts are printed even when the report's status is an error, so a partial upload shows
    // what was sent.
    std::printf("entries=%zu files=%zu catalog=%s\n", r.entriesSent, out.filesStored,
                r.catalogSent ? "sent" : "not sent");
    if (!r.status) {
        std::fprintf(stderr, "qkb publish: %s\n", r.status.message().c_str());
        return 1;
    }
    std::printf("published %s\n", state.paths.bookFolderAddress().c_str());
    return 0;
}

} // namespace

QKB_COMMAND("publish", "publish BOOK --user NAME [--account URL] [--resume] < password",
            runPublish);
