#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "shell/gbk.h"

// The UI border of the text rule: stored texts are GBK, widgets take QString.
namespace qk::ui {

inline QString fromGbk(std::string_view gbk) {
    return QString::fromStdString(gbk::toUtf8(gbk));
}
inline std::string toGbk(const QString& text) {
    return gbk::fromUtf8(text.toStdString());
}
// The program's own texts are UTF-8 literals.
inline QString tr8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace qk::ui
