#pragma once

#include <QWidget>

class QTabWidget;
class QTreeView;

namespace qk::ui {

class BookSession;
class CatalogCommands;

// The left pane: the page control with the catalog, search, favourites and index pages. The
// catalog page holds the book's tree (TreeView1); the other pages are filled by their own work.
class CatalogPane : public QWidget {
    Q_OBJECT
public:
    // The catalog follows `session` (one of its own when none is given).
    explicit CatalogPane(QWidget* parent = nullptr, BookSession* session = nullptr);

    QTabWidget* pageControl() const { return pages_; }
    QTreeView* catalogTree() const { return tree_; }
    QWidget* page(int number) const; // 1..4 (TabSheet1..TabSheet4)
    // The catalog's model, editing commands and panels.
    CatalogCommands* commands() const { return commands_; }

    // Empty state: no catalog, the first page selected.
    void clear();
    void setItemHeight(int pixels);

private:
    QTabWidget* pages_ = nullptr;
    QTreeView* tree_ = nullptr;
    CatalogCommands* commands_ = nullptr;
};

} // namespace qk::ui
