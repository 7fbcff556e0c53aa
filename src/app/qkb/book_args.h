#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "command.h"
#include "packing/pack_keys.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"

// What the book commands (new, add, ls, get, inner) share: the book folder is a working
// folder; keys come from --keys P,U, else from the book's stored keys file, else the defaults.
namespace qkb {

namespace fs = std::filesystem;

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
    return a.keys ? *a.keys : qk::catalog::BookFolder(a.folder).keys();
}

inline qk::catalog::CatalogLocation bookLocation(const fs::path& folder) {
    return qk::catalog::BookFolder(folder).location();
}

// Loads the book's catalog; prints the reason and returns false on failure.
inline bool openBook(const BookArgs& a, const char* cmd, qk::catalog::CatalogBook& book) {
    const qk::catalog::BookFolder folder(a.folder);
    if (!folder.hasCatalog()) {
        std::fprintf(stderr, "qkb %s: %s is not a book (no %s)\n", cmd, a.folder.c_str(),
                     folder.catalogFile().filename().c_str());
        return false;
    }
    book.keys = bookKeys(a);
    if (qk::Status st = folder.load(book); !st) {
        std::fprintf(stderr, "qkb %s: %s: %s\n", cmd, folder.catalogFile().c_str(),
                     st.message().c_str());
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

// The entry named by an index argument; says which is missing and false otherwise.
inline bool entryAt(const qk::catalog::CatalogBook& book, const std::string& text, const char* cmd,
                    qk::catalog::CatalogNode*& node) {
    std::size_t index = 0;
    if (!parseIndex(text, index) || !(node = book.tree.nodeAt(index))) {
        std::fprintf(stderr, "qkb %s: no entry %s (the book has %zu)\n", cmd, text.c_str(),
                     book.tree.size());
        return false;
    }
    return true;
}

} // namespace qkb
