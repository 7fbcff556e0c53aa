#pragma once

#include <string>
#include <string_view>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"
#include "catalog/editing/marks.h"

// Numbering the marked entries (the numbering panel: "目录名", "起始序号", "编号位数").
namespace qk::catalog {

struct NumberingFields {
    std::string prefix = {};  // "目录名" (GBK)
    std::string start = "1";  // "起始序号"
    std::string digits = "1"; // "编号位数"
};

struct NumberingResult : EditResult {
    std::size_t renamed = 0;
    // The fields as the panel shows them afterwards: a start or digit count that was not a
    // number is reset to "1".
    NumberingFields fields;
};

// The name of the n-th number: prefix + number left-padded with zeros to `digits` (at most 14
// zeros are added).
std::string numberedName(std::string_view prefix, long long number, int digits);

// Names the marked entries, in tree order, prefix + number from the start value upwards. The
// catalog is marked changed so the new names reach the next save.
NumberingResult numberMarkedEntries(CatalogBook& book, const MarkSet& marks,
                                    const NumberingFields& fields);

} // namespace qk::catalog
