#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "command.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "store/packing/pack_keys.h"

// What the book commands (new, add, ls, get, inner) share: the book folder is a working
// folder; keys come from --keys P,U, else from the book's stored keys file, else the defaults.
namespace qkb {

namespace fs = std::filesystem;

// The keys a book keeps beside its catalog: an INI file with section "keys", "dajm" (pack key)
// and "readdajm" (unpack key, plain: the file stays on the author's disk).
inline constexpr const char* kBookKeysFile = "bookkeys.ini";

struct BookArgs {
    fs::path folder;
    std::optional<qk::pack::Keys> keys;                       // from --keys
    std::vector<std::pair<std::string, std::string>> options; // other "--x VALUE" options
    std::vector<std::string> rest;                            // positionals after BOOK
};

// Splits `args`: --keys, the options in `valueOptions` with their values, BOOK (the first
// positional) and the other positionals. Unknown options are refused.
inline bool parseBookArgs(const Args& args, const char* cmd, BookArgs& out,
                          std::initializer_list<std::string_view> valueOptions = {}) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            bool known = a == "--keys";
            for (auto o : valueOptions)
                known |= a == o;
            if (!known) {
                std::fprintf(stderr, "qkb %s: unknown option %s\n", cmd, a.c_str());
                return false;
            }
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "qkb %s: %s wants a value\n", cmd, a.c_str());
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--keys") {
                out.keys = qk::pack::parseKeys(v);
                if (!out.keys) {
                    std::fprintf(stderr, "qkb %s: --keys wants two numbers: P,U\n", cmd);
                    return false;
                }
            } else {
                out.options.emplace_back(a, v);
            }
        } else if (out.folder.empty()) {
            out.folder = a;
        } else {
            out.rest.push_back(a);
        }
    }
    if (out.folder.empty()) {
        std::fprintf(stderr, "qkb %s: no book folder given\n", cmd);
        return false;
    }
    return true;
}

inline qk::pack::Keys bookKeys(const BookArgs& a) {
    if (a.keys) return *a.keys;
    qk::IniFile ini = qk::IniFile::load(a.folder / kBookKeysFile);
    if (ini.exists()) {
        auto p = qk::pack::parseKeys(ini.value("keys", "dajm", "x") + "," +
                                     ini.value("keys", "readdajm", "x"));
        if (p) return *p;
    }
    return qk::pack::kDefaultBookKeys;
}

// Catalog number of the book ("filebh" in section "file" of "wssetini").
inline std::string catalogNumber(const fs::path& folder) {
    return qk::IniFile::load(folder / "wssetini").value("file", "filebh", "0");
}

inline qk::catalog::CatalogLocation bookLocation(const fs::path& folder) {
    qk::catalog::CatalogLocation where;
    where.workingFolder = folder;
    fs::path bak = folder.lexically_normal();
    if (!bak.has_filename()) bak = bak.parent_path();
    bak += "bak";
    where.backupFolder = bak;
    where.catalogNumber = catalogNumber(folder);
    return where;
}

inline fs::path catalogPath(const fs::path& folder) {
    return folder / qk::catalog::catalogFileName(catalogNumber(folder));
}

// Loads the book's catalog; prints the reason and returns false on failure.
inline bool openBook(const BookArgs& a, const char* cmd, qk::catalog::CatalogBook& book) {
    book.keys = bookKeys(a);
    fs::path file = catalogPath(a.folder);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        std::fprintf(stderr, "qkb %s: %s is not a book (no %s)\n", cmd, a.folder.c_str(),
                     file.filename().c_str());
        return false;
    }
    qk::catalog::LoadResult r = qk::catalog::iniloadtree(book, file, book.tree, 0);
    if (r.code != 1) {
        std::fprintf(stderr, "qkb %s: %s: %s\n", cmd, file.c_str(),
                     r.message.empty() ? "not a catalog file" : r.message.c_str());
        return false;
    }
    return true;
}

// Parses a non-negative index; false on anything else.
inline bool parseIndex(const std::string& text, std::size_t& out) {
    if (text.empty() || text.size() > 9) return false;
    std::size_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    out = v;
    return true;
}

} // namespace qkb
