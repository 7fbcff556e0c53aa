#pragma once

#include <QString>

// Fixed texts of the program shell (window titles, captions, start-up messages).
namespace qk::ui::texts {

inline QString applicationTitle() {
    return QStringLiteral("青柏在线软件 2.4.3");
}
inline QString programName() {
    return QStringLiteral("青柏在线软件");
}
inline QString versionPanel(const QString& version = QStringLiteral("2.4.3")) {
    return QStringLiteral("版本：") + version;
}
inline QString insideArchive() {
    return QStringLiteral("软件不能在压缩状态下运行，请解压缩到硬盘后运行!");
}
inline QString refuseShutdown() {
    return QStringLiteral("为确保数据保存完整，请关闭") + programName() +
           QStringLiteral("软件后，再关机！");
}
// The server path word: the server folder that holds the catalog files.
inline QString serverPathWord() {
    return QStringLiteral("mldata");
}

} // namespace qk::ui::texts
