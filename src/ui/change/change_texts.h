#pragma once

#include <QString>

// Texts of the change tracking (the system's own, UTF-8 here; shown as they stand).
namespace qk::ui::change_texts {

// "目录:" + quote + name + quote + one of the endings below.
inline QString modifiedQuestion(const QString& entryName, const char* ending) {
    return QStringLiteral("目录:\"") + entryName + QStringLiteral("\"") + QString::fromUtf8(ending);
}
// Switching entries and closing (Yes/No/Cancel), Office documents (Yes/No).
inline constexpr const char* kAskSave = "的内容已修改，是否保存?";
// The same question when the workbook could not be asked.
inline constexpr const char* kAskSaveWorkbook = "的内容已修改，是否保存??";
// A design-mode page whose saved length changed (Yes/No).
inline constexpr const char* kAskSavePage = "的内容已修改，是否保存 ?";

inline constexpr const char* kNoEntries = "请先新建目录!";

} // namespace qk::ui::change_texts
