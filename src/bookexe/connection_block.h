#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/status.h"

// The connection block a book program carries: where the book lives, whose it is, its name and
// version, each in a scrambled text slot of fixed size. Texts are GBK byte strings.
namespace qk::bookexe {

inline constexpr std::size_t kConnectionBlockSize = 1141;

struct ConnectionFields {
    std::string address; // the book's data address: web host + "/" + HTTP path, no "http://"
    std::string userId;  // the author's user id; a reader copy takes it as its book id
    std::string bookName;
    std::string version; // the book's version text
};

// Field limits: every slot keeps two bytes for its key and length.
inline constexpr std::size_t kMaxAddress = 254;
inline constexpr std::size_t kMaxUserId = 48;
inline constexpr std::size_t kMaxBookName = 128;
inline constexpr std::size_t kMaxVersion = 10;

// Fails with the name of the first field over its limit.
Status checkFields(const ConnectionFields& fields);

// One slot: a key byte, the length plus the key, the scrambled text, random filler.
std::string scrambleSlot(std::string_view text, int slotNumber, std::size_t slotSize);
// False when the slot's length byte does not fit the slot.
bool unscrambleSlot(std::string_view slot, int slotNumber, std::string& text);

// The 1,141-byte block; fails when a field is over its limit.
Status writeConnectionBlock(const ConnectionFields& fields, std::string& block);
Status readConnectionBlock(std::string_view block, ConnectionFields& fields);

} // namespace qk::bookexe
