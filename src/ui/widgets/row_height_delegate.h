#pragma once

#include <QStyledItemDelegate>

namespace qk::ui {

// Gives every row of a tree or list the same height (the catalog, bookmark and search trees use
// 20 pixels).
class RowHeightDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowHeightDelegate(int height, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), height_(height) {}

    int rowHeight() const { return height_; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

} // namespace qk::ui
