/*
 * Two commands around the server panel's confirming procedure. server-config turns command-line
 * values and the FTP password from standard input into a ServerForm, cleans it with
 * applyServerForm and saves it with the given keys. server-test reads such a file with its own
 * --keys (default kDefaultBookKeys) and fills a ServerState with user, keys, home and settings
 * folders. It then runs confirmServer over two FTP connections and one HTTP client, with
 * PrintSteps echoing each step.
 */
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command.h"
#include "online/config_file.h"
#include "online/confirm_server.h"
#include "online/curl_transport.h"
#include "online/remote_folders.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "packing/pack_keys.h"

// qkb server-test --config FILE.pz [--user ID] [--keys P,U] [--settings DIR] [--passive|--active]
// runs the server panel's confirming procedure without the panel and prints each step.
namespace {

using namespace qk::online;

int usage() {
    std::fprintf(stderr, "usage: qkb server-test --config FILE.pz [--user ID] [--keys P,U] "
                         "[--settings DIR] [--passive | --active]\n");
    return 2;
}

// Each numbered step is converted from GBK and flushed at once; a server change is only reported
// as a note.
class PrintSteps : public ConfirmObserver {
public:
    void step(int number, std::string_view what) override {
        std::printf("step %d: %s\n", number, qk::gbk::toUtf8(what).c_str());
        std::fflush(stdout);
    }
    void serverChanged() override {
        std::printf("note: another FTP path; the program reloads the catalog from the server\n");
    }
};

// "web" + user id, or an export named user id + ".pz".
std::string userFromFileName(const std::filesystem::path& file) {
    // A name starting with "web" and longer than that prefix yields the rest of the full filename,
    // so "web1234" gives "1234". Any other file gives its stem, so "1234.pz" gives "1234".
    std::string name = qk::safepath::toGbk(file.filename());
    if (name.rfind("web", 0) == 0 && name.size() > 3) return name.substr(3);
    std::string stem = qk::safepath::toGbk(file.stem());
    return stem;
}

int runServerTest(const qkb::Args& args) {
    std::filesystem::path configArg, settings;
    std::string user;
    qk::pack::Keys keys = qk::pack::kDefaultBookKeys;
    // -1 means neither flag was given, so ispassive on the home folder decides; 1 is passive and 0
    // is active.
    int passive = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        // An option whose value would lie past the end falls through to the usage error, as does
        // any unknown argument.
        if (a == "--config" && hasValue) {
            configArg = args[++i];
        } else if (a == "--user" && hasValue) {
            user = qk::gbk::fromUtf8(args[++i]);
        } else if (a == "--settings" && hasValue) {
            settings = args[++i];
        } else if (a == "--keys" && hasValue) {
            auto k = qk::pack::parseKeys(args[++i]);
            if (!k) return usage();
            keys = *k;
        } else if (a == "--passive") {
            passive = 1;
        } else if (a == "--active") {
            passive = 0;
        } else {
            return usage();
        }
    }
    if (configArg.empty()) return usage();
    if (user.empty()) user = userFromFileName(configArg);

    ServerState state;
    state.userId = user;
    state.keys = keys;
    state.homeFolder = qk::homeFolder(qk::currentProgramFile());
    // Without --settings the folder is QKwebset/<user> under the application data folder; the GBK
    // user id becomes a path through fromGbk.
    state.settingsFolder = settings.empty()
                               ? qk::appDataFolder() / "QKwebset" / qk::safepath::fromGbk(user)
                               : settings;
    std::filesystem::path configFile;
    // This only works out where confirmServer will store the confirmed configuration; the --config
    // file is read separately below.
    if (qk::Status st = configFilePath(state.settingsFolder, user, configFile); !st) {
        std::fprintf(stderr, "qkb server-test: %s\n", st.message().c_str());
        return 1;
    }
    ServerConfig record;
    if (qk::Status st = readConfigFile(configArg, keys, record); !st) {
        std::fprintf(stderr, "qkb server-test: %s\n", st.message().c_str());
        return 1;
    }
    state.record = record;

    auto test = makeCurlFtpConnection();
    auto work = makeCurlFtpConnection();
    auto http = makeCurlHttpClient();
    // Both connections always use the same mode.
    bool usePassive = passive < 0 ? ispassive(state.homeFolder) : passive == 1;
    test->setPassive(usePassive);
    work->setPassive(usePassive);

