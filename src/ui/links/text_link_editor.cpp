#include "ui/links/text_link_editor.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/links/catalog_copy.h"
#include "ui/links/link_texts.h"
#include "view/links/link_resolver.h"

namespace qk::ui {
QString linkFileFilter() {
    const QStringList parts = tr8(linktexts::kFileFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "wav" and "*wma" were meant as "*.wav" and "*.wma"; names here are case-sensitive.
            if (!p.startsWith(QLatin1Char('*'))) p.prepend(QLatin1String("*."));
            patterns << p.toLower() << p.toUpper();
        }
        patterns.removeDuplicates();
        filters << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

TextLinkEditor::TextLinkEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("Panel3");
    setWindowTitle(tr8(linktexts::kEditorButton));
    auto* layout = new QVBoxLayout(this);

    auto* kinds = new QHBoxLayout;
    RadioButton1 = new QRadioButton(tr8(linktexts::kCatalogLink), this);
    RadioButton2 = new QRadioButton(tr8(linktexts::kWebLink), this);
    RadioButton3 = new QRadioButton(tr8(linktexts::kFileLink), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3->setObjectName("RadioButton3");
    RadioButton1->setChecked(true);
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    kinds->addWidget(RadioButton3);
    layout->addLayout(kinds);

    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName("TreeView2");
    TreeView2->setHeaderHidden(true);
    TreeView2->setMinimumHeight(180);
    layout->addWidget(TreeView2, 1);

    auto* fields = new QFormLayout;
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName("Edit5");
    Edit21 = new QLineEdit(this);
    Edit21->setObjectName("Edit21");
    linkid = new QLineEdit(this);
    linkid->setObjectName("linkid");
    linkid->hide();
    ColorButton9 = new QPushButton(tr8(linktexts::kBrowse), this);
    ColorButton9->setObjectName("ColorButton9");
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(Edit5, 1);
    targetRow->addWidget(ColorButton9);
    fields->addRow(QStringLiteral("→"), targetRow);
    fields->addRow(QStringLiteral("##"), Edit21);
    layout->addLayout(fields);

    CheckBox10 = new QCheckBox(tr8(linktexts::kEmbedMedia), this);
    CheckBox10->setObjectName("CheckBox10");
    CheckBox3 = new QCheckBox(tr8(linktexts::kNoUnderline), this);
    CheckBox3->setObjectName("CheckBox3");
    layout->addWidget(CheckBox10);
    layout->addWidget(CheckBox3);
    ColorButton7 = new QPushButton(tr8(linktexts::kOk), this);
    ColorButton7->setObjectName("ColorButton7");
    ColorButton7->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ColorButton7);
    layout->addLayout(buttons);

    connect(RadioButton1, &QRadioButton::clicked, this, &TextLinkEditor::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TextLinkEditor::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TextLinkEditor::updateEnabled);
    connect(TreeView2, &QTreeWidget::itemClicked, this, &TextLinkEditor::TreeView2Click);
    connect(ColorButton9, &QPushButton::clicked, this, &TextLinkEditor::ColorButton9Click);
    connect(ColorButton7, &QPushButton::clicked, this, [this] { emit storeRequested(choice()); });
    resize(420, 420);
    updateEnabled();
}

void TextLinkEditor::setCatalog(const view::LinkCatalog* catalog) {
    fillCatalogCopy(TreeView2, catalog);
}

void TextLinkEditor::showLink(view::LinkKind kind, const QString& target, const QString& highlight,
                              const QString& entryId) {
    switch (kind) {
    case view::LinkKind::Web:
        RadioButton2->setChecked(true);
        break;
    case view::LinkKind::File:
        RadioButton3->setChecked(true);
        break;
    case view::LinkKind::Catalog:
        RadioButton1->setChecked(true);
        break;
    default:
        break;
    }
    Edit5->setText(target);
    Edit21->setText(highlight);
    linkid->setText(entryId);
    CheckBox10->setChecked(false);
    updateEnabled();
}

view::LinkKind TextLinkEditor::kind() const {
    if (RadioButton2->isChecked()) return view::LinkKind::Web;
    if (RadioButton3->isChecked()) return view::LinkKind::File;
    return view::LinkKind::Catalog;
}

TextLinkChoice TextLinkEditor::choice() const {
    TextLinkChoice c;
    c.kind = kind();
    c.target = Edit5->text();
    c.entryId = linkid->text();
    c.highlight = Edit21->text();
    c.embedMedia = CheckBox10->isChecked();
    c.noUnderline = CheckBox3->isChecked();
    return c;
}

void TextLinkEditor::updateEnabled() {
    const bool file = RadioButton3->isChecked();
    CheckBox10->setEnabled(file);
    ColorButton9->setEnabled(file);
    Edit21->setEnabled(RadioButton1->isChecked());
}

void TextLinkEditor::RadioButton1Click() {
    Edit5->clear();
    updateEnabled();
}

void TextLinkEditor::RadioButton2Click() {
    Edit5->setText(QStringLiteral("http://"));
    updateEnabled();
}

void TextLinkEditor::TreeView2Click(QTreeWidgetItem* item) {
    if (!item) return;
    RadioButton1->setChecked(true);
    Edit5->setText(item->text(0));
    linkid->setText(item->data(0, kCatalogCopyIdRole).toString());
    updateEnabled();
}

void TextLinkEditor::ColorButton9Click() {
    const QString path =
        chooser_ ? chooser_(lastFile_)
                 : QFileDialog::getOpenFileName(this, tr8(linktexts::kChooseFileCaption), lastFile_,
                                                linkFileFilter());
    if (path.isEmpty()) return;
    lastFile_ = path;
    Edit5->setText(path);
    RadioButton3->setChecked(true);
    updateEnabled();
}

} // namespace qk::ui
