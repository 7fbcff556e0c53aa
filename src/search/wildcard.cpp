/*
 * Splits a pattern at runs of "*" and "?" into literal pieces, then matches a line by searching
 * for each piece in turn in what the previous piece left. The pattern and the line both go through
 * gbk::lower first, so matching ignores case as far as that function folds it.
 */
#include "search/wildcard.h"

#include "shell/gbk.h"

namespace qk::search {

WildcardPattern::WildcardPattern(std::string_view pattern) {
    const std::string text = gbk::lower(pattern);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of("*?");
        Piece piece;
        piece.text = std::string(rest.substr(0, cut));
        if (cut == std::string_view::npos) {
            rest = {};
        } else {
            rest.remove_prefix(cut);
            bool star = false;
            // A run such as "?*?" counts as a star run, because the gap reset below discards any
            // "?" counted before the star.
            while (!rest.empty() && (rest[0] == '*' || rest[0] == '?')) {
                if (rest[0] == '*') star = true;
                if (!star) ++piece.gap;
                rest.remove_prefix(1);
            }
            if (star) piece.gap = 0;
        }
        pieces_.push_back(std::move(piece));
    }
}

bool WildcardPattern::matches(std::string_view line) const {
    if (pieces_.empty()) return false;
    const std::string lowered = gbk::lower(line);
    std::string_view rest = lowered;
    std::size_t previousGap = 0;
    for (const Piece& piece : pieces_) {
        if (piece.text.empty()) return false;
        const std::size_t at = rest.find(piece.text);
        if (at == std::string_view::npos) return false;
        // Example: "a?b" gives piece "a" with gap 1, then piece "b"; on "axb", "a" is found at 0,
        // drop is 2, and "b" must then stand at 0 of the remaining "b".
        if (previousGap > 0 && at != 0) return false;
        const std::size_t drop = at + piece.text.size() + piece.gap;
        // A "?" run longer than what is left simply empties the rest.
        rest = drop >= rest.size() ? std::string_view{} : rest.substr(drop);
        previousGap = piece.gap;
    }
    return true;
}

} // namespace qk::search
