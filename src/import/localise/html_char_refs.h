#pragma once

#include <string>
#include <string_view>

namespace qk::import::localise {

// `htmlasicpath`: every "&#" + decimal + ";" becomes that character in GBK (a character GBK
// lacks becomes "?"); a reference whose number does not parse stays as written.
std::string htmlasicpath(std::string_view text);

} // namespace qk::import::localise
