#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "pack_args.h"
#include "packing/pack.h"

// qkb unpack [--keys P,U | --local] SRC DST: unpacks the whole of SRC (one packed image or a
// multi-block stream) into DST, replacing it, and prints the unpacked size.
namespace {

int runUnpack(const qkb::Args& args) {
    qkb::PackArgs a;
    if (!qkb::parsePackArgs(args, "unpack", a)) return 2;
    std::error_code ec;
    auto size = std::filesystem::file_size(a.src, ec);
    if (ec) {
        std::fprintf(stderr, "qkb unpack: %s: %s\n", a.src.c_str(), ec.message().c_str());
        return 1;
    }
    std::string error;
    std::int64_t n = qk::pack::unpackFile(a.src, a.dst, qk::pack::kModeReplace, size, 0, a.scheme,
                                          {}, false, &error);
    if (n < 0) {
        std::fprintf(stderr, "qkb unpack: %s: %s\n", qk::pack::kUnpackErrorText, error.c_str());
        return 1;
    }
    std::error_code sec;
    std::printf("%llu\n", static_cast<unsigned long long>(std::filesystem::file_size(a.dst, sec)));
    return 0;
}

} // namespace

QKB_COMMAND("unpack", "unpack [--keys P,U | --local] SRC DST", runUnpack);
