#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// A small ZIP writer for the e-book container: entries in the order added, "stored" or
// "deflated", no extra fields (the first entry of an EPUB must be an uncompressed "mimetype"
// with nothing between its header and its bytes).
namespace qk::exports {

class ZipWriter {
public:
    void addStored(std::string name, std::string_view data);
    void addDeflated(std::string name, std::string_view data);
    // The archive's bytes.
    std::string bytes() const;
    // Written through a scratch name and renamed into place.
    Status save(const std::filesystem::path& file) const;
    std::size_t entries() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        std::string data; // as stored in the archive
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint16_t method = 0;
    };
    std::vector<Entry> entries_;
};

} // namespace qk::exports
