#pragma once

#include <string>

#include "shell/status.h"

// A keeper of secrets outside files: the system keyring. The front-ends give the core their
// keyring through this interface; the calls wait for the answer.
namespace qk {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when no keyring can be reached here (no session bus, no keyring service).
    virtual bool available() = 0;
    // `found` is false when nothing is kept under `name`; an error when the keyring failed.
    virtual Status read(const std::string& name, std::string& secret, bool& found) = 0;
    virtual Status write(const std::string& name, const std::string& secret) = 0;
};

} // namespace qk
