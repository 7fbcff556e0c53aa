/*
 * Splits a GBK query into at most kMaxTerms terms at plus signs. The separator is chosen again
 * from the remaining text at each step: ASCII "+" while one is left, otherwise the full-width one.
 * Leading, trailing and repeated plus signs are appended to the current term instead of splitting
 * it.
 */
#include "search/query_terms.h"

#include "shell/gbk.h"

namespace qk::search {

namespace {

constexpr std::string_view kPlus = "+";
constexpr std::string_view kWidePlus = "\xA3\xAB"; // ＋

// The separator in force for the remaining text.
std::string_view separatorFor(std::string_view rest) {
    return rest.find('+') != std::string_view::npos ? kPlus : kWidePlus;
}

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

} // namespace

std::vector<std::string> getfindstr(std::string_view text, bool literalPlus) {
    if (literalPlus) return {std::string(text)};
    std::vector<std::string> terms(1);
    std::string_view rest = text;

    // Leading plus signs go into the first term. For "++a+b" the first term starts as "++" and
    // rest becomes "a+b".
    while (!rest.empty() && startsWith(rest, separatorFor(rest))) {
        const std::string_view sep = separatorFor(rest);
        terms.back() += sep;
        rest.remove_prefix(sep.size());
    }
    while (terms.size() < kMaxTerms) {
        const std::string_view sep = separatorFor(rest);
        const std::size_t at = gbk::find(rest, sep);
        if (at == std::string_view::npos) break;
        terms.back() += rest.substr(0, at);
        rest.remove_prefix(at + sep.size());
        if (rest.empty()) {
            terms.back() += sep; // a trailing plus is literal
            break;
        }
        // A run stays literal. For "a++b" the split after "a" leaves "+b", this loop makes the
        // term "a+", and the result is {"a+", "b"}.
        while (startsWith(rest, kPlus)) {
            terms.back() += kPlus;
            rest.remove_prefix(1);
        }
        // Full-width runs are absorbed only once no ASCII "+" remains, matching the choice in
        // separatorFor.
        if (rest.find('+') == std::string_view::npos) {
            while (startsWith(rest, kWidePlus)) {
                terms.back() += kWidePlus;
                rest.remove_prefix(kWidePlus.size());
            }
        }
        // A new term is opened only when text is left. Otherwise the loop's next find fails and
        // the empty remainder is appended.
        if (!rest.empty()) terms.emplace_back();
    }
    // The last term takes whatever is left. When kMaxTerms stops the loop, that includes its
    // remaining plus signs.
    terms.back() += rest;
    return terms;
}

} // namespace qk::search
