#pragma once

#include <QString>

// Names of the skins in the reader's menus.
namespace qk::ui::skintexts {

inline QString skinMenu() {
    return QStringLiteral("皮肤设置(&P)");
}
// Skins 1 to 5; the pop-up menu calls skin 4 by its older name.
inline QString skinName(int number, bool popup = false) {
    switch (number) {
    case 1:
        return QStringLiteral("木质皮肤");
    case 2:
        return QStringLiteral("苹果皮肤");
    case 3:
        return QStringLiteral("金属皮肤");
    case 4:
        return popup ? QStringLiteral("QQ皮肤") : QStringLiteral("淡蓝皮肤");
    case 5:
        return QStringLiteral("MM皮肤");
    case 20:
        return QStringLiteral("自定义皮肤");
    default:
        return QStringLiteral("无皮肤");
    }
}

} // namespace qk::ui::skintexts
