#pragma once

#include <string_view>
#include <vector>

#include "online/transport.h"

namespace qk::online {

// Parses a LIST reply in the Unix "ls -l" form or the DOS form ("<DIR>"); "." and ".." and
// lines of neither form are skipped. Names keep their bytes, spaces included.
std::vector<FtpListEntry> parseFtpListing(std::string_view text);

} // namespace qk::online
