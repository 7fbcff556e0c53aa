#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "import/importer.h"
#include "view/links/catalog_link_command.h"
#include "view/links/link_resolver.h"

class QAction;

namespace qk::catalog {
struct CatalogBook;
class CatalogNode;
} // namespace qk::catalog

namespace qk::ui {

class ContentArea;
class PageLinkEditor;

// The page commands of the main window: the page link editor (`ColorButton5` "目录链接",
// `Panel37`), the catalog link pages (`N166`, `N187`, `N186`), the page turned into a picture
// (`N195`), GIF names of a page's pictures made JPG (`N36`) and back and forward over the entries
// reached through links (`B1`, `QJ`).
class PageCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The open book an author may change (nullptr: none, or reading only). The shown
        // entry's edits are stored before it is handed out.
        std::function<catalog::CatalogBook*()> book;
        std::function<catalog::CatalogNode*()> currentEntry;
        std::function<import::ImportSettings()> importSettings; // mode 0 adds through import
        std::function<bool()> saveCatalog;                      // `savemldata`
        std::function<void(int index)> showEntry;               // select and display
        std::function<void(const QString&)> message;            // `mymessage`
        std::function<bool()> numbering;                        // "1、" in catalog link pages
    };

    PageCommands(ContentArea* area, Hooks hooks, QObject* parent = nullptr);
    ~PageCommands() override;

    QAction* action(const QString& objectName) const { return actions_.value(objectName); }

    // `ColorButton5Click`: the shown page goes into design mode and the editor opens.
    bool openPageLinkEditor();
    PageLinkEditor* pageLinkEditor();
    // `createmllink(entry, mode)` for the current entry; "生成所有空目录的子目录链接".
    bool createmllink(view::CatalogLinkMode mode);
    bool createAllEmptyParentLinks();
    // `N195Click` "当前网页转换成图片".
    bool N195Click();
    // `N36Click` "当前目录网页gif后缀整理成jpg".
    bool N36Click();

    // What the last command reported (UTF-8), for the tests.
    const QString& lastMessage() const { return lastMessage_; }

private:
    void say(const QString& text);
    view::CatalogLinkSettings linkSettings(import::Importer* importer);
    bool pageShown() const;

    ContentArea* area_;
    Hooks hooks_;
    QHash<QString, QAction*> actions_;
    QPointer<PageLinkEditor> editor_;
    std::unique_ptr<view::LinkCatalog> catalogView_;
    QString lastMessage_;
};

} // namespace qk::ui
