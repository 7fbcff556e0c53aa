#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "online/skin_package.h"
#include "packing/pack_keys.h"

// qkb skin-pack OUT DIR... builds a skin pack from skin folders named by their numbers;
// qkb skin-pack --list FILE lists the skins of a pack file.
namespace {

int usage() {
    std::fprintf(stderr, "usage: qkb skin-pack OUT DIR... | qkb skin-pack --list FILE\n");
    return 2;
}

int runSkinPack(const qkb::Args& args) {
    if (args.size() < 2) return usage();
    if (args[0] == "--list") {
        if (args.size() != 2) return usage();
        std::vector<qk::appearance::SkinPackEntry> entries;
        if (qk::Status st = qk::online::readSkinPack(args[1], 0, entries); !st) {
            std::fprintf(stderr, "qkb skin-pack: %s: %s\n", args[1].c_str(), st.message().c_str());
            return 1;
        }
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].length > 0)
                std::printf("%zu\t%u bytes\n", i + 1, static_cast<unsigned>(entries[i].length));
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

QKB_COMMAND("skin-pack", "skin-pack OUT DIR... | skin-pack --list FILE", runSkinPack);
