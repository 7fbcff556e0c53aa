#pragma once

// Version texts the program shows and sends to servers ("&softver=").
namespace qk {
inline constexpr const char* kVersion = "2.4.3";
} // namespace qk
