/*
 * Combines and separates the pack and unpack key bytes carried by server replies, and falls back
 * to the fixed defaults when a value is missing, outside a byte, or not a valid combination.
 */
#include "online/book_keys.h"

#include "online/param_text.h"

namespace qk::online {

long long disguiseUnpackKey(int packKey, int unpackKey) {
    return kReaddajmUnpackFactor * unpackKey + kReaddajmPackFactor * packKey;
}

int revealUnpackKey(int packKey, std::string_view readdajm) {
    long long sent = 0;
    if (!parseDecimal(readdajm, sent)) return pack::kDefaultUnpackKey;
    // Example: pack key 5 with readdajm 85 leaves 70, which divides by 7 into unpack key 10;
    // readdajm 86 leaves 71, which does not divide, so the default is returned.
    long long rest = sent - kReaddajmPackFactor * packKey;
    if (rest < 0 || rest % kReaddajmUnpackFactor != 0) return pack::kDefaultUnpackKey;
    long long key = rest / kReaddajmUnpackFactor;
    return key <= 255 ? static_cast<int>(key) : pack::kDefaultUnpackKey;
}

pack::Keys getdatajm(std::string_view reply) {
    pack::Keys keys;
    long long dajm = getparamInt("dajm", reply, pack::kDefaultPackKey);
    keys.pack = dajm >= 0 && dajm <= 255 ? static_cast<int>(dajm) : pack::kDefaultPackKey;
    keys.unpack = revealUnpackKey(keys.pack, getparams(paramMarker("readdajm"), reply));
    return keys;
}

} // namespace qk::online
