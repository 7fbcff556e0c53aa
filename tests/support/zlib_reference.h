#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <zlib.h>

#include "packing/scramble.h"
#include "packing/stream.h"

// Packed images and multi-block streams read and written with nothing but zlib's one-call
// functions and the trailer and scramble rule: the engine's output must read here, and what is
// written here stands for data from before the engine deflated whole buffers.
namespace qktest::zlibref {

namespace detail {

inline std::uint32_t le32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void putLe32(std::string& s, std::size_t at, std::uint32_t v) {
    std::memcpy(s.data() + at, &v, 4);
}

} // namespace detail

// One image with a trailer; nullopt unless the trailer matches and zlib's `uncompress` gives
// exactly the declared length.
inline std::optional<std::string> unpackImage(std::string_view image,
                                              const qk::pack::Scheme& scheme) {
    using namespace qk::pack;
    std::uint8_t salt = 0;
    if (image.size() < kTrailerSize + 4 ||
        !matchTrailer(reinterpret_cast<const std::uint8_t*>(image.data()) + image.size() -
                          kTrailerSize,
                      scheme, salt))
        return std::nullopt;
    std::string body(image.substr(0, image.size() - kTrailerSize));
    unscrambleHead(reinterpret_cast<std::uint8_t*>(body.data()), scrambledCount(body.size()), salt,
                   scheme);
    const std::uint32_t declared = detail::le32(body.data());
    std::string out(declared, '\0');
    uLongf len = declared;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                   reinterpret_cast<const Bytef*>(body.data() + 4),
                   static_cast<uLong>(body.size() - 4)) != Z_OK ||
        len != declared)
        return std::nullopt;
    return out;
}

// A single image or a multi-block stream.
inline std::optional<std::string> unpackStream(std::string_view data,
                                               const qk::pack::Scheme& scheme) {
    using namespace qk::pack;
    if (data.size() < 8 || std::memcmp(data.data(), kBlockMarker.data(), 8) != 0)
        return unpackImage(data, scheme);
    std::string out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (data.size() - pos < kBlockHead ||
            std::memcmp(data.data() + pos, kBlockMarker.data(), 8) != 0)
            return std::nullopt;
        const std::size_t len = detail::le32(data.data() + pos + 8);
        if (len > data.size() - pos - kBlockHead) return std::nullopt;
        auto block = unpackImage(data.substr(pos + kBlockHead, len), scheme);
        if (!block) return std::nullopt;
        out += *block;
        pos += kBlockHead + len;
    }
    return out;
}

// One image as zlib's `compress2` deflates it at `level`.
inline std::string packImage(std::string_view src, const qk::pack::Scheme& scheme, int level,
                             std::uint8_t salt) {
    using namespace qk::pack;
    uLongf len = compressBound(static_cast<uLong>(src.size()));
    std::string out(4 + len, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data() + 4), &len,
              reinterpret_cast<const Bytef*>(src.data()), static_cast<uLong>(src.size()), level);
    out.resize(4 + len);
    detail::putLe32(out, 0, static_cast<std::uint32_t>(src.size()));
    scrambleHead(reinterpret_cast<std::uint8_t*>(out.data()), scrambledCount(out.size()), salt,
                 scheme);
    Trailer t = makeTrailer(salt, scheme);
    out.append(reinterpret_cast<const char*>(t.data()), t.size());
    return out;
}

// A single image up to 2 MiB, marked blocks above.
inline std::string packStream(std::string_view src, const qk::pack::Scheme& scheme, int level) {
    using namespace qk::pack;
    if (src.size() <= kBlockSize) return packImage(src, scheme, level, 0x5A);
    std::string out;
    for (std::size_t pos = 0; pos < src.size(); pos += kBlockSize) {
        std::string image = packImage(src.substr(pos, kBlockSize), scheme, level,
                                      static_cast<std::uint8_t>(pos / kBlockSize + 1));
        out.append(reinterpret_cast<const char*>(kBlockMarker.data()), kBlockMarker.size());
        out.append(4, '\0');
        detail::putLe32(out, out.size() - 4, static_cast<std::uint32_t>(image.size()));
        out += image;
    }
    return out;
}

} // namespace qktest::zlibref
