#pragma once

#include <filesystem>

#include "shell/status.h"

// Exports that write a folder build it under a scratch name beside the target and move it in
// only when it is complete, so a failed run never leaves half an export under the chosen name.
namespace qk::exports {

class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path target);
    ~OutputFolder(); // removes the scratch folder unless committed
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Creates the scratch folder; an error when it cannot be made.
    Status open();
    const std::filesystem::path& scratch() const { return scratch_; }
    const std::filesystem::path& target() const { return target_; }
    // Moves everything into the target (made when missing; items of the same name replaced).
    Status commit();

private:
    std::filesystem::path target_, scratch_;
    bool committed_ = false;
};

} // namespace qk::exports
