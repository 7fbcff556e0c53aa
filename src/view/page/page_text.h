#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"

// Small text operations shared by the page transforms. Pages are GBK text; tag searches
// ignore ASCII case and only match on character boundaries.
namespace qk::view {

inline constexpr std::string_view kCrLf = "\r\n";

// `repl_substr`: replaces every occurrence ignoring ASCII case. When `to` does not itself
// contain `from`, passes are repeated (at most 5 in all) while occurrences remain, so
// occurrences formed by a replacement are caught too.
std::string replSubstr(std::string_view text, std::string_view from, std::string_view to);

// Head that starts every generated page: <html>, <head> and the three meta lines, each
// followed by a line feed.
std::string pageHead();

// Text between the ">" closing the first "<body" tag and the following "</body";
// nullopt when either is missing.
std::optional<std::string> bodyInner(std::string_view page);

// Position of the first "<body" tag's closing ">" + 1; npos when there is none.
std::size_t bodyContentStart(std::string_view page);

// File wrappers: pages are read and written whole.
std::optional<std::string> readText(const std::filesystem::path& p);
Status writeText(const std::filesystem::path& p, std::string_view text);
// Appends raw bytes at the end of an existing file.
Status appendText(const std::filesystem::path& p, std::string_view text);

} // namespace qk::view
