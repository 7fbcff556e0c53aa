#include <cstdio>
#include <string>

#include "command.h"
#include "pack_args.h"
#include "packing/pack.h"

// qkb pack [--keys P,U | --local] SRC DST: appends SRC to DST as a packed image (up to 2 MiB)
// or a multi-block stream, and prints the number of bytes appended.
namespace {

int runPack(const qkb::Args& args) {
    qkb::PackArgs a;
    if (!qkb::parsePackArgs(args, "pack", a)) return 2;
    std::string error;
    std::int64_t n = qk::pack::appendPacked(a.src, a.dst, a.scheme, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "qkb pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(n));
    return 0;
}

} // namespace

QKB_COMMAND("pack", "pack [--keys P,U | --local] SRC DST", runPack);
