/*
 * Reads or changes a book folder's settings. A BookSettingsStore for the folder is given the
 * user's version-information file from the home folder and the user settings folder, then handles
 * one of three verbs. list prints every table entry as key, caption and value; get prints one
 * value; set stores, saves and prints back a value.
 */
#include <cstdio>
#include <string>

#include "appearance/book_settings_store.h"
#include "bookexe/version_info.h"
#include "command.h"
#include "shell/folders.h"
#include "shell/gbk.h"

// qkb settings BOOK list | get KEY | set KEY VALUE: the settings of the two settings dialogs,
// stored with the dialogs' clamps and defaults.
namespace {

using qk::appearance::BookSettingsStore;
using qk::appearance::SettingDef;

int usage() {
    std::fprintf(stderr, "usage: qkb settings BOOK list | get KEY | set KEY VALUE\n");
    return 2;
}

// Returns null after printing a hint when the key is not in the settings table.
const SettingDef* lookUp(const std::string& key) {
    const SettingDef* d = qk::appearance::findSetting(key);
    if (!d)
        std::fprintf(stderr, "qkb settings: no setting %s (see qkb settings BOOK list)\n",
                     key.c_str());
    return d;
}

int runSettings(const qkb::Args& args) {
    // Fewer than two arguments, or a verb with the wrong argument count further down, exits 2 with
    // usage.
    if (args.size() < 2) return usage();
    const std::filesystem::path folder = args[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "qkb settings: %s is not a folder\n", folder.c_str());
        return 1;
    }
    const std::string& verb = args[1];
    BookSettingsStore store(folder);
    // The version information of book programs is the user's, in the home folder.
    qk::FolderSet folders;
    qk::blini(qk::currentProgramFile(), folders);
    qk::bookexe::SoftInfoFile versionInfo(folders.home / qk::bookexe::kSoftInfoFile);
    store.setVersionInfo(&versionInfo);
    store.setUserSettingsFolder(folders.settings);
    if (verb == "list" && args.size() == 2) {
        for (const SettingDef& d : qk::appearance::settingTable()) {
            // A secret setting that has a value prints as *** instead; an empty secret prints
            // empty.
            std::string v = d.secret && !store.value(d).empty() ? std::string("***")
                                                                : qk::gbk::toUtf8(store.value(d));
            std::printf("%s\t%s\t%s\n", d.key, d.caption, v.c_str());
        }
        return 0;
    }
    if (verb == "get" && args.size() == 3) {
        const SettingDef* d = lookUp(args[2]);
        if (!d) return 1;
        std::printf("%s\n", qk::gbk::toUtf8(store.value(*d)).c_str());
        return 0;
    }
    if (verb == "set" && args.size() == 4) {
        const SettingDef* d = lookUp(args[2]);
        if (!d) return 1;
        qk::Status st = store.set(*d, qk::gbk::fromUtf8(args[3]));
        // save runs only when set succeeded, and either failure is reported with the setting's
        // key.
        if (st) st = store.save();
        if (!st) {
            std::fprintf(stderr, "qkb settings: %s: %s\n", d->key, st.message().c_str());
            return 1;
        }
        // The value is read back from the store, so it may differ from the input if set changed
        // it.
        std::printf("%s\n", qk::gbk::toUtf8(store.value(*d)).c_str());
        return 0;
    }
    return usage();
}

} // namespace

QKB_COMMAND("settings", "settings BOOK list | get KEY | set KEY VALUE", runSettings);
