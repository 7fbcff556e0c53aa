/*
 * Keeps the command registry and dispatches on argv[1], passing the remaining arguments to the
 * matching command and turning any escaping std::exception into exit code 1.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "command.h"
#include "shell/version.h"

namespace qkb {
std::vector<Command>& registry() {
    // A function-local static is built on first use, so the registrars in other files can fill it
    // during static initialization whatever order those files start in.
    static std::vector<Command> commands;
    return commands;
}
} // namespace qkb

namespace {

void printUsage() {
    std::printf("usage: qkb --version\n");
    // A copy, so sorting by name leaves the registry order alone.
    auto commands = qkb::registry();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands)
        std::printf("       qkb %s\n", c.usage.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return 2;
    }
    std::string first = argv[1];
    if (first == "--version" || first == "version") {
        std::printf("qkb %s\n", qk::kVersion);
        return 0;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        printUsage();
        return 0;
    }
    for (const auto& c : qkb::registry()) {
        if (c.name == first) {
            qkb::Args args(argv + 2, argv + argc);
            try {
                return c.run(args);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "qkb %s: %s\n", first.c_str(), e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "qkb: unknown command '%s'\n", first.c_str());
    printUsage();
    return 2;
}
