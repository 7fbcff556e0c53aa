#pragma once

#include <QObject>
#include <memory>

#include "ui/main/window_parts.h"
#include "view/reading/page_bookmarks.h"

class QAction;
class QListWidget;
class QTreeWidget;

namespace qk::ui {

// The favourites tree (`mlsqTreeView1`), the catalog bookmarks (`ListBox4`) and the in-page
// bookmarks (`ListBox2`) on the catalog pane's favourites page.
class BookmarksTab : public QObject {
    Q_OBJECT
public:
    explicit BookmarksTab(WindowParts parts);
    ~BookmarksTab() override;

    QTreeWidget* favourites() const { return favourites_; }
    QListWidget* catalogMarks() const { return catalogList_; }
    QListWidget* pageMarks() const { return pageList_; }
    QAction* action(const QString& name) const;

    void A1Click();      // 添加到收藏
    void Button5Click(); // 删除 (favourite)
    void openFavourite(int row);
    void A2Click();         // 添加到书签
    void addPageBookmark(); // 添加页内书签
    void ListBox2Click(int row);
    void ColorButton4Click(); // 删除页内书签
    void bookOpened();

signals:
    void message(const QString& text);

private:
    std::filesystem::path favouritesPath() const;
    std::filesystem::path catalogMarksPath() const;
    void fillFavourites();
    // The catalog bookmarks after an edit of the catalog: found again by entry id.
    void followCatalog();
    void fillPageMarks();
    void findInPage(const std::string& position);

    WindowParts parts_;
    QTreeWidget* favourites_ = nullptr;
    QListWidget* catalogList_ = nullptr;
    QListWidget* pageList_ = nullptr;
    QList<QAction*> actions_;
    view::CatalogBookmarks catalogMarks_;
    std::unique_ptr<view::PageBookmarks> pageMarks_;
    std::string pendingJump_; // text to find once the other entry's page has loaded
};

} // namespace qk::ui
