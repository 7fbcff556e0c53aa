/*
 * Packs four GBK texts into fixed slots of a 1,141-byte block and reads them back. Each slot
 * starts with a random key byte, then the text length plus the key, then each text byte plus a
 * value built from the key, the slot number and the position. Random filler follows. The gaps
 * between slots stay zero bytes. Writing and reading both apply `checkFields`, so a decoded text
 * over its limit is refused.
 */
#include "bookexe/connection_block.h"

#include <random>

namespace qk::bookexe {

namespace {

struct Slot {
    std::size_t offset;
    std::size_t size;
    int number;
};
// The slots cover bytes 0–255, 640–689, 790–1045 and 1046–1075 of the block.
constexpr Slot kAddressSlot{0, 256, 1};
constexpr Slot kUserSlot{640, 50, 2};
constexpr Slot kNameSlot{790, 256, 3};
constexpr Slot kVersionSlot{1046, 30, 4};

int randomBetween(int low, int high) {
    // Each thread seeds its own generator once, so calls need no locking. Two writes of the same
    // fields give different bytes.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(low, high)(gen);
}

// The byte added to the character at 1-based position `pos`.
unsigned char shift(int key, int slotNumber, std::size_t pos) {
    // The sum wraps to a byte. With key 10 in slot 1, position 1 adds 10 + 7 + 3 = 20, and
    // position 2 adds 23.
    return static_cast<unsigned char>(key + slotNumber * 7 + static_cast<int>(pos) * 3);
}

} // namespace

Status checkFields(const ConnectionFields& f) {
    if (f.address.size() > kMaxAddress) return Status::error("the book address is too long");
    if (f.userId.size() > kMaxUserId) return Status::error("the user id is too long");
    if (f.bookName.size() > kMaxBookName) return Status::error("the book name is too long");
    if (f.version.size() > kMaxVersion) return Status::error("the version text is too long");
    return {};
}

std::string scrambleSlot(std::string_view text, int slotNumber, std::size_t slotSize) {
    std::string slot(slotSize, '\0');
    const int key = randomBetween(10, 109);
    slot[0] = static_cast<char>(key);
    // The length byte also wraps: key 50 and a 5-byte text store 55.
    slot[1] = static_cast<char>(static_cast<unsigned char>(text.size() + key));
    std::size_t i = 0;
    // Text beyond `slotSize - 2` bytes is not stored. `writeConnectionBlock` only passes texts
    // within the field limits.
    for (; i < text.size() && i + 2 < slotSize; ++i)
        slot[i + 2] =
            static_cast<char>(static_cast<unsigned char>(text[i]) + shift(key, slotNumber, i + 1));
    // Filling starts right after the last text byte and runs to the slot's end with bytes from 20
    // to 119.
    for (i += 2; i < slotSize; ++i)
        slot[i] = static_cast<char>(randomBetween(20, 119));
    return slot;
}

bool unscrambleSlot(std::string_view slot, int slotNumber, std::string& text) {
    text.clear();
    if (slot.size() < 2) return false;
    const int key = static_cast<unsigned char>(slot[0]);
    // The subtraction is taken modulo 256, undoing the wrap: stored 55 with key 50 gives length 5.
    const std::size_t length = static_cast<unsigned char>(slot[1] - key);
    if (length + 2 > slot.size()) return false;
    text.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(static_cast<unsigned char>(slot[i + 2]) -
                                    shift(key, slotNumber, i + 1));
    return true;
}

Status writeConnectionBlock(const ConnectionFields& fields, std::string& block) {
    if (Status s = checkFields(fields); !s) return s;
    block.assign(kConnectionBlockSize, '\0');
    auto put = [&](const Slot& s, const std::string& text) {
        block.replace(s.offset, s.size, scrambleSlot(text, s.number, s.size));
    };
    put(kAddressSlot, fields.address);
    put(kUserSlot, fields.userId);
    put(kNameSlot, fields.bookName);
    put(kVersionSlot, fields.version);
    return {};
}

Status readConnectionBlock(std::string_view block, ConnectionFields& fields) {
    // Only a block of exactly 1,141 bytes is read.
    if (block.size() != kConnectionBlockSize) return Status::error("bad connection block size");
    auto get = [&](const Slot& s, std::string& text) {
        return unscrambleSlot(block.substr(s.offset, s.size), s.number, text);
    };
    if (!get(kAddressSlot, fields.address) || !get(kUserSlot, fields.userId) ||
        !get(kNameSlot, fields.bookName) || !get(kVersionSlot, fields.version))
        return Status::error("the connection block is damaged");
    // Limits are rechecked after decoding, so a slot whose length fits the slot but exceeds its
    // field limit still fails.
    return checkFields(fields);
}

} // namespace qk::bookexe
