/*
 * Gives the window's commands pictures from one place. ensureTheme runs once and sets up theme
 * search paths, a fallback theme and the program's own SVG folder, so that lookups work without a
 * desktop session. iconName maps a command to a freedesktop icon name, first by exact objectName,
 * then by the first caption word found. themed resolves that name against the theme, falling back
 * to the bundled SVG or the neutral picture. apply walks a widget tree, gives each picture-less
 * action and tool button its icon, and turns text-only tool bars into icon-over-text bars.
 */
#include "ui/appearance/action_icons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <utility>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource registration sits in this
// global helper.
static void initIconResources() {
    Q_INIT_RESOURCE(qkbook_icons);
}

namespace qk::ui {
namespace {

// Resource folder of the bundled SVGs; themed builds file paths inside it by the same prefix.
constexpr const char* kOwnIcons = ":/qkbook/icons";
// Picture for commands that match neither table; a file of this name is expected in the bundled
// set.
constexpr const char* kNeutral = "qkbook-command";

// Commands whose caption says too little, by objectName.
const std::pair<const char*, const char*> kByName[] = {
    {"N14", "document-new"},
    {"N15", "folder-new"},
    {"N16", "insert-object"},
    {"N18", "insert-text"},
    {"N19", "edit-delete"},
    {"M1", "go-jump"},
    {"SpeedButton98", "user-trash"},
    {"SpeedButton99", "user-trash-full"},
    {"S1", "document-properties"},
    {"N143", "x-office-spreadsheet"},
    {"SortAscending", "view-sort-ascending"},
    {"SortDescending", "view-sort-descending"},
    {"N69", "emblem-documents"},
    {"N35", "edit-clear"},
    {"N70", "emblem-documents"},
    {"B1", "go-previous"},
    {"QJ", "go-next"},
    {"Qj", "go-next"},
    {"O1", "list-add"},
    {"C4", "list-remove"},
    {"N76", "preferences-desktop-theme"},
    {"L2", "preferences-system"},
    {"SpeedButton18", "accessories-text-editor"},
    {"SpeedButton95", "emblem-web"},
};

// Words of captions (UTF-8), the first match wins: more specific words come first.
const std::pair<const char*, const char*> kByWord[] = {
    {"另存", "document-save-as"},
    {"保存并上传", "document-send"},
    {"上传", "document-send"},
    {"下载", "emblem-downloads"},
    {"保存", "document-save"},
    {"新建", "document-new"},
    {"添加", "list-add"},
    {"插入", "insert-object"},
    {"打开", "document-open"},
    {"导入", "document-open"},
    {"导出", "document-save-as"},
    {"打印预览", "document-print-preview"},
    {"页面设置", "document-page-setup"},
    {"打印", "document-print"},
    {"替换", "edit-find-replace"},
    {"查找", "edit-find"},
    {"搜索", "system-search"},
    {"剪切", "edit-cut"},
    {"复制", "edit-copy"},
    {"粘贴", "edit-paste"},
    {"全选", "edit-select-all"},
    {"撤销", "edit-undo"},
    {"撤消", "edit-undo"},
    {"恢复视窗", "view-restore"},
    {"重做", "edit-redo"},
    {"恢复", "edit-undo"},
    {"还原", "edit-undo"},
    {"删除", "edit-delete"},
    {"清除", "edit-clear"},
    {"清空", "edit-clear"},
    {"回收站", "user-trash"},
    {"后退", "go-previous"},
    {"前进", "go-next"},
    {"上页", "go-previous"},
    {"上一", "go-previous"},
    {"下页", "go-next"},
    {"下一", "go-next"},
    {"首页", "go-home"},
    {"首目录", "go-home"},
    {"上移", "go-up"},
    {"下移", "go-down"},
    {"左移", "go-previous"},
    {"右移", "go-next"},
    {"移到顶部", "go-top"},
    {"移到底部", "go-bottom"},
    {"移到", "go-jump"},
    {"移动", "go-jump"},
    {"升级", "go-up"},
    {"降级", "go-down"},
    {"展开", "list-add"},
    {"收起", "list-remove"},
    {"升序", "view-sort-ascending"},
    {"降序", "view-sort-descending"},
    {"排序", "view-sort-ascending"},
    {"刷新", "view-refresh"},
    {"更新", "view-refresh"},
    {"全屏", "view-fullscreen"},
    {"放大", "zoom-in"},
    {"缩小", "zoom-out"},
    {"全部可视", "zoom-fit-best"},
    {"适合", "zoom-fit-best"},
    {"原始大小", "zoom-original"},
    {"书签", "bookmark-new"},
    {"收藏", "bookmark-new"},
    {"笔记", "accessories-text-editor"},
    {"批注", "accessories-text-editor"},
    {"评论", "mail-message-new"},
    {"链接", "insert-link"},
    {"超链接", "insert-link"},
    {"图片", "insert-image"},
    {"附件", "mail-attachment"},
    {"音乐", "audio-x-generic"},
    {"视频", "video-x-generic"},
    {"播放", "media-playback-start"},
    {"停止", "media-playback-stop"},
    {"暂停", "media-playback-pause"},
    {"字体", "preferences-desktop-font"},
    {"粗体", "format-text-bold"},
    {"斜体", "format-text-italic"},
    {"下划线", "format-text-underline"},
    {"删除线", "format-text-strikethrough"},
    {"左对齐", "format-justify-left"},
    {"右对齐", "format-justify-right"},
    {"居中", "format-justify-center"},
    {"两端对齐", "format-justify-fill"},
    {"缩进", "format-indent-more"},
    {"段落", "format-justify-fill"},
    {"颜色", "preferences-color"},
    {"皮肤", "preferences-desktop-theme"},
    {"设置", "preferences-system"},
    {"选项", "preferences-other"},
    {"属性", "document-properties"},
    {"密码", "dialog-password"},
    {"权限", "security-medium"},
    {"登录", "system-users"},
    {"注销", "system-log-out"},
    {"用户", "system-users"},
    {"服务器", "network-server"},
    {"网站", "web-browser"},
    {"网页", "text-html"},
    {"HTML", "text-html"},
    {"html", "text-html"},
    {"Word", "x-office-document"},
    {"word", "x-office-document"},
    {"Excel", "x-office-spreadsheet"},
    {"PDF", "application-pdf"},
    {"CHM", "help-contents"},
    {"EPUB", "x-office-document"},
    {"EXE", "application-x-executable"},
    {"文本", "text-x-generic"},
    {"转换", "view-refresh"},
    {"分割", "edit-cut"},
    {"拆分", "edit-cut"},
    {"合并", "list-add"},
    {"拼音", "accessories-character-map"},
    {"索引", "system-search"},
    {"统计", "x-office-spreadsheet"},
    {"编号", "view-sort-ascending"},
    {"分类", "emblem-documents"},
    {"标记", "emblem-default"},
    {"重命名", "insert-text"},
    {"改名", "insert-text"},
    {"编辑", "accessories-text-editor"},
    {"修改", "accessories-text-editor"},
    {"帮助", "help-browser"},
    {"关于", "help-about"},
    {"退出", "application-exit"},
    {"关闭", "window-close"},
    {"隐藏", "view-restore"},
    {"显示", "view-fullscreen"},
    {"书库", "system-file-manager"},
    {"电子书", "x-office-document"},
    {"文书", "x-office-document"},
    {"目录", "folder"},
    {"悬浮窗", "window-new"},
    {"窗口", "window-new"},
    {"检查", "tools-check-spelling"},
    {"发送", "mail-send"},
    {"邮件", "mail-send"},
};

} // namespace

// The static flag makes every call after the first return at once, so callers such as themed and
// apply may call it freely.
void ActionIcons::ensureTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    initIconResources();
    // The bundled folder goes on the fallback search paths, where QIcon looks for names that no
    // theme provides.
    QStringList fallback = QIcon::fallbackSearchPaths();
    if (!fallback.contains(QLatin1String(kOwnIcons))) {
        fallback.append(QLatin1String(kOwnIcons));
        QIcon::setFallbackSearchPaths(fallback);
    }
    // Without a desktop session neither a theme nor the system icon folders are set; Adwaita is
    // the theme scripts/setup installs.
    QStringList paths = QIcon::themeSearchPaths();
    // Every "icons" folder in the generic data locations is added once, so themes installed in the
    // system folders are found without a session.
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(dir)) paths.append(dir);
    QIcon::setThemeSearchPaths(paths);
    // hicolor is the freedesktop base theme that other themes inherit from; it is set only when
    // nothing else set a fallback.
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    const QString theme = QIcon::themeName();
    // Adwaita replaces only a missing or hicolor theme, never a theme the desktop chose, and only
    // when a search path holds an Adwaita folder.
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        for (const QString& base : QIcon::themeSearchPaths()) {
            if (QDir(base + QLatin1String("/Adwaita")).exists()) {
                QIcon::setThemeName(QStringLiteral("Adwaita"));
                break;
            }
        }
    }
}

