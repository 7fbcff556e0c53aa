#pragma once

#include <filesystem>
#include <string_view>

#include "bookexe/update_signature.h"
#include "shell/folders.h"

// The author's update key pair, made on first use. The private key stays in a file that only
// its owner can read, in the author's settings folder; the window and qkb share it.
namespace qk::bookexe {

std::filesystem::path updateKeyFile(const FolderSet& folders, std::string_view userId);

// Loads the key pair, or makes and stores a new one when there is none (`made` tells which).
// A file that others may read is refused: the key could have been copied.
Status loadOrMakeUpdateKey(const std::filesystem::path& file, KeyPair& keys, bool* made = nullptr);

} // namespace qk::bookexe
