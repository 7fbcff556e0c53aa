#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/status.h"

// DjVu entries are shown as PDF: the page view has no DjVu control, so the document is
// converted with ddjvu (djvulibre-bin) and handed to the PDF view.
namespace qk::view {

// Argument list for the conversion; started without a shell.
std::vector<std::string> ddjvuPdfCommand(const std::filesystem::path& djvu,
                                         const std::filesystem::path& pdf);

// Runs the conversion; error with ddjvu's output when it fails, times out, is cancelled
// through `cancel` or writes nothing.
Status convertDjvuToPdf(const std::filesystem::path& djvu, const std::filesystem::path& pdf,
                        std::chrono::milliseconds timeout = std::chrono::seconds(120),
                        const std::atomic<bool>* cancel = nullptr);

} // namespace qk::view
