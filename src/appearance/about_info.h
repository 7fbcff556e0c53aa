#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// The book's about information (the book settings' tab "关于"): the keys of "db/upset/inipzs"
// section "wsabout", the header picture and logo in its about folder
// ("db/upset/inipzs.files/about/", keys "aboutpic1" and "aboutpic2" of section "wspic") and the
// other information as rich text "memotxt.rtf" there. Exported as an ".abt" file (the INI
// file itself) with a folder "关于.files" beside it.
namespace qk::appearance {

enum class AboutPicture { Header, Logo };

std::filesystem::path aboutFile(const std::filesystem::path& bookFolder);
std::filesystem::path aboutFolder(const std::filesystem::path& bookFolder);
std::filesystem::path aboutTextFile(const std::filesystem::path& bookFolder);

// The stored picture (the "wspic" key's file when it lies in the about folder); empty when
// none.
std::filesystem::path aboutPicture(const std::filesystem::path& bookFolder, AboutPicture which);
// "浏览": copies `chosen` into the about folder as "btpic" (header) or "aboutpic2" (logo) +
// its extension, replacing the one before, and stores the path under "wspic".
Status storeAboutPicture(const std::filesystem::path& bookFolder, AboutPicture which,
                         const std::filesystem::path& chosen);
// "删除": the stored file goes and the key is emptied.
void deleteAboutPicture(const std::filesystem::path& bookFolder, AboutPicture which);

// "导出": only when "bookname" is set. `target` receives the about file, the folder
// "关于.files" beside it the rich text and the pictures.
Status exportAbout(const std::filesystem::path& bookFolder, const std::filesystem::path& target);
// "导入": `source` must be an about file whose "bookname" is set; it replaces the book's, and
// the rich text and pictures of its "关于.files" come into the about folder.
Status importAbout(const std::filesystem::path& bookFolder, const std::filesystem::path& source);

} // namespace qk::appearance
