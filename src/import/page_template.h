#pragma once

#include <filesystem>

#include "shell/status.h"

// The book's page template: "htmlmodel.htm" in the book folder with its pictures and styles in
// "htmlmodel.files" beside it (the software settings' tab "网页模板").
namespace qk::import {

std::filesystem::path pageTemplateFile(const std::filesystem::path& bookFolder);

// A page chosen outside the book folder replaces the template and its resource folder; its
// pictures and styles are copied along. A page inside the book folder is taken as it is.
Status importPageTemplate(const std::filesystem::path& bookFolder,
                          const std::filesystem::path& page);

// "清除模板": the template and its resource folder go at once.
void clearPageTemplate(const std::filesystem::path& bookFolder);

} // namespace qk::import
