#pragma once

#include <string>
#include <string_view>

// Escaping for texts that become markup. GBK trail bytes are never below 0x40, so the
// characters escaped here cannot be half of a double-byte character.
namespace qk::view {

// "&", "<", ">", '"' and "'" as entities: safe in element content and in quoted attributes.
std::string htmlEscape(std::string_view text);

// A JavaScript string literal (with its quotes) holding `text` byte for byte; safe inside a
// <script> element as well (no "</" sequence survives).
std::string jsStringLiteral(std::string_view text);

} // namespace qk::view
