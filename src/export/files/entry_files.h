#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/export_book.h"
#include "shell/status.h"

// Entries out as ordinary files: one entry's document ("导出当前目录文档内容", `outputfile`)
// and an entry with its descendants as a folder tree ("导出当前目录及子目录内容",
// `saveseloutfile`).
namespace qk::exports {

namespace filetext {
inline constexpr const char* kSaveTitle = "导出文档";
inline constexpr const char* kChooseFolder = "选择导出的文件夹";
inline constexpr const char* kWorking = "正在处理，请稍候...";
inline constexpr const char* kNotesTitle = "文件另存为";
inline constexpr const char* kNotesFilter = "文本文件(*.txt)|*.TXT";
} // namespace filetext

// The save dialog's filter for a kind ("RTF文件(*.rtf)|*.RTF", UTF-8); nullopt for kinds
// without one (the dialog keeps its previous filter).
std::optional<std::string> kindFilter(int kind);

// `outputfile`: the entry's main file unpacked to `target` (its resource folder beside it),
// written under a scratch name first. An error when the entry gives no file.
Status exportEntryFile(const ExportBook& book, std::size_t index,
                       const std::filesystem::path& target);

struct BranchJob {
    Status status;
    std::vector<std::filesystem::path> files; // written, in catalog order
    std::filesystem::path childFolder;        // folder of the starting entry's children
    std::vector<std::string> failuresGbk;
};

// `saveseloutfile`: the entry at `index` and its descendants into `folder`. Each level's
// folder holds its entries' files, named after their cleaned names; the children of an entry
// go into a subfolder named after it.
BranchJob exportBranch(const ExportBook& book, std::size_t index,
                       const std::filesystem::path& folder, const ExportReport& report = {});

// `ColorButton27Click`: the reading notes as a text file (GBK as they are).
Status saveReadingNotes(std::string_view notesGbk, const std::filesystem::path& target);

} // namespace qk::exports
