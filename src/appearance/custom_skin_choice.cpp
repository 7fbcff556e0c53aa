#include "appearance/custom_skin_choice.h"

#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"

namespace fs = std::filesystem;

namespace qk::appearance {

std::optional<CustomSkinChoice> customSkinChoice(const fs::path& inipzFile) {
    const IniFile ini = IniFile::load(inipzFile);
    const std::string file = gbk::trim(ini.value("pf", "pffile"));
    if (file.empty()) return std::nullopt;
    return CustomSkinChoice{safepath::fromGbk(file), ini.value("pf", "pfname")};
}

Status chooseCustomSkin(const fs::path& inipzFile, const fs::path& pf, CustomSkinChoice* chosen) {
    const IniFile skin = IniFile::load(pf);
    if (!skin.exists()) return Status::error("cannot read " + pf.string());
    CustomSkinChoice c{pf, skin.value("pfname", "name")};
    const std::string path = safepath::toGbk(pf);
    IniFile ini = IniFile::load(inipzFile);
    ini.setValue("pf", "pfdata", path);
    ini.setValue("pf", "pffile", path);
    ini.setValue("pf", "pfname", c.nameGbk);
    if (!ini.save(inipzFile)) return Status::error("cannot write " + inipzFile.string());
    if (chosen) *chosen = std::move(c);
    return {};
}

fs::path customSkinPicture(const fs::path& pf, int picture) {
    if (picture < 1 || picture > 11) return {};
    const char* names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b"};
    return pf.parent_path() / (std::string(names[picture - 1]) + ".bmp");
}

} // namespace qk::appearance
