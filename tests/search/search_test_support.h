/*
 * Test helpers for the search tests. G turns UTF-8 literals into GBK. TestBook keeps a catalog
 * book in a temporary folder with a working and a scratch folder and writes real entry data files.
 * rtfOf wraps GBK text in a minimal RTF document.
 */
#pragma once

#include <filesystem>
#include <string>

#include "catalog/catalog_book.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "temp_env.h"

// A book in a temp folder whose entries get real entry data files.
namespace searchtest {

namespace fs = std::filesystem;

inline std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

struct TestBook {
    qktest::TempDir dir;
    qk::catalog::CatalogBook book;

    fs::path working() const { return dir.path() / "book"; }
    fs::path scratch() const { return dir.path() / "scratch"; }

    // Each call adds a child of parent, or a top-level entry when parent is null, with a fresh
    // record from makeNew.
    qk::catalog::CatalogNode* add(const char* name, qk::catalog::CatalogNode* parent = nullptr) {
        return book.tree.insert(parent, qk::catalog::Attach::AddChild, G(name),
                                qk::catalog::EntryRecord::makeNew({}));
    }

    // Stores `bytes` as the entry's main file `fileName` with content kind `kind`.
    void store(qk::catalog::CatalogNode* node, int kind, const std::string& bytes,
               const std::string& fileName) {
        // The bytes are first written to the scratch folder, then saved as the entry's first
        // content into its data file with the book's keys and a fixed save time.
        const fs::path file = scratch() / fileName;
        qk::fileutil::writeFileAtomic(file, bytes);
        auto dataFile = qk::store::dataFilePath(working(), node->record());
        qk::store::SaveContext ctx{*dataFile, book.keys, 45000.5};
        qk::store::saveFirstContent(node->record(), file, {}, static_cast<std::uint8_t>(kind), ctx);
    }

    fs::path dataFile(const qk::catalog::CatalogNode* node) const {
        // The path is dereferenced unchecked, so the record must have a data file path.
        return *qk::store::dataFilePath(working(), node->record());
    }
};

// A small RTF document holding `gbkText` as \'xx bytes.
inline std::string rtfOf(const std::string& gbkText) {
    std::string out = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0 ";
    static const char* hex = "0123456789abcdef";
    for (unsigned char c : gbkText) {
        // Each byte from 0x80 up becomes \'xx in lower-case hex: 0xD6 gives \'d6.
        if (c >= 0x80) {
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == '\n') {
            // A newline becomes a paragraph mark and CR is dropped, so CRLF gives a single \par.
            out += "\\par ";
        } else if (c != '\r') {
            out += static_cast<char>(c);
        }
    }
    return out + "}";
}

} // namespace searchtest
