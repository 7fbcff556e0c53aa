#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qk::import::localise {

// `changefilename`: `infix` inserted before the last "." of `name` ("photo.gif", "qk1" ->
// "photoqk1.gif"); a name without "." stays as it is.
std::string changefilename(std::string_view name, std::string_view infix);

// The resource folder a page keeps beside it: the page's name without extension + ".files".
std::filesystem::path resourceFolderOf(const std::filesystem::path& page);

// The folder a page arrived with: "<name>.files" when it exists, else "<name>_files" when that
// exists; empty when neither does.
std::filesystem::path existingResourceFolder(const std::filesystem::path& page);

// True for "x.htm", "x.html" (any case): references to pages, which are not fetched.
bool isPageName(std::string_view name);

} // namespace qk::import::localise
