/*
 * Collects SRC, DST and the key choice for pack and unpack into a PackArgs, printing its own
 * message and returning false on any problem.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "packing/pack_keys.h"

// Arguments shared by "qkb pack" and "qkb unpack": [--keys P,U | --local] SRC DST. Without
// --keys the built-in book keys apply.
namespace qkb {

struct PackArgs {
    // The built-in book keys stay unless --keys or --local replaces them.
    qk::pack::Scheme scheme = qk::pack::Scheme::keyed(qk::pack::kDefaultBookKeys);
    std::string src, dst;
};

inline bool parsePackArgs(const qkb::Args& args, const char* cmd, PackArgs& out) {
    std::vector<std::string> files;
    bool keysGiven = false, local = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --keys with no value after it falls to the option check below and is reported as
        // unknown.
        if (args[i] == "--keys" && i + 1 < args.size()) {
            auto keys = qk::pack::parseKeys(args[++i]);
            if (!keys) {
                std::fprintf(stderr, "qkb %s: --keys wants two numbers: P,U\n", cmd);
                return false;
            }
            out.scheme = qk::pack::Scheme::keyed(*keys);
            keysGiven = true;
        } else if (args[i] == "--local") {
            local = true;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            std::fprintf(stderr, "qkb %s: unknown option %s\n", cmd, args[i].c_str());
            return false;
        } else {
            files.push_back(args[i]);
        }
    }
    if (keysGiven && local) {
        std::fprintf(stderr, "qkb %s: --keys and --local exclude each other\n", cmd);
        return false;
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: qkb %s [--keys P,U | --local] SRC DST\n", cmd);
        return false;
    }
    // Applied after the loop, so --local works in any position; the exclusion check above runs
    // first.
    if (local) out.scheme = qk::pack::Scheme::local();
    out.src = files[0];
    out.dst = files[1];
    return true;
}

} // namespace qkb
