#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_book.h"
#include "shell/status.h"

// "导出EPUB电子书": the book as an EPUB 3 e-book. One XHTML document per entry that has a
// page, a text or a picture; a navigation document nested like the catalog; internal links
// pointing at the documents; pictures and style sheets carried along, scripts left out.
namespace qk::exports {

namespace epubtext {
inline constexpr const char* kMenu = "导出EPUB电子书";
inline constexpr const char* kFilter = "EPUB电子书(*.epub)|*.epub";
inline constexpr const char* kDone = "成功生成EPUB电子书";
} // namespace epubtext

struct EpubJob {
    Status status;
    std::filesystem::path output;
    std::size_t documents = 0; // entry documents
    std::size_t pictures = 0;
    std::vector<std::string> skippedGbk; // entries left out, with the reason
};

EpubJob exportEpub(const ExportBook& book, const std::filesystem::path& output,
                   const ExportReport& report = {});

} // namespace qk::exports
