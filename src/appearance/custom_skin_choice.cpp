/*
 * Keeps and reads the user's custom skin choice in the "pf" section of an INI file, finds the
 * skin's numbered frame pictures beside the skin file, and copies the chosen skin and its pictures
 * into a book's db folder. chooseCustomSkin writes the choice that customSkinChoice later reads
 * back. copyCustomSkinToBook reads that choice again and applies customSkinPicture to both the
 * source file and the copy, so the pictures land beside poini.pf under the same names.
 */
#include "appearance/custom_skin_choice.h"

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"

namespace fs = std::filesystem;

namespace qk::appearance {

std::optional<CustomSkinChoice> customSkinChoice(const fs::path& inipzFile) {
    const IniFile ini = IniFile::load(inipzFile);
    const std::string file = gbk::trim(ini.value("pf", "pffile"));
    // Only the path is trimmed. A key that is missing or holds only blanks counts as no choice,
    // and the name is returned as stored.
    if (file.empty()) return std::nullopt;
    return CustomSkinChoice{safepath::fromGbk(file), ini.value("pf", "pfname")};
}

Status chooseCustomSkin(const fs::path& inipzFile, const fs::path& pf, CustomSkinChoice* chosen) {
    const IniFile skin = IniFile::load(pf);
    // A skin file that cannot be loaded leaves the INI file untouched.
    if (!skin.exists()) return Status::error("cannot read " + pf.string());
    CustomSkinChoice c{pf, skin.value("pfname", "name")};
    const std::string path = safepath::toGbk(pf);
    IniFile ini = IniFile::load(inipzFile);
    ini.setValue("pf", "pfdata", path);
    ini.setValue("pf", "pffile", path);
    ini.setValue("pf", "pfname", c.nameGbk);
    if (!ini.save(inipzFile)) return Status::error("cannot write " + inipzFile.string());
    // `chosen` is filled only after the INI file has been saved, so on any failure the caller's
    // value is unchanged.
    if (chosen) *chosen = std::move(c);
    return {};
}

fs::path customSkinPicture(const fs::path& pf, int picture) {
    if (picture < 1 || picture > 11) return {};
    // Picture 10 maps to "a.bmp" and 11 to "b.bmp". For example, picture 3 of "x/skin.pf" is
    // "x/3.bmp".
    const char* names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b"};
    return pf.parent_path() / (std::string(names[picture - 1]) + ".bmp");
}

} // namespace qk::appearance

namespace qk::appearance {

Status copyCustomSkinToBook(const fs::path& inipzFile, const fs::path& dbFolder, bool* copied) {
    if (copied) *copied = false;
    const auto chosen = customSkinChoice(inipzFile);
    std::error_code ec;
    // No choice, or a chosen file that no longer exists, counts as success with `copied` left
    // false.
    if (!chosen || !fs::is_regular_file(chosen->file, ec)) return {};
    const fs::path to = dbFolder / "pffile";
    if (!fileutil::ensureDir(to)) return Status::error("cannot create " + to.string());
    const fs::path pf = to / "poini.pf";
    fs::copy_file(chosen->file, pf, fs::copy_options::overwrite_existing, ec);
    if (ec) return Status::error("cannot copy " + chosen->file.string() + ": " + ec.message());
    // The destination names come from customSkinPicture(pf, n), so picture 10 is copied to
    // "pffile/a.bmp" beside poini.pf.
    for (int n = 1; n <= 11; ++n) {
        const fs::path from = customSkinPicture(chosen->file, n);
        const fs::path dest = customSkinPicture(pf, n);
        if (fs::is_regular_file(from, ec)) {
            fs::copy_file(from, dest, fs::copy_options::overwrite_existing, ec);
            if (ec) return Status::error("cannot copy " + from.string() + ": " + ec.message());
        } else {
            // A picture of an earlier skin would otherwise be drawn with this one.
            fileutil::removeQuietly(dest);
        }
    }
    if (copied) *copied = true;
    return {};
}

} // namespace qk::appearance
