#pragma once

#include <cstdint>
#include <string_view>

// Icon numbers of the property panel against the record's image indexes. Icons 1-10 are the
// program's catalog images 3-12; icons 11-20 are the book's own pictures, images 22-31; 0 is
// automatic (the catalog image rule decides).
namespace qk::catalog {

inline constexpr int kMaxIconNumber = 20;

// Record value -> panel number: v - 2 for 3..12, v - 11 for 22..31, else 0.
int iconNumberOf(int recordValue);

// Panel number -> display icon value (record byte 146): n + 2 up to 10, n + 11 above; 0 stays
// 2 (automatic). Numbers outside 0..20 count as 0.
std::uint8_t displayIconValue(int number);
// Panel number -> selected icon value (byte 147): as above, but the automatic 2 is stored as 0.
std::uint8_t selectedIconValue(int number);

// Book default ("设为默认") as the display settings record keeps it: n up to 10, n + 9 above.
std::uint8_t defaultIconStored(int number);
int defaultIconNumber(std::uint8_t stored);

// An icon field's text -> number; not a number (or outside 0..20) gives 0, automatic.
int readIconField(std::string_view text);

} // namespace qk::catalog
