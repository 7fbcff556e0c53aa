#pragma once

#include <string>
#include <string_view>

// Pages saved from Word carry each picture twice: a VML shape and, for other browsers, an
// "<img" between "<![if !vml]>" and "<![endif]>". Help viewers and e-readers show the VML part
// badly or not at all, so the shape goes and the "<img" stays.
namespace qk::exports {

// Returns the repaired page; `changed` tells whether anything was removed.
std::string repairVmlPictures(std::string_view page, bool* changed = nullptr);

} // namespace qk::exports
