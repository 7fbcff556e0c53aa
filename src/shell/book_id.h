#pragma once

#include <string>
#include <string_view>

namespace qk {

// A book id made when the server gives none: the login user name followed by the time
// "yyyyddmmhhnnsszzz" (day before month, as the stored ids have it). GBK in, GBK out.
std::string makeBookId(std::string_view userGbk, double when);

} // namespace qk
