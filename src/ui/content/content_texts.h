#pragma once

#include <QString>

// Texts of the content area that the message table does not hold.
namespace qk::ui::content_texts {

// An entry whose data file is missing or cannot be read.
inline QString unreadableEntry(const QString& detail) {
    QString t = QStringLiteral("该目录的数据文件丢失或已损坏，不能显示!");
    if (!detail.isEmpty()) t += QLatin1Char('\n') + detail;
    return t;
}
// A document handed to the desktop's program.
inline QString openedOutside() {
    return QStringLiteral("该文档已用本机关联的程序打开。");
}
inline QString noFlashViewer() {
    return QStringLiteral("本机未安装Flash播放软件,不能显示swf文件!");
}
inline QString saveFailed(const QString& detail) {
    return QStringLiteral("保存数据出错！") +
           (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail);
}
// The progress panel of a document conversion.
inline QString converting() {
    return QStringLiteral("正在转换文档，请稍候...");
}
// Reader mode: a program that came with a book.
inline QString askRunBookProgram(const QString& name) {
    return QStringLiteral("该目录是书中附带的程序\"") + name + QStringLiteral("\"，是否运行?");
}

} // namespace qk::ui::content_texts
