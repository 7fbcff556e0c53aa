#pragma once

#include <string>
#include <string_view>

// Addresses of a page captured from the web: how its references become absolute addresses.
namespace qk::import::localise {

// True when `ref` starts with "http:", "https:" or "www." (any case).
bool isWebReference(std::string_view ref);

// The reference resolved against the page's address the way a browser does (scheme-relative,
// root-relative and relative forms, "." and ".." segments); the fragment is dropped and "www."
// gets "http://". Empty when `base` is not an http or https address or the result is not one.
std::string resolveWebReference(std::string_view base, std::string_view ref);

} // namespace qk::import::localise
