#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "ui/main/window_parts.h"

class QAction;
class QMenu;
class QPoint;
class QToolBar;

namespace qk::ui {

class TextFormatTools;
struct TextFormatDefaults;
class TextLinkController;

// The text view's commands in the window: the text tool bar `Panel20`, the menu "格式", the
// text link controller with its editor and inserted links, the context menus `PopupMenu2`
// (text) and `PopupMenu1` (the catalog as readers have it), and the text entries turned into
// pages. The commands follow the view in front, the shown entry and the run's mode.
class TextToolsArea : public QObject {
    Q_OBJECT
public:
    // `saveCatalog` stores the catalog after a conversion of every text entry.
    TextToolsArea(WindowParts parts, std::function<bool()> saveCatalog);

    TextFormatTools* tools() const { return tools_; }
    QToolBar* toolBar() const { return toolBar_; }
    QMenu* contextMenu() const { return contextMenu_; }
    TextLinkController* links() const { return links_; }
    // "后退(&B)" and "前进(&F)" of the link history head the text view's context menu.
    void setHistoryActions(QAction* back, QAction* forward);

    // Enables the commands for the view in front and the run's mode.
    void update();
    // `N131Click`: the shown text entry becomes a page; false when it could not be stored.
    bool convertTextToPage(int index);
    // `N132Click` after its question: every text entry becomes a page.
    void convertAllTextToPages();

private:
    void buildToolsAndMenu();
    void buildContextMenus();
    QAction* forwardedLinkAction(const char* name, const char* caption);
    void showTextContextMenu(const QPoint& pos);
    void showCatalogReaderMenu(const QPoint& pos);
    void bookOpened();
    void storeParagraphDefaults(const TextFormatDefaults& f);

    WindowParts parts_;
    std::function<bool()> saveCatalog_;
    TextFormatTools* tools_ = nullptr;
    TextLinkController* links_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QMenu* insertMenu_ = nullptr;
    QMenu* catalogReaderMenu_ = nullptr;
    QAction* wordWrapAction_ = nullptr;
    QPointer<QAction> historyBack_;
    QPointer<QAction> historyForward_;
    QList<QAction*> editActions_; // need an editable text view in front
    QList<QAction*> readActions_; // the font, for readers too
    QList<QAction*> zoomActions_; // rich-text entries only
};

} // namespace qk::ui
