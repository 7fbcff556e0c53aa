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

} // namespace qk::ui
