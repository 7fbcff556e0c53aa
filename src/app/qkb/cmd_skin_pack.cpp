#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bookexe/program_file.h"
#include "command.h"
#include "online/skin_package.h"
#include "packing/pack_keys.h"

// qkb skin-pack OUT DIR... builds a skin pack from skin folders named by their numbers;
// qkb skin-pack --list FILE lists the skins of a program file or of a pack file;
// qkb skin-pack --attach PROGRAM PACK puts a pack into a program file (the build does this).
namespace {

int usage() {
    std::fprintf(stderr, "usage: qkb skin-pack OUT DIR... | qkb skin-pack --list FILE | "
                         "qkb skin-pack --attach PROGRAM PACK\n");
    return 2;
}

int fail(const std::string& file, const qk::Status& st) {
    std::fprintf(stderr, "qkb skin-pack: %s: %s\n", file.c_str(), st.message().c_str());
    return 1;
}

int list(const std::string& file) {
    // A program file finds its pack through its trailer; anything else is a pack file.
    qk::bookexe::ProgramInfo info;
    if (qk::Status st = qk::bookexe::readProgramInfo(file, info); !st) return fail(file, st);
    std::vector<qk::appearance::SkinPackEntry> entries;
    if (info.skinLength == 0 && info.imageLength > 4) {
        // A program file without a pack, rather than a damaged pack.
        std::ifstream in(file, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        if (std::string_view(magic, 4) == std::string_view("\x7f"
                                                           "ELF",
                                                           4))
            return fail(file, qk::Status::error("the program carries no skin pack"));
    }
    if (qk::Status st = qk::online::readSkinPack(file, info.skinOffset, entries); !st)
        return fail(file, st);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].length > 0)
            std::printf("%zu\t%u bytes\n", i + 1, static_cast<unsigned>(entries[i].length));
    return 0;
}

int runSkinPack(const qkb::Args& args) {
    if (args.size() < 2) return usage();
    if (args[0] == "--list") {
        if (args.size() != 2) return usage();
        return list(args[1]);
    }
    if (args[0] == "--attach") {
        if (args.size() != 3) return usage();
        if (qk::Status st = qk::bookexe::attachSkinPack(args[1], args[2]); !st)
            return fail(args[1], st);
        return 0;
    }
    std::vector<std::filesystem::path> folders(args.begin() + 1, args.end());
    if (qk::Status st = qk::online::writeSkinPack(args[0], folders, qk::pack::kDefaultBookKeys);
        !st) {
        std::fprintf(stderr, "qkb skin-pack: %s\n", st.message().c_str());
        return 1;
    }
    return 0;
}

} // namespace

QKB_COMMAND("skin-pack",
            "skin-pack OUT DIR... | skin-pack --list FILE | skin-pack --attach PROGRAM PACK",
            runSkinPack);
