/*
 * Appends the formatted time to the user name to form a book id.
 */
#include "shell/book_id.h"

#include "shell/delphi_time.h"

namespace qk {

std::string makeBookId(std::string_view userGbk, double when) {
    return std::string(userGbk) + dtime::format(when, "yyyyddmmhhnnsszzz");
}

} // namespace qk
