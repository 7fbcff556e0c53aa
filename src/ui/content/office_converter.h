#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/status.h"

// Documents that were "hosted in place" (Word, Excel, PowerPoint, WPS kinds) are converted to
// PDF with LibreOffice headless and shown in the PDF view. LibreOffice runs with a private
// profile under the program's private temp folder, with a time-out, from an argument list.
namespace qk::ui {

class OfficeConverter {
public:
    // `program`: LibreOffice ("soffice"); `profileFolder`: its private user installation;
    // `outputFolder`: where the PDFs go (removed with the run's scratch files).
    OfficeConverter(std::filesystem::path program, std::filesystem::path profileFolder,
                    std::filesystem::path outputFolder,
                    std::chrono::milliseconds timeout = std::chrono::seconds(120));

    bool available() const { return !program_.empty(); }
    // The PDF of `source`; a source unchanged since its last conversion is not converted again.
    // `cancel`, once true, ends LibreOffice.
    std::optional<std::filesystem::path> toPdf(const std::filesystem::path& source,
                                               Status* status = nullptr,
                                               const std::atomic<bool>* cancel = nullptr);
    // Removes the output folder (the profile stays for the next conversion).
    void clear();

private:
    std::filesystem::path program_;
    std::filesystem::path profile_;
    std::filesystem::path output_;
    std::chrono::milliseconds timeout_;
    struct Done {
        std::filesystem::file_time_type stamp;
        std::uintmax_t size = 0;
        std::filesystem::path pdf;
    };
    std::map<std::filesystem::path, Done> done_;
    int serial_ = 0;
};

} // namespace qk::ui
