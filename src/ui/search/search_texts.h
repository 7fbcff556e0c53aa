/*
 * Fixed captions and messages of the search tab, kept as inline functions so widgets and notices
 * share one spelling. The functions that take arguments fill numbered placeholders with
 * QString::arg.
 */
#pragma once

#include <QString>
#include <QStringList>

// The search tab's captions and texts, as the program shows them.
namespace qk::ui::searchtexts {

inline QString searchButton() {
    return QStringLiteral("搜索");
}
// The mode box's items in the order of search::SearchMode.
inline QStringList modes() {
    // Seven modes; their positions are the data values the mode box stores.
    return {QStringLiteral("目录搜索"), QStringLiteral("全文搜索"), QStringLiteral("发文单位"),
            QStringLiteral("发布文号"), QStringLiteral("生效日期"), QStringLiteral("文件状态"),
            QStringLiteral("网络搜索")};
}
inline QString scope() {
    return QStringLiteral("搜索当前目录及子目录");
}
inline QString pinyin() {
    return QStringLiteral("启用汉字拼音首字母搜索");
}
inline QString networkFallback() {
    return QStringLiteral("找不到记录时，到网络搜索");
}
inline QString bookChoice() {
    return QStringLiteral("本书内目录搜索");
}
inline QString networkChoice() {
    return QStringLiteral("网络搜索");
}
inline QString cancel() {
    return QStringLiteral("取消");
}
inline QString jump() {
    return QStringLiteral("跳转");
}
inline QString progress(int index, const QString& name) {
    // arg(index) fills %1 and arg(name) then fills %2, so progress(3, "A") yields "搜索目录：3、A".
    return QStringLiteral("搜索目录：%1、%2").arg(index).arg(name);
}
inline QString keywordCount(int count) {
    // keywordCount(2) yields "关键字：2个".
    return QStringLiteral("关键字：%1个").arg(count);
}
inline QString emptyQuery() {
    return QStringLiteral("查找的关键词不能为空!");
}
inline QString noRecord() {
    return QStringLiteral("没有找到记录");
}
inline QString noReadRight() {
    return QStringLiteral("没有该目录的阅读权限");
}

// Index commands.
inline QString buildIndex() {
    return QStringLiteral("生成网页全文搜索索引");
}
inline QString indexProgress(int index, const QString& name) {
    // Same pattern as progress without the search prefix: indexProgress(5, "B") yields "目录：5、B".
    return QStringLiteral("目录：%1、%2").arg(index).arg(name);
}
inline QString buildWordIndex() {
    return QStringLiteral("生成当前及子目录word搜索索引");
}

// Splitting a document.
inline QString splitMenu() {
    return QStringLiteral("文档整理到目录");
}
inline QString splitHint() {
    return QStringLiteral("用*代替任何长度字串；?号代替任意一个字符");
}
inline QString splitSource() {
    return QStringLiteral("源文件：");
}
inline QString splitBrowse() {
    return QStringLiteral("浏览");
}
inline QString splitPattern() {
    return QStringLiteral("特征标志：");
}
inline QString splitStart() {
    return QStringLiteral("开始处理");
}
inline QString splitClose() {
    return QStringLiteral("关闭");
}
inline QString splitDialogTitle() {
    return QStringLiteral("导入要处理的文件");
}
inline QString splitFilter() {
    // QFileDialog reads the patterns inside the parentheses, so the dialog lists .txt, .doc and
    // .docx files.
    return QStringLiteral("导入要处理的文件(*.txt *.doc *.docx)");
}

} // namespace qk::ui::searchtexts
