#pragma once

#include <QString>

// Built-in captions of the main window that the language file may replace.
namespace qk::ui::texts {

// Captions of the left pane's four pages (TabSheet1..TabSheet4).
inline QString tabCaption(int number) {
    switch (number) {
    case 1:
        return QStringLiteral("目录");
    case 2:
        return QStringLiteral("搜索");
    case 3:
        return QStringLiteral("收藏");
    case 4:
        return QStringLiteral("索引");
    default:
        return {};
    }
}

} // namespace qk::ui::texts
