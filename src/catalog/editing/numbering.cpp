/*
 * Renames the marked entries to a prefix plus a zero-padded running number. A start or digit field
 * that is not a whole non-negative number falls back to 1, and that 1 is written back into the
 * result.
 */
#include "catalog/editing/numbering.h"

#include <charconv>

#include "catalog/editing/change_mark.h"
#include "shell/gbk.h"

namespace qk::catalog {

namespace {

// Caps the zeros added, so a huge digit count still gives a short name.
constexpr int kMaxPadding = 14;

// A whole non-negative decimal number, surrounding blanks allowed.
bool readNumber(std::string_view text, long long& out) {
    std::string t = gbk::trim(text);
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, out);
    // The whole trimmed text must be consumed. "12a", "-3" and out-of-range values all fail.
    return ec == std::errc() && p == end && out >= 0;
}

} // namespace

std::string numberedName(std::string_view prefix, long long number, int digits) {
    std::string n = std::to_string(number);
    // Number 7 with 3 digits gives pad 2, so prefix + "007". A number with more digits than asked
    // gives pad <= 0 and no zeros.
    int pad = digits - static_cast<int>(n.size());
    if (pad > kMaxPadding) pad = kMaxPadding;
    std::string name(prefix);
    if (pad > 0) name.append(static_cast<std::size_t>(pad), '0');
    return name + n;
}

NumberingResult numberMarkedEntries(CatalogBook& book, const MarkSet& marks,
                                    const NumberingFields& fields) {
    NumberingResult result;
    result.fields = fields;
    long long start = 1;
    if (!readNumber(fields.start, start)) {
        start = 1;
        result.fields.start = "1";
    }
    long long digits = 1;
    if (!readNumber(fields.digits, digits)) {
        digits = 1;
        result.fields.digits = "1";
    }
    // Clamped before narrowing to int; numberedName limits the padding further.
    int width = digits > 64 ? 64 : static_cast<int>(digits);
    long long n = start;
    for (CatalogNode* node : marks.marked(book.tree)) {
        book.tree.setName(node, numberedName(fields.prefix, n++, width));
        ++result.renamed;
    }
    // With no marked entries nothing is renamed, and the catalog is not marked changed.
    if (result.renamed > 0) {
        savemarkzt(book);
        result.outcome = EditOutcome::done;
    }
    return result;
}

} // namespace qk::catalog