// Both tables are scanned in order and the first hit wins. Caption words match as substrings, so
// "打印预览" must come before "打印": "打印预览(V)" gives document-print-preview, not document-print.
QString ActionIcons::iconName(const QString& objectName, const QString& caption) {
    for (const auto& [name, icon] : kByName)
        if (objectName == QLatin1String(name)) return QString::fromLatin1(icon);
    for (const auto& [word, icon] : kByWord)
        if (caption.contains(QString::fromUtf8(word))) return QString::fromLatin1(icon);
    return {};
}

QIcon ActionIcons::themed(const QString& name) {
    ensureTheme();
    // Same folder as kOwnIcons; a name missing there falls back to the neutral SVG, so the
    // fallback icon is never empty.
    const QString own = QStringLiteral(":/qkbook/icons/%1.svg").arg(name);
    const QIcon fallback(
        QFile::exists(own) ? own
                           : QStringLiteral(":/qkbook/icons/%1.svg").arg(QLatin1String(kNeutral)));
    // fromTheme returns the fallback only when the current theme and its inherited themes lack the
    // name.
    return QIcon::fromTheme(name, fallback);
}

void ActionIcons::apply(QWidget* root) {
    if (!root) return;
    ensureTheme();
    QList<QAction*> barTitles;
    // Menu-bar titles are collected first so that they stay text only, both as actions and as menu
    // actions.
    if (auto* window = qobject_cast<QMainWindow*>(root); window && window->menuWidget()) {
        if (auto* bar = qobject_cast<QMenuBar*>(window->menuWidget())) barTitles = bar->actions();
    }
    auto give = [&](QAction* a) {
        // Actions that already have a picture are left alone, so apply can run again after more
        // commands are added without overwriting anything; separators never get one.
        if (!a || a->isSeparator() || !a->icon().isNull() || barTitles.contains(a)) return;
        QString caption = a->text();
        // Accelerator marks are dropped before matching, so "另存为(&A)" is matched as "另存为(A)" and
        // still finds "另存".
        caption.remove(QLatin1Char('&'));
        QString name = iconName(a->objectName(), caption);
        if (name.isEmpty()) name = QLatin1String(kNeutral);
        a->setIcon(themed(name));
    };
    // Three passes: actions owned below root, actions added to any widget (these may be owned
    // elsewhere), and submenu actions. An action reached twice is skipped the second time because
    // it now has an icon.
    for (QAction* a : root->findChildren<QAction*>())
        give(a);
    for (QWidget* w : root->findChildren<QWidget*>())
        for (QAction* a : w->actions())
            give(a);
    for (QMenu* m : root->findChildren<QMenu*>())
        if (!barTitles.contains(m->menuAction())) give(m->menuAction());
    // Tool bars that showed captions only now show the picture above the caption.
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        // Only bars that showed captions alone are changed; bars with an explicit icon style keep
        // it.
        if (bar->toolButtonStyle() != Qt::ToolButtonTextOnly) continue;
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(20, 20));
    }
    // Tool buttons that carry a default action were handled through that action. Unlike actions, a
    // button whose name and text match nothing keeps no picture rather than the neutral one, and
    // its text is matched with its '&' marks.
    for (QToolButton* b : root->findChildren<QToolButton*>()) {
        if (!b->icon().isNull() || b->defaultAction()) continue;
        const QString name = iconName(b->objectName(), b->text());
        if (!name.isEmpty()) b->setIcon(themed(name));
    }
}

} // namespace qk::ui
