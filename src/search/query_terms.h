#pragma once

#include <string>
#include <string_view>
#include <vector>

// `getfindstr`: a query split at plus signs into at most 10 terms that must all occur. The
// ASCII "+" separates; the full-width "＋" only when no ASCII "+" is left. Leading plus signs,
// a trailing one and runs of them stay literal in the term they touch; the tenth term takes the
// rest with its plus signs. Texts are GBK.
namespace qk::search {

inline constexpr std::size_t kMaxTerms = 10;

// `literalPlus`: the setting that makes the whole text one term.
std::vector<std::string> getfindstr(std::string_view text, bool literalPlus = false);

} // namespace qk::search
