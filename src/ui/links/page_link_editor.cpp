/*
 * Lays out the page link dialog and turns its choices into GBK link markup. The dialog does not
 * touch the page itself. It emits `insertRequested` with non-empty markup, or `failed` when no
 * entry has been chosen. Clicking a tree item records the id stored under `kCatalogCopyIdRole` and
 * shows the entry's name. `setCatalog` refills the tree and forgets the choice, so an id from an
 * earlier catalog is never used.
 */
#include "ui/links/page_link_editor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/links/catalog_copy.h"
#include "ui/links/link_texts.h"
#include "view/page/page_builders.h"

namespace qk::ui {
PageLinkEditor::PageLinkEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("Panel37");
    setWindowTitle(tr8(linktexts::kPageLinkButton));
    auto* layout = new QVBoxLayout(this);

    catalogTree_ = new QTreeWidget(this);
    catalogTree_->setObjectName("TreeView3");
    catalogTree_->setHeaderHidden(true);
    catalogTree_->setMinimumHeight(200);
    layout->addWidget(catalogTree_, 1);

    auto* fields = new QFormLayout;
    entryName_ = new QLineEdit(this);
    entryName_->setObjectName("Edit25");
    // Read-only, because only `TreeView3Click` and `setCatalog` set it, which keeps the shown name
    // matched to `chosenId_`.
    entryName_->setReadOnly(true);
    keyword_ = new QLineEdit(this);
    keyword_->setObjectName("Edit26");
    linkText_ = new QLineEdit(this);
    linkText_->setObjectName("linkstr");
    fields->addRow(tr8(linktexts::kPageLinkEntry), entryName_);
    fields->addRow(tr8(linktexts::kPageLinkKeyword), keyword_);
    fields->addRow(tr8(linktexts::kPageLinkText), linkText_);
    layout->addLayout(fields);

    insertLink_ = new QPushButton(tr8(linktexts::kOk), this);
    insertLink_->setObjectName("Button39");
    insertLink_->setDefault(true);
    auto* ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(insertLink_);
    layout->addLayout(ok);

    // The special links are a second way in, apart from the entry link above.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* special = new QHBoxLayout;
    specialLinks_ = new QComboBox(this);
    specialLinks_->setObjectName("ComboBox1");
    // The items follow the order of `kSpecialLinks`. `Button56Click` passes the shown caption to
    // `specialPageLink`, so the caption text itself selects the link.
    for (const char* choice : linktexts::kSpecialLinks)
        specialLinks_->addItem(tr8(choice));
    insertSpecial_ = new QPushButton(tr8(linktexts::kInsert), this);
    insertSpecial_->setObjectName("Button56");
    special->addWidget(specialLinks_, 1);
    special->addWidget(insertSpecial_);
    layout->addLayout(special);

    connect(catalogTree_, &QTreeWidget::itemClicked, this, &PageLinkEditor::TreeView3Click);
    connect(insertLink_, &QPushButton::clicked, this, [this] {
        const std::string html = Button39Click();
        if (!html.empty()) emit insertRequested(html);
    });
    connect(insertSpecial_, &QPushButton::clicked, this, [this] {
        const std::string html = Button56Click();
        if (!html.empty()) emit insertRequested(html);
    });
    resize(360, 440);
}

void PageLinkEditor::setCatalog(const view::LinkCatalog* catalog) {
    fillCatalogCopy(catalogTree_, catalog);
    chosenId_.clear();
    entryName_->clear();
}

void PageLinkEditor::TreeView3Click(QTreeWidgetItem* item) {
    // Signals may deliver a null item; it is ignored and the previous choice kept.
    if (!item) return;
    chosenId_ = item->data(0, kCatalogCopyIdRole).toString();
    entryName_->setText(item->text(0));
}

std::string PageLinkEditor::Button39Click() {
    if (chosenId_.isEmpty()) {
        emit failed(tr8(linktexts::kChooseEntry));
        return {};
    }
    // A blank or spaces-only link text falls back to the entry name. Trimming is used only for the
    // test: " 下一页 " is kept with its spaces, while "  " gives the entry name.
    const QString text =
        linkText_->text().trimmed().isEmpty() ? entryName_->text() : linkText_->text();
    // Id, keyword and text are each converted to GBK before the markup is built.
    return view::entryPageLink(toGbk(chosenId_), toGbk(keyword_->text()), toGbk(text));
}

std::string PageLinkEditor::Button56Click() {
    return view::specialPageLink(toGbk(specialLinks_->currentText()));
}

} // namespace qk::ui
