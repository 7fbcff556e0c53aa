#pragma once

#include <QString>

#include "online/rights.h"
#include "ui/app/gbk_text.h"

// Fixed texts of the login window and what it puts on the main window's status bar.
namespace qk::ui::logintexts {

inline QString versionSuffix() {
    return QStringLiteral(" V2.4.3");
}
inline QString readerCaption(const QString& bookName, const QString& bookVersion) {
    return bookName + QStringLiteral(" V") + bookVersion + QStringLiteral("-登录");
}
inline QString wrongCredentials() {
    return QStringLiteral("用户名或密码错误，请重新输入!");
}
inline QString expired() {
    return QStringLiteral("用户名已经过期，请与作者联系!");
}
inline QString noticeTitle() {
    return QStringLiteral("该用户名使用已到期");
}
// Status bar panel 1: the expiry.
inline QString expiryPanel(const online::Rights& r) {
    return r.noExpiry() ? QStringLiteral(" 到期:未设期限")
                        : QStringLiteral(" 到期:") + fromGbk(r.expiry);
}
// Status bar panel 0: the display name.
inline QString userPanel(const online::Rights& r) {
    return QStringLiteral(" 用户名:") + fromGbk(r.displayName);
}
// Status bar panel 2 (reader mode): the points.
inline QString pointsPanel(const online::Rights& r) {
    return QStringLiteral(" 可用积分:") + QString::number(r.points);
}

} // namespace qk::ui::logintexts
