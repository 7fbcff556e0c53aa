#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The small panels of the catalog pane: the recycle bin (TreeView4), the numbering panel and
// the category picker (fltree). Each only holds its controls; the catalog commands act on them.
namespace qk::ui {

class RecycleBinPanel : public QDialog {
    Q_OBJECT
public:
    explicit RecycleBinPanel(QWidget* parent = nullptr);
    QTreeView* tree() const { return tree_; }
    QPushButton* restoreButton() const { return restore_; }       // Button43
    QPushButton* restoreAllButton() const { return restoreAll_; } // Button41
    QPushButton* emptyButton() const { return empty_; }           // Button44
    QPushButton* purgeButton() const { return purge_; }           // Button45
    QPushButton* closeButton() const { return close_; }           // Button42
    // "正在删除数据,目录数" + " " + running number while "清空" deletes data files.
    QLabel* progressLabel() const { return progress_; }

private:
    QTreeView* tree_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* restoreAll_ = nullptr;
    QPushButton* empty_ = nullptr;
    QPushButton* purge_ = nullptr;
    QPushButton* close_ = nullptr;
};

class NumberingPanel : public QDialog {
    Q_OBJECT
public:
    explicit NumberingPanel(QWidget* parent = nullptr);
    QLineEdit* prefix() const { return prefix_; }
    QLineEdit* start() const { return start_; }
    QLineEdit* digits() const { return digits_; }
    QPushButton* okButton() const { return ok_; } // Button54

private:
    QLineEdit* prefix_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* digits_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class CategoryPicker : public QDialog {
    Q_OBJECT
public:
    explicit CategoryPicker(QWidget* parent = nullptr);
    QTreeView* tree() const { return tree_; } // fltree
    QCheckBox* recentBox() const { return recent_; }
    QLineEdit* days() const { return days_; }
    QPushButton* okButton() const { return ok_; } // Button46

private:
    QTreeView* tree_ = nullptr;
    QCheckBox* recent_ = nullptr;
    QLineEdit* days_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace qk::ui
