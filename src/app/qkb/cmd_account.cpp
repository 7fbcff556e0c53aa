#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "command.h"
#include "online/account_tool.h"
#include "shell/folders.h"

// qkb account add [--author] OPTIONS...: creates a reader account of a book folder (or, with
// --author, an author account of the account service) through the site kit's account tool.
// qkb account tool ARGS...: any other command of the tool. Passwords are read from stdin when
// --password-stdin / --ftp-password-stdin is given, and passed on the tool's stdin.
namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: qkb account add --book DIR --user NAME [--password-stdin] [--read N] "
                 "[--edit N] [--copy N] [--print N] [--levels LIST] [--points N] "
                 "[--expires YYYY-MM-DD] ...\n"
                 "       qkb account add --author (--site DIR | --db-dir DIR) --user NAME ...\n"
                 "       qkb account tool ARGS...\n");
    return 2;
}

int runAccount(const qkb::Args& args) {
    if (args.empty()) return usage();
    std::vector<std::string> toolArgs;
    if (args[0] == "add") {
        bool author = false;
        std::vector<std::string> rest;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--author")
                author = true;
            else
                rest.push_back(args[i]);
        }
        toolArgs = {author ? "author" : "reader", "add"};
        toolArgs.insert(toolArgs.end(), rest.begin(), rest.end());
    } else if (args[0] == "tool") {
        toolArgs.assign(args.begin() + 1, args.end());
    } else {
        return usage();
    }
    std::string input;
    for (const auto& a : toolArgs)
        if (a == "--password-stdin" || a == "--ftp-password-stdin") {
            input.assign(std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>());
            break;
        }
    std::filesystem::path tool =
        qk::online::accountToolPath(qk::dataFolder(qk::currentProgramFile()));
    qk::online::AccountToolRun run;
    if (qk::Status st = qk::online::runAccountTool(tool, toolArgs, input, run); !st) {
        std::fprintf(stderr, "qkb account: %s\n", st.message().c_str());
        return 1;
    }
    std::fwrite(run.output.data(), 1, run.output.size(), stdout);
    return run.exitCode;
}

} // namespace

QKB_COMMAND("account", "account add [--author] OPTIONS... | account tool ARGS...", runAccount);
