#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "search/pinyin.h"
#include "shell/gbk.h"

// qkb pinyin [TEXT...]: the pinyin initials of each TEXT (UTF-8), one line each; without TEXT
// every line of standard input.
namespace {

void printInitials(const std::string& utf8) {
    const std::string initials = qk::search::cConvert(qk::gbk::fromUtf8(utf8));
    std::printf("%s\n", initials.c_str());
}

int runPinyin(const qkb::Args& args) {
    if (!args.empty()) {
        for (const auto& a : args)
            printInitials(a);
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        printInitials(line);
    }
    return 0;
}

} // namespace

QKB_COMMAND("pinyin", "pinyin [TEXT...]", runPinyin);
