#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_book.h"
#include "import/importer.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "temp_env.h"

// A book in a temp folder for the import tests, and reading entries back out of it.
namespace importtest {

namespace fs = std::filesystem;

inline std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}
inline std::string U(const std::string& gbk) {
    return qk::gbk::toUtf8(gbk);
}

struct TestBook {
    qktest::TempDir dir;
    qk::catalog::CatalogBook book;

    fs::path working() const { return dir.path() / "book"; }
    fs::path home() const { return dir.path() / "home"; }
    fs::path tempWork() const { return dir.path() / "tmp" / "webqktmp1"; }
    fs::path tempData() const { return dir.path() / "tmp" / "webtmpdata"; }
    fs::path input() const { return dir.path() / "input"; }

    qk::import::ImportSettings settings() const {
        qk::import::ImportSettings s;
        s.workingFolder = working();
        s.tempWork = tempWork();
        s.tempData = tempData();
        s.importLog = qk::import::importLogFile(home());
        s.add.creator = "tester";
        s.add.now = 45000.25;
        return s;
    }

    qk::catalog::CatalogNode* add(const char* name, qk::catalog::CatalogNode* parent = nullptr) {
        return book.tree.insert(parent, qk::catalog::Attach::AddChild, G(name),
                                qk::catalog::EntryRecord::makeNew({}));
    }

    // Unpacks an entry's content into `into` (main file as <id><ext>); empty path when none.
    fs::path extract(const qk::catalog::CatalogNode* node, const fs::path& into,
                     const std::string& ext) {
        auto data = qk::store::dataFilePath(working(), node->record());
        if (!data || !fs::exists(*data)) return {};
        qk::store::CurrentEntry cur;
        fs::path target = into / (node->record().entryId() + ext);
        auto r =
            qk::store::getcomfile(target, *data, qk::store::GetPurpose::extract, cur, book.keys);
        if (!r.status.ok()) return {};
        return r.result;
    }
};

// The tree as text: one line per entry, two spaces per level, names in UTF-8.
inline std::string outline(const qk::catalog::CatalogTree& tree) {
    std::string out;
    for (const qk::catalog::CatalogNode* n : tree.order()) {
        out += std::string(2 * static_cast<std::size_t>(n->level()), ' ');
        out += U(n->name());
        out += '\n';
    }
    return out;
}

} // namespace importtest
