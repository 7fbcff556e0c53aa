/*
 * Inline functions returning the fixed user-facing texts for program building, icon choice,
 * version registration, the start-up update check and the author's update key. Each call builds a
 * fresh QString. The texts that take a value fill their %1 with arg.
 */
#pragma once

#include <QString>

// The book program's and the program update's own texts.
namespace qk::ui::exetexts {

inline QString exeMenu() {
    return QStringLiteral("生成EXE文件(&M)");
}
inline QString noBookName() {
    return QStringLiteral("请到文书设置中设置书名");
}
inline QString noData() {
    return QStringLiteral("没有数据可生成，请先添加数据!");
}
inline QString panelHint() {
    // The \r\n breaks the hint into two lines in its label.
    return QStringLiteral("书名、文件版本等更多设置\r\n请到文书设置或软件设置中设置");
}
inline QString iconGroup() {
    return QStringLiteral("设置生成的EXE图标");
}
inline QString iconButton() {
    return QStringLiteral("设置");
}
inline QString generate() {
    return QStringLiteral("确定生成");
}
inline QString close() {
    return QStringLiteral("关闭");
}
inline QString chooseIcon() {
    return QStringLiteral("选择图标");
}
inline QString iconFilter() {
    // The second filter accepts any file, so an icon can also be taken from a program file.
    return QStringLiteral("ICO 图标(*.ico *.ICO);;EXE文件图标(*)");
}
inline QString saveTitle() {
    return QStringLiteral("生成电子书");
}
inline QString saveFilter() {
    // The chosen filter only suggests a suffix; generateTo decides between program and package by
    // the file name's suffix.
    return QStringLiteral("生成电子书(*.exe);;Debian 软件包(*.deb)");
}
inline QString notPublished() {
    return QStringLiteral("请先保存上传数据后，再生成可执行文件!");
}
inline QString notWritable() {
    return QStringLiteral("该文件已打开或正被使用或属性是只读或不可写！请另存一文件!");
}
// Shown after the first three characters of the scratch copy's path.
inline QString copyFailed() {
    return QStringLiteral("盘空间不足!或文件已打开!");
}
inline QString iconFailed() {
    return QStringLiteral("更换图标出错!");
}
inline QString noServer() {
    return QStringLiteral("请先登录服务器");
}

// Program versions.
inline QString serverMenu() {
    return QStringLiteral("更新服务器数据");
}
inline QString registerMenu() {
    return QStringLiteral("更新EXE文件版本信息");
}
inline QString registerCaption() {
    return QStringLiteral("更新EXE文件");
}
inline QString softVersion() {
    return QStringLiteral("软件版本");
}
inline QString downloadAddress() {
    return QStringLiteral("下载服务器地址");
}
inline QString registerNote() {
    return QStringLiteral("只有当软件版本升级且功能发生较大变化时需要升级");
}
inline QString registerButton() {
    return QStringLiteral("确定更新");
}
inline QString newProgram() {
    return QStringLiteral("新版EXE文件");
}
inline QString password() {
    return QStringLiteral("密码");
}
inline QString registered() {
    return QStringLiteral("后台版本已经更新，请把新生成的EXE文件上传到:");
}
inline QString registerRefused() {
    return QStringLiteral("更新失败，请检查网络");
}
inline QString registerFailed() {
    return QStringLiteral("更新失败，请在更新前上传后台更新程序！或检查网络是否连通!");
}
inline QString readOnlyLocation() {
    // Used when the program's folder is not writable, so an update cannot be installed.
    return QStringLiteral("检测到有新版本，但由于本软件是保存在光盘等不可写，因此不能进行升级");
}
inline QString hintUpdate() {
    return QStringLiteral("检测到有新版本，请下载升级使用，谢谢");
}
inline QString forceUpdate() {
    return QStringLiteral("检测到有新版本，请下载升级后才能使用，谢谢");
}
// `n`: 2 for a reader's copy, 1 in author mode.
inline QString networkDown(int n) {
    // The number tells the two callers apart in the same sentence.
    return QStringLiteral("检测新版本失败%1，可能是网络不通，请关闭软件，稍候再登录").arg(n);
}
inline QString proxyHint(int n) {
    return QStringLiteral("网络不通%1，如果是使用代理上网，请进行设置").arg(n);
}
inline QString updaterFailed() {
    return QStringLiteral("升级程序失败，重新启动软件!");
}
inline QString unsignedUpdate() {
    return QStringLiteral("下载的新版本没有作者的有效签名，已删除，仍使用当前版本。");
}
// The author's update key.
inline QString keyMade(const QString& fingerprint) {
    // Ends with a comma because keyInKeyring or keyInFile is appended to complete it; keyMoved is
    // a whole sentence.
    return QStringLiteral("已生成作者的升级签名密钥 %1，").arg(fingerprint);
}
inline QString keyMoved(const QString& fingerprint) {
    return QStringLiteral("作者的升级签名密钥 %1 已移入系统密钥环。").arg(fingerprint);
}
inline QString keyInKeyring() {
    return QStringLiteral("保存在系统密钥环中。");
}
inline QString keyInFile() {
    return QStringLiteral("保存在设置文件夹的私有文件中。");
}
inline QString keyBackup() {
    // Begins with a newline because it is always appended last, after the key text.
    return QStringLiteral(
        "\n丢失此密钥后将无法再升级读者的电子书程序，请用 qkb update-key --export "
        "备份。");
}
inline QString versionPanel(const QString& version) {
    // Used both for the status bar's version label and in the book's about box.
    return QStringLiteral("版本：") + version;
}
inline QString about() {
    return QStringLiteral("关于");
}

} // namespace qk::ui::exetexts
