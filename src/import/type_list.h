#pragma once

#include <string>
#include <string_view>
#include <vector>

// The file types of the folder import: the check boxes of "导入文件夹－设置导入的文件类型", each
// adding its text to one type list. A file is taken when its lower-cased extension (from the
// last ".", dot included) occurs anywhere in that list, so ".htm" comes in through ".html" and
// ".do" through ".doc;.docx". A file without an extension is never taken.
namespace qk::import {

struct TypeChoice {
    std::string_view control; // the check box's form name
    std::string_view caption; // UTF-8
    std::string_view adds;    // the text it adds to the type list
};

// In the order the texts are concatenated.
extern const std::vector<TypeChoice> kTypeChoices;

// The type list of the ticked check boxes (by form name, in table order).
std::string buildTypeList(const std::vector<std::string>& tickedControls);

// The type list from a command-line list: check-box form names, or extensions such as
// "htm,txt,.jpg" (each becomes ".ext"; one that begins a longer extension of a check box, as
// "htm" begins ".html", becomes that one, so it takes what the check box takes). Unknown words
// are returned in `unknown`.
std::string typeListFromWords(std::string_view words, std::vector<std::string>* unknown);

// Whether the folder import takes a file of this name (GBK or UTF-8; only ASCII is compared).
bool typeListTakes(std::string_view typeList, std::string_view fileName);

// "至少要选择某一类型文件导入" (UTF-8): shown when no type is ticked.
inline constexpr const char* kNoTypeChosen = "至少要选择某一类型文件导入";

// The file dialog of the file import (UTF-8): its title and its filter.
inline constexpr const char* kFileDialogTitle =
    "批量导入文档--选择要导入的文件类型;按住ctrl键可进行多选";
std::string fileDialogFilter();

} // namespace qk::import
