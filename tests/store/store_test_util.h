/*
 * Gives the store tests fixed entry records, hand-assembled entry data files and a listing of the
 * items a data file holds. DataFileBuilder grows one byte string: the constructor writes the
 * prefix (a byte 2, the save time, the number 248, the entry header's bytes and a zero count), and
 * folder, file and end then append items in call order. Each item is a kind byte and nine zero
 * bytes, followed by length-prefixed fields where it has them. listItems goes the other way: it
 * reads the prefix of a file on disk, walks its payload items and returns their kinds and names in
 * file order.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/entry_record.h"
#include "store/data_file.h"
#include "packing/pack.h"
#include "store/payload.h"

// Helpers shared by the store tests: records, hand-built entry data files, item listings.
namespace storetest {

// Pack keys that file() packs item content with.
inline const qk::pack::Keys kKeys{17, 201};

// The creator and creation time are fixed, so records made in different tests carry the same
// values; only the subfolder differs.
inline qk::catalog::EntryRecord newRecord(std::uint8_t subfolder = 1) {
    qk::catalog::NewEntryOptions opt;
    opt.creator = "tester";
    opt.now = 45000.5;
    auto r = qk::catalog::EntryRecord::makeNew(opt);
    r.setSubfolder(subfolder);
    return r;
}

// Writes the lowest byte first whatever the host order, e.g. 248 becomes F8 00 00 00.
inline void putLe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

// Builds an entry data file by hand (for refused and damaged inputs).
struct DataFileBuilder {
    std::string bytes;

    explicit DataFileBuilder(const std::string& entryId, double saveTime = 45000.0) {
        bytes.push_back(2);
        // The save time goes in as the host's raw 8-byte double, unlike the 32-bit fields, which
        // go through putLe32.
        bytes.append(reinterpret_cast<const char*>(&saveTime), 8);
        putLe32(bytes, 248);
        qk::store::EntryHeader h;
        h.setEntryId(entryId);
        bytes.append(h.view());
        putLe32(bytes, 0);
    }
    DataFileBuilder& folder(const std::string& name) {
        item(qk::store::kItemFolder);
        putLe32(bytes, static_cast<std::uint32_t>(name.size()));
        bytes += name;
        return *this;
    }
    DataFileBuilder& file(const std::string& name, const std::string& content) {
        item(qk::store::kItemFile);
        putLe32(bytes, static_cast<std::uint32_t>(name.size()));
        bytes += name;
        // Empty content gets a zero length and no packed bytes at all, not the packed form of an
        // empty string.
        std::string packed = content.empty() ? std::string() : qk::pack::packStream(content, kKeys);
        putLe32(bytes, static_cast<std::uint32_t>(packed.size()));
        bytes += packed;
        return *this;
    }
    DataFileBuilder& end() {
        item(qk::store::kItemEnd);
        return *this;
    }
    // Every item starts with eleven... no: with its kind byte plus nine zero bytes, so folder("a")
    // adds 1 + 9 + 4 + 1 = 15 bytes.
    void item(std::uint8_t kind) {
        bytes.push_back(static_cast<char>(kind));
        bytes.append(9, '\0');
    }
};

struct ListedItem {
    int kind;
    std::string name;
    bool operator==(const ListedItem&) const = default;
};

// The items of a data file's payload, in file order.
inline std::vector<ListedItem> listItems(const std::filesystem::path& dataFile) {
    std::vector<ListedItem> out;
    qk::pack::RawFile f(dataFile, qk::pack::RawFile::Open::read);
    qk::store::DataFilePrefix prefix;
    if (!qk::store::readDataFilePrefix(f, prefix)) return out;
    qk::Status st = qk::store::readPayloadItems(f, prefix.payloadOffset + 4, 0,
                                                [&](const qk::store::PayloadItem& it) {
                                                    out.push_back({it.kind, it.name});
                                                    return qk::Status();
                                                });
    // A read failure becomes a last item of kind -1 that carries the message, so one vector
    // comparison checks both the items and the error.
    if (!st) out.push_back({-1, st.message()});
    return out;
}

} // namespace storetest
