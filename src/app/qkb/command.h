#pragma once

#include <functional>
#include <string>
#include <vector>

// Subcommands of qkb register themselves from their own files with QKB_COMMAND, so adding a
// command never touches another command's file.
namespace qkb {

using Args = std::vector<std::string>;
// Returns the process exit code; errors are printed to stderr by the command.
using CommandFn = std::function<int(const Args& args)>;

struct Command {
    std::string name;
    std::string usage;
    CommandFn run;
};

std::vector<Command>& registry();

struct Registrar {
    Registrar(std::string name, std::string usage, CommandFn fn) {
        registry().push_back({std::move(name), std::move(usage), std::move(fn)});
    }
};

} // namespace qkb

#define QKB_CONCAT_INNER(a, b) a##b
#define QKB_CONCAT(a, b) QKB_CONCAT_INNER(a, b)
#define QKB_COMMAND(name, usage, fn)                                                               \
    static const ::qkb::Registrar QKB_CONCAT(qkbRegistrar_, __LINE__)(name, usage, fn)
