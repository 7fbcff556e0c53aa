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
// Builds the file dialog filter from `linktexts::kFileFilter`, read as alternating description and
// pattern parts split on '|', with the patterns of one group split on ';'. For example, a
// hypothetical "Sound|wav;*.mp3" turns into "Sound (*.wav *.WAV *.mp3 *.MP3)". Filters are joined
// with ";;".
QString linkFileFilter() {
    const QStringList parts = tr8(linktexts::kFileFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs. A trailing description with no pattern part after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "wav" and "*wma" were meant as "*.wav" and "*.wma"; names here are case-sensitive.
            if (!p.startsWith(QLatin1Char('*'))) p.prepend(QLatin1String("*."));
            // Each pattern is listed in both lower and upper case, so files match in either
            // spelling.
            patterns << p.toLower() << p.toUpper();
        }
        // A pattern with no letters, such as "*.*", gives the same text twice. Only one copy is
        // kept.
        patterns.removeDuplicates();
        filters << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

// Builds the `Panel3` dialog: kind radio buttons, the catalog copy tree, target and highlight
// fields, a hidden entry-id field, the file options and the store button. The catalog kind is
// checked at first.
TextLinkEditor::TextLinkEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("Panel3");
    setWindowTitle(tr8(linktexts::kEditorButton));
    auto* layout = new QVBoxLayout(this);

    auto* kinds = new QHBoxLayout;
    catalogKind_ = new QRadioButton(tr8(linktexts::kCatalogLink), this);
    webKind_ = new QRadioButton(tr8(linktexts::kWebLink), this);
    fileKind_ = new QRadioButton(tr8(linktexts::kFileLink), this);
    catalogKind_->setObjectName("RadioButton1");
    webKind_->setObjectName("RadioButton2");
    fileKind_->setObjectName("RadioButton3");
    catalogKind_->setChecked(true);
    kinds->addWidget(catalogKind_);
    kinds->addWidget(webKind_);
    kinds->addWidget(fileKind_);
    layout->addLayout(kinds);

    catalogTree_ = new QTreeWidget(this);
    catalogTree_->setObjectName("TreeView2");
    catalogTree_->setHeaderHidden(true);
    catalogTree_->setMinimumHeight(180);
    layout->addWidget(catalogTree_, 1);

    auto* fields = new QFormLayout;
    target_ = new QLineEdit(this);
    target_->setObjectName("Edit5");
    highlight_ = new QLineEdit(this);
    highlight_->setObjectName("Edit21");
    // `linkid` is never shown. It carries the catalog entry id that TreeView2Click or showLink
    // sets, and choice() reports it.
    entryId_ = new QLineEdit(this);
    entryId_->setObjectName("linkid");
    entryId_->hide();
    browse_ = new QPushButton(tr8(linktexts::kBrowse), this);
    browse_->setObjectName("ColorButton9");
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(target_, 1);
    targetRow->addWidget(browse_);
    fields->addRow(QStringLiteral("→"), targetRow);
    fields->addRow(QStringLiteral("##"), highlight_);
    layout->addLayout(fields);

    embedMedia_ = new QCheckBox(tr8(linktexts::kEmbedMedia), this);
    embedMedia_->setObjectName("CheckBox10");
    noUnderline_ = new QCheckBox(tr8(linktexts::kNoUnderline), this);
    noUnderline_->setObjectName("CheckBox3");
    layout->addWidget(embedMedia_);
    layout->addWidget(noUnderline_);
    store_ = new QPushButton(tr8(linktexts::kOk), this);
    store_->setObjectName("ColorButton7");
    store_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(store_);
    layout->addLayout(buttons);

    connect(catalogKind_, &QRadioButton::clicked, this, &TextLinkEditor::RadioButton1Click);
    connect(webKind_, &QRadioButton::clicked, this, &TextLinkEditor::RadioButton2Click);
    // Choosing the file kind only changes which controls are enabled. The target text stays as it
    // was.
    connect(fileKind_, &QRadioButton::clicked, this, &TextLinkEditor::updateEnabled);
    connect(catalogTree_, &QTreeWidget::itemClicked, this, &TextLinkEditor::TreeView2Click);
    connect(browse_, &QPushButton::clicked, this, &TextLinkEditor::ColorButton9Click);
    // The store button does not close the dialog or store anything itself. It only emits
    // storeRequested with a snapshot from choice(), and the receiver decides what happens next.
    connect(store_, &QPushButton::clicked, this, [this] { emit storeRequested(choice()); });
    resize(420, 420);
    // Sets the enabled state for the initial catalog kind: highlight on, browse and embed off.
    updateEnabled();
}

