/*
 * Builds the catalog pane's three dialogs, giving every control a fixed object name so the catalog
 * commands can reach it through the accessors. The recycle bin has a tree above a row of five
 * buttons and a progress label. The numbering panel is a form with prefix, start and digit fields,
 * where start and digits begin at "1". The category picker has a title label, a tree, a
 * recent-days row that begins at 2, and an OK button. No signals are connected here; all behaviour
 * comes from the code that uses the accessors.
 */
#include "ui/catalog/catalog_panels.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/catalog/catalog_texts.h"

namespace qk::ui {

namespace {

// With autoDefault off, the button never becomes the default that Enter presses while focus is in
// a line edit.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A headerless, read-only tree: editing is disabled and uniform row heights keep the layout cheap
// for large trees.
QTreeView* plainTree(QWidget* parent, const char* name) {
    auto* t = new QTreeView(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->header()->hide();
    t->setUniformRowHeights(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

} // namespace

RecycleBinPanel::RecycleBinPanel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecycleBinPanel"));
    setWindowTitle(QString::fromUtf8(catalogtexts::kRecycleBin));
    auto* layout = new QVBoxLayout(this);
    tree_ = plainTree(this, "TreeView4");
    layout->addWidget(tree_);
    auto* row = new QHBoxLayout;
    restore_ = button(this, "Button43", catalogtexts::kRestore);
    restoreAll_ = button(this, "Button41", catalogtexts::kRestoreAll);
    empty_ = button(this, "Button44", catalogtexts::kEmpty);
    purge_ = button(this, "Button45", catalogtexts::kPurge);
    close_ = button(this, "Button42", catalogtexts::kClose);
    // The buttons are laid out left to right in the order restore, restore all, empty, purge and
    // close.
    for (auto* b : {restore_, restoreAll_, empty_, purge_, close_})
        row->addWidget(b);
    layout->addLayout(row);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("LabelBinProgress"));
    layout->addWidget(progress_);
    resize(360, 420);
}

NumberingPanel::NumberingPanel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NumberingPanel"));
    setWindowTitle(QString::fromUtf8(catalogtexts::kNumbering));
    auto* form = new QFormLayout(this);
    prefix_ = new QLineEdit(this);
    prefix_->setObjectName(QStringLiteral("NumberPrefix"));
    start_ = new QLineEdit(QStringLiteral("1"), this);
    start_->setObjectName(QStringLiteral("NumberStart"));
    digits_ = new QLineEdit(QStringLiteral("1"), this);
    digits_->setObjectName(QStringLiteral("NumberDigits"));
    form->addRow(QString::fromUtf8(catalogtexts::kPrefixLabel), prefix_);
    form->addRow(QString::fromUtf8(catalogtexts::kStartLabel), start_);
    form->addRow(QString::fromUtf8(catalogtexts::kDigitsLabel), digits_);
    ok_ = button(this, "Button54", catalogtexts::kOk);
    form->addRow(ok_);
}

CategoryPicker::CategoryPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CategoryPicker"));
    setWindowTitle(QString::fromUtf8(catalogtexts::kPickerTitle));
    auto* layout = new QVBoxLayout(this);
    // The title is repeated as a label above the tree.
    layout->addWidget(new QLabel(QString::fromUtf8(catalogtexts::kPickerTitle), this));
    tree_ = plainTree(this, "fltree");
    layout->addWidget(tree_);
    auto* row = new QHBoxLayout;
    recent_ = new QCheckBox(QString::fromUtf8(catalogtexts::kRecentBox), this);
    recent_->setObjectName(QStringLiteral("CheckBoxRecent"));
    // The day count begins at 2 and is kept narrow because it sits inline between the checkbox and
    // its trailing label.
    days_ = new QLineEdit(QStringLiteral("2"), this);
    days_->setObjectName(QStringLiteral("EditRecentDays"));
    days_->setMaximumWidth(48);
    row->addWidget(recent_);
    row->addWidget(days_);
    row->addWidget(new QLabel(QString::fromUtf8(catalogtexts::kRecentDays), this));
    layout->addLayout(row);
    ok_ = button(this, "Button46", catalogtexts::kOk);
    layout->addWidget(ok_);
    resize(360, 420);
}

} // namespace qk::ui
