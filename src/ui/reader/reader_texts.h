/*
 * Reader mode and publishing texts, built as Qt string literals so each call returns a QString and
 * nothing needs decoding at run time.
 */
#pragma once

#include <QString>

// Fixed texts of reader mode and publishing in the main window.
namespace qk::ui::readertexts {

inline QString starting() {
    return QStringLiteral("正在启动，请稍候...");
}
// Appends the number in decimal: 1200 gives " 可用积分:1200", with the leading space kept.
inline QString pointsPanel(long long points) {
    return QStringLiteral(" 可用积分:") + QString::number(points);
}
// Starts with a space because caption() appends it straight to the book's caption.
inline QString offlineSuffix() {
    return QStringLiteral(" 离线阅读");
}
inline QString readerMenu() {
    return QStringLiteral("阅读(&R)");
}
inline QString downloadAll() {
    return QStringLiteral("下载更新数据");
}
inline QString forceCatalog() {
    return QStringLiteral("强制从服务器下载目录数据");
}
inline QString backupCatalog() {
    return QStringLiteral("从服务器下载备份目录数据");
}
inline QString forceCatalogQuestion() {
    // Two lines joined by a newline, shown as one question.
    return QStringLiteral("该功能一般为本地打开目录数据比服务器目录旧，而不进行更新时使用!\n"
                          "确定要从服务器重新取目录数据吗？");
}
inline QString backupCatalogQuestion() {
    return QStringLiteral("该功能为从服务器取目录数据出错后使用？");
}
inline QString downloadAhead() {
    return QStringLiteral("正在下载更新离线数据...总目录数");
}
inline QString uploadAll() {
    return QStringLiteral("保存并上传数据");
}
inline QString uploadPending() {
    return QStringLiteral("修改的内容还没有上传，是否上传？");
}
inline QString noServer() {
    return QStringLiteral("没有登录到服务器，不能上传数据!");
}
inline QString questionCaption() {
    return QStringLiteral("提示");
}

} // namespace qk::ui::readertexts