void TextLinkEditor::setCatalog(const view::LinkCatalog* catalog) {
    // Rebuilds the tree from the catalog through fillCatalogCopy. Each item keeps its entry id
    // under kCatalogCopyIdRole for TreeView2Click.
    fillCatalogCopy(catalogTree_, catalog);
}

// Fills the fields for an existing link or a fresh selection. The embed option is always cleared,
// whatever the link held.
void TextLinkEditor::showLink(view::LinkKind kind, const QString& target, const QString& highlight,
                              const QString& entryId) {
    switch (kind) {
    case view::LinkKind::Web:
        webKind_->setChecked(true);
        break;
    case view::LinkKind::File:
        fileKind_->setChecked(true);
        break;
    case view::LinkKind::Catalog:
        catalogKind_->setChecked(true);
        break;
    // For any other kind, such as None, the radio buttons keep their current state.
    default:
        break;
    }
    target_->setText(target);
    highlight_->setText(highlight);
    entryId_->setText(entryId);
    embedMedia_->setChecked(false);
    updateEnabled();
}

// Reads the kind from the radio buttons. Web is checked first, then File, and anything else counts
// as Catalog.
view::LinkKind TextLinkEditor::kind() const {
    if (webKind_->isChecked()) return view::LinkKind::Web;
    if (fileKind_->isChecked()) return view::LinkKind::File;
    return view::LinkKind::Catalog;
}

TextLinkChoice TextLinkEditor::choice() const {
    TextLinkChoice c;
    c.kind = kind();
    c.target = target_->text();
    c.entryId = entryId_->text();
    c.highlight = highlight_->text();
    c.embedMedia = embedMedia_->isChecked();
    c.noUnderline = noUnderline_->isChecked();
    return c;
}

// The embed option and browse button work only for file links. The highlight text works only for
// catalog links. Every handler that changes the kind calls this afterwards.
void TextLinkEditor::updateEnabled() {
    const bool file = fileKind_->isChecked();
    embedMedia_->setEnabled(file);
    browse_->setEnabled(file);
    highlight_->setEnabled(catalogKind_->isChecked());
}

// Switching to a catalog link empties the target, so a web or file target is not carried over.
void TextLinkEditor::RadioButton1Click() {
    target_->clear();
    updateEnabled();
}

// Switching to a web link pre-fills the scheme for the user to complete.
void TextLinkEditor::RadioButton2Click() {
    target_->setText(QStringLiteral("http://"));
    updateEnabled();
}

// Clicking a tree entry sets the catalog kind, puts the entry's name in the target and its id in
// the hidden field.
void TextLinkEditor::TreeView2Click(QTreeWidgetItem* item) {
    if (!item) return;
    catalogKind_->setChecked(true);
    target_->setText(item->text(0));
    entryId_->setText(item->data(0, kCatalogCopyIdRole).toString());
    updateEnabled();
}

void TextLinkEditor::ColorButton9Click() {
    // An installed chooser_ replaces the real file dialog. Both start from the last chosen file.
    const QString path =
        chooser_ ? chooser_(lastFile_)
                 : QFileDialog::getOpenFileName(this, tr8(linktexts::kChooseFileCaption), lastFile_,
                                                linkFileFilter());
    // An empty path, as from a cancelled dialog, leaves every field unchanged.
    if (path.isEmpty()) return;
    lastFile_ = path;
    target_->setText(path);
    fileKind_->setChecked(true);
    updateEnabled();
}

} // namespace qk::ui
