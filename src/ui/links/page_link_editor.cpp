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

    TreeView3 = new QTreeWidget(this);
    TreeView3->setObjectName("TreeView3");
    TreeView3->setHeaderHidden(true);
    TreeView3->setMinimumHeight(200);
    layout->addWidget(TreeView3, 1);

    auto* fields = new QFormLayout;
    Edit25 = new QLineEdit(this);
    Edit25->setObjectName("Edit25");
    Edit25->setReadOnly(true);
    Edit26 = new QLineEdit(this);
    Edit26->setObjectName("Edit26");
    linkstr = new QLineEdit(this);
    linkstr->setObjectName("linkstr");
    fields->addRow(tr8(linktexts::kPageLinkEntry), Edit25);
    fields->addRow(tr8(linktexts::kPageLinkKeyword), Edit26);
    fields->addRow(tr8(linktexts::kPageLinkText), linkstr);
    layout->addLayout(fields);

    Button39 = new QPushButton(tr8(linktexts::kOk), this);
    Button39->setObjectName("Button39");
    Button39->setDefault(true);
    auto* ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(Button39);
    layout->addLayout(ok);

    // The special links are a second way in, apart from the entry link above.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* special = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const char* choice : linktexts::kSpecialLinks)
        ComboBox1->addItem(tr8(choice));
    Button56 = new QPushButton(tr8(linktexts::kInsert), this);
    Button56->setObjectName("Button56");
    special->addWidget(ComboBox1, 1);
    special->addWidget(Button56);
    layout->addLayout(special);

    connect(TreeView3, &QTreeWidget::itemClicked, this, &PageLinkEditor::TreeView3Click);
    connect(Button39, &QPushButton::clicked, this, [this] {
        const std::string html = Button39Click();
        if (!html.empty()) emit insertRequested(html);
    });
    connect(Button56, &QPushButton::clicked, this, [this] {
        const std::string html = Button56Click();
        if (!html.empty()) emit insertRequested(html);
    });
    resize(360, 440);
}

void PageLinkEditor::setCatalog(const view::LinkCatalog* catalog) {
    fillCatalogCopy(TreeView3, catalog);
    chosenId_.clear();
    Edit25->clear();
}

void PageLinkEditor::TreeView3Click(QTreeWidgetItem* item) {
    if (!item) return;
    chosenId_ = item->data(0, kCatalogCopyIdRole).toString();
    Edit25->setText(item->text(0));
}

std::string PageLinkEditor::Button39Click() {
    if (chosenId_.isEmpty()) {
        emit failed(tr8(linktexts::kChooseEntry));
        return {};
    }
    const QString text = linkstr->text().trimmed().isEmpty() ? Edit25->text() : linkstr->text();
    return view::entryPageLink(toGbk(chosenId_), toGbk(Edit26->text()), toGbk(text));
}

std::string PageLinkEditor::Button56Click() {
    return view::specialPageLink(toGbk(ComboBox1->currentText()));
}

} // namespace qk::ui
