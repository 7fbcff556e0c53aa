#pragma once

#include <string>
#include <string_view>
#include <vector>

// The feature pattern that cuts a document into entries: "*" stands for any text, "?" for
// exactly one byte (a Chinese character needs "??"). Matching is a chain of plain byte
// searches with ASCII case folded: the first piece may stand anywhere in the line, a piece after
// a run of only "?" must follow at once, and whatever follows the last piece is ignored. So a
// pattern that begins with a wildcard (an empty first piece) never matches, nor does an empty
// pattern.
namespace qk::search {

class WildcardPattern {
public:
    struct Piece {
        std::string text;    // literal, lower-cased
        std::size_t gap = 0; // "?" count of the run after it; 0 when the run holds "*" or none
    };

    explicit WildcardPattern(std::string_view pattern);

    bool matches(std::string_view line) const;
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
};

} // namespace qk::search
