#pragma once

#include <string_view>

#include "packing/pack_keys.h"

// The book's pack and unpack keys as the server pages send them. The unpack key never travels
// as itself: "readdajm" = 7 * unpack key + 3 * pack key, the same combination the site kit
// writes; both keys are bytes (0..255).
namespace qk::online {

inline constexpr long long kReaddajmUnpackFactor = 7;
inline constexpr long long kReaddajmPackFactor = 3;

// The value written as "readdajm" for a key pair.
long long disguiseUnpackKey(int packKey, int unpackKey);

// Undoes the combination; the fixed default unpack key when `readdajm` is not a number or does
// not come from a key byte with this pack key.
int revealUnpackKey(int packKey, std::string_view readdajm);

// Reads "dajm" (fallback 0) and "readdajm" (fallback: the fixed default) from a reply or a
// parameter page.
pack::Keys getdatajm(std::string_view reply);

} // namespace qk::online
