/*
 * Reads the book data carried in a program file and prints it as key=value lines, with text fields
 * converted from GBK to UTF-8. A file without a book prints only the book flag and the image and
 * skin lengths.
 */
#include <cstdio>

#include "bookexe/program_file.h"
#include "bookexe/update_signature.h"
#include "command.h"
#include "shell/gbk.h"

// qkb exe-info FILE: what a program file carries.
namespace {

int runExeInfo(const qkb::Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: qkb exe-info FILE\n");
        return 2;
    }
    qk::bookexe::ProgramInfo info;
    if (qk::Status s = qk::bookexe::readProgramInfo(args[0], info); !s) {
        std::fprintf(stderr, "qkb exe-info: %s\n", s.message().c_str());
        return 1;
    }
    auto text = [](const std::string& gbk) { return qk::gbk::toUtf8(gbk); };
    std::printf("book=%s\n", info.hasBook ? "yes" : "no");
    std::printf("image=%llu\n", static_cast<unsigned long long>(info.imageLength));
    std::printf("skins=%llu\n", static_cast<unsigned long long>(info.skinLength));
    if (!info.hasBook) return 0;
    std::printf("address=%s\n", text(info.fields.address).c_str());
    std::printf("bookid=%s\n", text(info.fields.userId).c_str());
    std::printf("name=%s\n", text(info.fields.bookName).c_str());
    std::printf("version=%s\n", text(info.fields.version).c_str());
    std::printf("packkey=%d\n", info.packKey);
    std::printf("settings=%llu\n", static_cast<unsigned long long>(info.settingsLength));
    std::printf("icon=%zu\n", info.icon.size());
    // Each version string is printed under its own key with an "info." prefix.
    for (const auto& [k, v] : info.versionStrings)
        std::printf("info.%s=%s\n", k.c_str(), text(v).c_str());
    // The update key is shown as its fingerprint, or "none" when the file carries no public key.
    std::printf("updatekey=%s\n", info.publicKey.empty()
                                      ? "none"
                                      : qk::bookexe::keyFingerprint(info.publicKey).c_str());
    return 0;
}

} // namespace

QKB_COMMAND("exe-info", "exe-info FILE", runExeInfo);
