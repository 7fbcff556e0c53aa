/*
 * Builds the search tab's widgets top to bottom in one vertical layout and hands them out through
 * accessors, so the code that drives searches reads and fills them directly. The result list and
 * result tree share one stacked widget; the tree is added first, so it is the page shown until
 * showList switches, and listShown reports which page is up. Show and hide events are passed on as
 * the shown and hidden signals after the base handling has run.
 */
#include "ui/search/search_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/search/search_texts.h"

namespace qk::ui {

namespace {

// Sets the Qt object name and returns the same pointer with its own type, so each widget can be
// created, named and stored in one expression.
template <class T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

SearchPanel::SearchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* row = new QHBoxLayout;
    query_ = named(new QLineEdit(this), "Edit1");
    // Caps the query at 100 characters.
    query_->setMaxLength(100);
    query_->setClearButtonEnabled(true);
    button_ = named(new QPushButton(searchtexts::searchButton(), this), "Button1");
    row->addWidget(query_, 1);
    row->addWidget(button_);
    layout->addLayout(row);

    mode_ = named(new QComboBox(this), "ComboBox1");
    const QStringList modes = searchtexts::modes();
    // Each item carries its own index as data, so the first mode has data 0, the second 1, and so
    // on, matching its position in modes().
    for (int i = 0; i < modes.size(); ++i)
        mode_->addItem(modes[i], i);
    layout->addWidget(mode_);

    scope_ = named(new QCheckBox(searchtexts::scope(), this), "CheckBox1");
    pinyin_ = named(new QCheckBox(searchtexts::pinyin(), this), "CheckBox2");
    // The pinyin box is on but hidden, so pinyin matching stays enabled and the user cannot turn
    // it off from this panel.
    pinyin_->setChecked(true);
    pinyin_->hide();
    fallback_ = named(new QCheckBox(searchtexts::networkFallback(), this), "CheckBox3");
    fallback_->setChecked(true);
    bookChoice_ = named(new QRadioButton(searchtexts::bookChoice(), this), "RadioButton1");
    netChoice_ = named(new QRadioButton(searchtexts::networkChoice(), this), "RadioButton2");
    // The book choice is checked while both radio buttons are hidden, so searches default to the
    // book.
    bookChoice_->setChecked(true);
    bookChoice_->hide();
    netChoice_->hide();
    layout->addWidget(scope_);
    layout->addWidget(pinyin_);
    layout->addWidget(fallback_);
    layout->addWidget(bookChoice_);
    layout->addWidget(netChoice_);

    // The progress line is built hidden; it holds a stretching label and the cancel button on one
    // row.
    progressPanel_ = named(new QWidget(this), "SearchProgress");
    auto* progressRow = new QHBoxLayout(progressPanel_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progress_ = named(new QLabel(progressPanel_), "SearchProgressText");
    // Plain text keeps entry names that look like markup from being rendered as rich text.
    progress_->setTextFormat(Qt::PlainText);
    // An explicit minimum width overrides the label's text-based minimum, so a long progress text
    // can shrink instead of widening the panel.
    progress_->setMinimumWidth(10);
    cancel_ = named(new QPushButton(searchtexts::cancel(), progressPanel_), "SearchCancel");
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(cancel_);
    progressPanel_->hide();
    layout->addWidget(progressPanel_);

    results_ = new QStackedWidget(this);
    list_ = named(new QListWidget(results_), "ListBox1");
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_ = named(new QTreeWidget(results_), "seTree");
    // Hiding the header leaves a bare tree, and uniform row heights let the view size rows without
    // measuring each item.
    tree_->header()->hide();
    tree_->setUniformRowHeights(true);
    // The tree goes in first and takes index 0, which makes it the page shown initially.
    results_->addWidget(tree_);
    results_->addWidget(list_);
    layout->addWidget(results_, 1);

    auto* bottom = new QHBoxLayout;
    jump_ = named(new QLineEdit(this), "JumpEdit");
    jump_->setPlaceholderText(searchtexts::jump());
    jump_->setMaximumWidth(80);
    address_ = named(new QLineEdit(this), "urlb");
    address_->setPlaceholderText(QStringLiteral("http://"));
    bottom->addWidget(jump_);
    bottom->addWidget(address_, 1);
    layout->addLayout(bottom);
}

void SearchPanel::showList() {
    results_->setCurrentWidget(list_);
}

void SearchPanel::showTree() {
    results_->setCurrentWidget(tree_);
}

bool SearchPanel::listShown() const {
    return results_->currentWidget() == list_;
}

void SearchPanel::showEvent(QShowEvent* event) {
    // Base handling runs first, then the signal, so receivers see a panel already shown.
    QWidget::showEvent(event);
    emit shown();
}

void SearchPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Base handling runs before the hidden signal in the same way.
    emit hidden();
}

} // namespace qk::ui
