#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Names that come from stored or downloaded data become local paths only through here.
namespace qk::safepath {

// True for a plain relative name: not empty, not absolute, no drive letter, no ".." or "."
// component, no control characters. Both '\' and '/' count as separators.
bool isPlainRelative(std::string_view name, std::string* why = nullptr);

// Joins a stored relative name (GBK, '\' or '/' separators) under `root`; nullopt when the
// name is not plain or the result would land outside `root`.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view storedGbkName,
                                                   std::string* why = nullptr);

// Converts between stored GBK text and file-system paths (UTF-8 on disk).
std::filesystem::path fromGbk(std::string_view gbk);
std::string toGbk(const std::filesystem::path& p);

} // namespace qk::safepath