    // The panel as N38Click fills it: the password box stays empty (the stored one is kept).
    ConfirmInput in;
    // The fields follow ServerForm order: web address, FTP path, HTTP path, FTP user, password,
    // port, space limit. Numbers go in as decimal text, so port 21 becomes "21".
    in.form = {record.webAddress,
               record.ftpPath,
               record.httpPath,
               record.ftpUser,
               "",
               std::to_string(record.ftpPort),
               std::to_string(record.spaceLimitMb)};
    in.book.userid = user;
    in.book.keys = keys;
    std::printf("server %s, FTP path %s, HTTP path %s, %s mode\n",
                qk::gbk::toUtf8(record.webAddress).c_str(), qk::gbk::toUtf8(record.ftpPath).c_str(),
                qk::gbk::toUtf8(record.httpPath).c_str(), usePassive ? "passive" : "active");
    PrintSteps printer;
    ConfirmResult r = confirmServer(in, state, *test, *work, *http, configFile, &printer);
    // Exit 0 when confirmed, printing the book id that confirmServer stored in state. Exit 3 when
    // nothing was stored. Exit 1 on failure, with the message on standard error.
    switch (r.outcome) {
    case ConfirmResult::Outcome::confirmed:
        std::printf("%s\n", r.message.c_str());
        std::printf("book id: %s\nconfiguration file: %s\n", qk::gbk::toUtf8(state.bookId).c_str(),
                    configFile.string().c_str());
        return 0;
    case ConfirmResult::Outcome::closedUnchanged:
        std::printf("the test page came back empty: nothing stored\n");
        return 3;
    case ConfirmResult::Outcome::failed:
        break;
    }
    std::fprintf(stderr, "%s\n", r.message.c_str());
    return 1;
}

// qkb server-config FILE.pz --web HOST --ftp-path P --http-path P --ftp-user U [--port N]
// [--space MB] [--keys P,U] < ftp password: writes a configuration file (mode 0600) as the
// panel's export would, so server-test can be run without the desktop program.
int runServerConfig(const qkb::Args& args) {
    // The first argument is always the output file; the rest must be option and value pairs.
    if (args.empty()) return usage();
    std::filesystem::path file = args[0];
    ServerConfig record;
    qk::pack::Keys keys = qk::pack::kDefaultBookKeys;
    // Pairs are read only while both halves exist; a lone trailing argument is rejected by the
    // count check after the loop. Every value is converted to GBK first, the keys included.
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        const std::string& a = args[i];
        std::string v = qk::gbk::fromUtf8(args[i + 1]);
        if (a == "--web") {
            record.webAddress = v;
        } else if (a == "--ftp-path") {
            record.ftpPath = v;
        } else if (a == "--http-path") {
            record.httpPath = v;
        } else if (a == "--ftp-user") {
            record.ftpUser = v;
        } else if (a == "--port") {
            // atoi gives 0 for text that is not a number; an option left out keeps the record's
            // initial value.
            record.ftpPort = std::atoi(v.c_str());
        } else if (a == "--space") {
            record.spaceLimitMb = std::atoi(v.c_str());
        } else if (a == "--keys") {
            auto k = qk::pack::parseKeys(v);
            if (!k) return usage();
            keys = *k;
        } else {
            return usage();
        }
    }
    // The web address is the only required value.
    if ((args.size() - 1) % 2 != 0 || record.webAddress.empty()) return usage();
    std::string password;
    // A missing password line leaves the password empty.
    if (std::getline(std::cin, password) && !password.empty() && password.back() == '\r')
        password.pop_back();
    // The panel's own rules clean the values up.
    ServerForm form{record.webAddress,
                    record.ftpPath,
                    record.httpPath,
                    record.ftpUser,
                    qk::gbk::fromUtf8(password),
                    std::to_string(record.ftpPort),
                    std::to_string(record.spaceLimitMb)};
    ServerConfig cleaned;
    // The error message is printed without a command prefix, in the panel's own words.
    ServerFormResult checked = applyServerForm(form, cleaned);
    if (!checked.status) {
        std::fprintf(stderr, "%s\n", checked.status.message().c_str());
        return 1;
    }
    // The cleaned record is saved, not the raw one.
    if (qk::Status st = saveloginset(cleaned, file, keys); !st) {
        std::fprintf(stderr, "qkb server-config: %s\n", st.message().c_str());
        return 1;
    }
    return 0;
}

} // namespace

QKB_COMMAND("server-config",
            "server-config FILE.pz --web HOST --ftp-path P --http-path P --ftp-user U [--port N] "
            "[--space MB] [--keys P,U] < ftp-password",
            runServerConfig);
QKB_COMMAND("server-test",
            "server-test --config FILE.pz [--user ID] [--keys P,U] [--settings DIR] "
            "[--passive|--active]",
            runServerTest);
