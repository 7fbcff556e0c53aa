#pragma once

#include <memory>

#include "shell/secret_store.h"
#ifdef QKBOOK_HAVE_KEYRING
#include "ui/keyring/keychain_secret_store.h"
#endif

// The system keyring the window uses too, for the author's update key; none in a build without
// the desktop program.
namespace qkb {

inline std::unique_ptr<qk::SecretStore> systemKeyring() {
#ifdef QKBOOK_HAVE_KEYRING
    return qk::ui::makeKeychainSecretStore();
#else
    return nullptr;
#endif
}

} // namespace qkb
