#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/status.h"

// Word and other office documents as plain text, through LibreOffice headless: the program is
// started from an argument list with a private profile and a time-out, and writes UTF-8 text
// that comes back as GBK.
namespace qk::search {

class OfficeText {
public:
    // `program`: LibreOffice ("soffice"; empty: looked up in PATH); `scratch`: a private folder
    // for the profile and the output, removed by the caller.
    OfficeText(std::filesystem::path program, std::filesystem::path scratch,
               std::chrono::milliseconds timeout = std::chrono::seconds(120));

    // The program found in PATH, or nothing.
    static std::optional<std::filesystem::path> findProgram();

    bool available() const { return !program_.empty(); }
    // The text of `document` (GBK, CR LF kept as LibreOffice writes lines).
    Status toText(const std::filesystem::path& document, std::string& textGbk);

private:
    std::filesystem::path program_;
    std::filesystem::path scratch_;
    std::chrono::milliseconds timeout_;
    int serial_ = 0;
};

} // namespace qk::search
