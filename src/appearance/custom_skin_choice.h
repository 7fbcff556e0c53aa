#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/status.h"

// The author's custom skin file (".pf") as the software settings dialog picks it: kept in the
// user's "inipz.ini" section "pf" ("pffile" and "pfdata" the file's path, "pfname" its name).
namespace qk::appearance {

struct CustomSkinChoice {
    std::filesystem::path file;
    std::string nameGbk; // section "pfname" key "name" of the skin file
};

// The choice kept in `inipzFile`; nullopt when none is.
std::optional<CustomSkinChoice> customSkinChoice(const std::filesystem::path& inipzFile);

// Reads the skin file's name and keeps the choice. Fails when the file cannot be read.
Status chooseCustomSkin(const std::filesystem::path& inipzFile, const std::filesystem::path& pf,
                        CustomSkinChoice* chosen = nullptr);

// The file of frame picture 1..11 of a custom skin ("1.bmp" .. "9.bmp", "a.bmp", "b.bmp"
// beside the skin file); empty for another number.
std::filesystem::path customSkinPicture(const std::filesystem::path& pf, int picture);

// Before the book's settings go up: the skin file chosen in `inipzFile` becomes the book's
// "db/pffile/poini.pf" (inside `dbFolder`) with the pictures beside it, so that readers find it
// as "pffile/poini.pf" of the unpacked settings. Nothing happens when no existing file is
// chosen; `copied` says whether one was.
Status copyCustomSkinToBook(const std::filesystem::path& inipzFile,
                            const std::filesystem::path& dbFolder, bool* copied = nullptr);

} // namespace qk::appearance
