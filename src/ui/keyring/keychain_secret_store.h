#pragma once

#include <memory>

#include "shell/secret_store.h"

// The system keyring through QtKeychain (service "qkbook"), waited for, for the core's key
// store. A library of its own with Qt Core only, so that qkb reaches the same keyring entry as
// the window. Never QtKeychain's plain-text fallback: without a keyring the core keeps its own
// private file.
namespace qk::ui {

// None when the build has no QtKeychain. Without a running QCoreApplication (qkb) the store
// makes one for its own lifetime.
std::unique_ptr<SecretStore> makeKeychainSecretStore();

} // namespace qk::ui
