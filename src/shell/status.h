#pragma once

#include <string>
#include <utility>

// Result of a core operation: success, or an error text for the UI to show or qkb to print.
// Messages are UTF-8 (they go to people, not to stored files).
namespace qk {

class Status {
public:
    Status() = default;
    static Status error(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}
    bool failed_ = false;
    std::string message_;
};

} // namespace qk
