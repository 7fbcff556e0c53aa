#include <cstdio>
#include <iostream>

#include "book_args.h"
#include "online/curl_transport.h"
#include "online/login.h"
#include "online/login_setup.h"
#include "online/login_support.h"
#include "online/upload/publisher.h"
#include "shell/delphi_time.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/change_flags.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "store/entry_save.h"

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

// Repacks the catalog and every entry data file with `to` (the account's keys), so that the
// readers, who get the keys from the parameter page, can unpack what the book holds.
qk::Status rekeyBook(const qkb::BookArgs& a, qk::catalog::CatalogBook& book, qk::pack::Keys to,
                     const fs::path& scratch) {
    const qk::pack::Keys from = book.keys;
    for (qk::catalog::CatalogNode* node : book.tree.order()) {
        qk::catalog::EntryRecord& rec = node->record();
        auto dataFile = qk::store::dataFilePath(a.folder, rec);
        std::error_code ec;
        if (!dataFile || !fs::is_regular_file(*dataFile, ec)) continue;
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch, ec);
        qk::store::CurrentEntry current;
        fs::path target = scratch / qk::safepath::fromGbk(rec.entryId());
        qk::store::GetComResult got =
            qk::store::getcomfile(target, *dataFile, qk::store::GetPurpose::extract, current, from);
        if (!got.status) return got.status;
        if (got.result.empty()) continue; // saved without content
        fs::path resources =
            qk::safepath::fromGbk(qk::store::getnoextfile(qk::safepath::toGbk(got.result), 1));
        qk::store::ChangeFlags flags;
        qk::store::SaveContext ctx;
        ctx.dataFile = *dataFile;
        ctx.keys = to;
        qk::store::SaveOutcome out = qk::store::saveMainFile(rec, current, flags, got.result,
                                                             resources, rec.contentKind(), ctx);
        if (!out.ok()) return out.status;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    book.keys = to;
    book.markChanged();
    qk::Status st = qk::catalog::savemldata(book, qkb::bookLocation(a.folder), 0);
    if (!st) return st;
    qk::writeinifile(a.folder / qkb::kBookKeysFile, "keys", "dajm", std::to_string(to.pack));
    qk::writeinifile(a.folder / qkb::kBookKeysFile, "keys", "readdajm", std::to_string(to.unpack));
    return {};
}

int runPublish(const qkb::Args& args) {
    std::vector<std::string> rest;
    bool resume = false;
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
    LoginResult login = Button1Click(in, *http);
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
    if (!setup.status || state.paths.empty()) {
        std::fprintf(stderr, "qkb publish: %s\n",
                     setup.status ? "the account names no server" : setup.status.message().c_str());
        return 1;
    }
    if (!setup.notice.empty()) std::fprintf(stderr, "qkb publish: %s\n", setup.notice.c_str());

    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "publish", book)) return 1;
    if (!(book.keys == state.keys)) {
        std::printf("repacking the book with the account's keys\n");
        qk::Status st = rekeyBook(a, book, state.keys, folders.tempData / "publish-rekey");
        if (!st) {
            std::fprintf(stderr, "qkb publish: %s\n", st.message().c_str());
            return 1;
        }
    }

    if (!resume) qk::settingsfiles::setUploadPosition(a.folder, 0);
    PublishBook pb;
    pb.book = &book;
    pb.working = a.folder;
    pb.backup = qkb::bookLocation(a.folder).backupFolder;
    pb.settingsFolder = a.folder;
    pb.tempData = folders.tempData;
    pb.home = folders.home;
    pb.catalogNumber = qkb::catalogNumber(a.folder);
    pb.params.userid = login.userId;
    pb.params.bookid = state.bookId;
    pb.params.bookname = qk::safepath::toGbk(fs::absolute(a.folder).filename());
    // The catalog goes up at every publish: the reader's copy is compared by its time stamp.
    book.notUploaded = true;

    PrintedPanel panel;
    Publisher pub(*ftp, state, pb, panel);
    PublishReport r = pub.upalldata();
    bool hasTemplate = false;
    if (r.status) pub.N200Click(&hasTemplate);
    std::printf("entries=%zu files=%zu catalog=%s\n", r.entriesSent, pub.filesStored(),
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
