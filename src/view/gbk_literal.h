#pragma once

#include <string>
#include <string_view>

#include "shell/gbk.h"

namespace qk::view {

// Sources are UTF-8 while every stored or compared text is GBK; fixed texts cross over here.
inline std::string G(std::string_view utf8) {
    return qk::gbk::fromUtf8(utf8);
}

} // namespace qk::view
