#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/status.h"
#include "packing/image.h"
#include "packing/pack_keys.h"
#include "packing/pack_level.h"
#include "packing/stream.h"

// The packing routines by their names: "web" names use the keyed variant, the others the local
// variant. Errors never prompt: they return 0 or -1 as documented and, when `error` is given,
// its text (the caller shows kUnpackErrorText / schedules its deferred message).
namespace qk::pack {

// Texts the caller shows after an unpacking error (UTF-8 here, GBK in the message table).
inline constexpr const char* kUnpackErrorText = "数据解包出错1,请重新启动软件";

// Destination modes of the unpackers.
inline constexpr int kModeAppend = 0;  // append when the destination exists
inline constexpr int kModeReplace = 1; // replace the destination
inline constexpr int kModeMemory = 6;  // DeCompressionfile1web: keep the result in memory
// Destination name that also means "keep the result in memory".
inline constexpr const char* kNoFile = "no file";

// Where unpacked bytes go when the unpacker is given no destination.
struct MemoryTarget {
    std::string* bytes = nullptr;         // single image: the unpacked bytes
    std::filesystem::path multiBlockFile; // multi-block stream: this file ("rtf.tmp"), mode 1
};

// --- streaming building blocks (bounded memory) ---

// Packs `count` bytes of `file` from `offset` (count 0 = to the end) as ONE image at `out`.
Status packFileImage(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count,
                     const Scheme& scheme, int level, FileAppender& out, std::uint64_t& written);

// Packs a whole file as a single image or a multi-block stream at `out`.
Status packFileStream(const std::filesystem::path& file, const Scheme& scheme, int level,
                      FileAppender& out, std::uint64_t& written);

// Unpacks `length` bytes of `src` from `offset` (single image or multi-block stream) into
// `destination` with mode 0 (append) or 1 (replace). Missing folders are created. On failure
// the destination is left as it was: a replaced file is kept, appended bytes are cut off, and a
// file that the run created is removed. The source is never touched.
Status unpackRegionToFile(const RawFile& src, std::uint64_t offset, std::uint64_t length,
                          const Scheme& scheme, const std::filesystem::path& destination, int mode,
                          StreamUnpacked& result);

// --- the named routines ---

// Packs `count` bytes of `file` from `offset` (0 = the whole file) into one image in `image`.
// Returns its length with trailer; 0 when the file is missing or unreadable.
std::int64_t Compressionfileweb(const std::filesystem::path& file, std::uint64_t offset,
                                std::uint64_t count, std::string& image, const Keys& keys,
                                std::string* error = nullptr);
std::int64_t Compressionfile(const std::filesystem::path& file, std::uint64_t offset,
                             std::uint64_t count, std::string& image, std::string* error = nullptr);

// Appends `source` to `destination` (created when missing) as a single image or a multi-block
// stream. Returns the bytes appended; 0 for an empty source or any failure (a failure leaves
// the destination as it was). The local variant's caller schedules deferred message 32 when
// the destination cannot be opened.
std::int64_t Compressionfile1web(const std::filesystem::path& source,
                                 const std::filesystem::path& destination, const Keys& keys,
                                 std::string* error = nullptr);
std::int64_t Compressionfile1(const std::filesystem::path& source,
                              const std::filesystem::path& destination,
                              std::string* error = nullptr);

// Unpacks `length` bytes of `source` from `offset`, a single image or a multi-block stream.
// Mode 1 replaces the destination, mode 0 appends when it exists. An empty destination keeps the
// result in `memory`. Returns the unpacked byte count for a single image, 0 for a multi-block
// stream, -1 after an unpacking error.
std::int64_t DeCompressionfileweb(const std::filesystem::path& source,
                                  const std::filesystem::path& destination, int mode,
                                  std::uint64_t length, std::uint64_t offset, const Keys& keys,
                                  const MemoryTarget& memory = {}, std::string* error = nullptr);
std::int64_t DeCompressionfile(const std::filesystem::path& source,
                               const std::filesystem::path& destination, int mode,
                               std::uint64_t length, std::uint64_t offset,
                               const MemoryTarget& memory = {}, std::string* error = nullptr);

// The same for exactly one packed image; mode 6 or the destination "no file" keep the result
// in `memory`.
std::int64_t DeCompressionfile1web(const std::filesystem::path& source,
                                   const std::filesystem::path& destination, int mode,
                                   std::uint64_t length, std::uint64_t offset, const Keys& keys,
                                   std::string* memory = nullptr, std::string* error = nullptr);
std::int64_t DeCompressionfile1(const std::filesystem::path& source,
                                const std::filesystem::path& destination, int mode,
                                std::uint64_t length, std::uint64_t offset,
                                std::string* memory = nullptr, std::string* error = nullptr);

// Scheme-generic forms behind the named pairs.
std::int64_t compressFileToMemory(const std::filesystem::path& file, std::uint64_t offset,
                                  std::uint64_t count, std::string& image, const Scheme& scheme,
                                  std::string* error);
std::int64_t appendPacked(const std::filesystem::path& source,
                          const std::filesystem::path& destination, const Scheme& scheme,
                          std::string* error);
std::int64_t unpackFile(const std::filesystem::path& source,
                        const std::filesystem::path& destination, int mode, std::uint64_t length,
                        std::uint64_t offset, const Scheme& scheme, const MemoryTarget& memory,
                        bool singleImageOnly, std::string* error);

} // namespace qk::pack
