#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "view/links/link_table.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qk::view {
class LinkCatalog;
}

namespace qk::ui {

// What "确定" (`ColorButton7`) stores.
struct TextLinkChoice {
    view::LinkKind kind = view::LinkKind::Catalog;
    QString target;           // Edit5
    QString entryId;          // linkid
    QString highlight;        // Edit21
    bool embedMedia = false;  // CheckBox10
    bool noUnderline = false; // CheckBox3
};

// The text link editor (`Panel3`): the link kind, a copy of the catalog (`TreeView2`) to
// pick the target entry, the target, the text to highlight and the file options.
class TextLinkEditor : public QDialog {
    Q_OBJECT
public:
    explicit TextLinkEditor(QWidget* parent = nullptr);

    // Copies the catalog into `TreeView2` (entries in catalog order, under their parents).
    void setCatalog(const view::LinkCatalog* catalog);
    // `linkshow` step 3: fields for a link of `kind` (None: no record, `target` is the
    // selected text).
    void showLink(view::LinkKind kind, const QString& target, const QString& highlight,
                  const QString& entryId);
    TextLinkChoice choice() const;
    view::LinkKind kind() const;

    // The last file chosen with "浏览"; the dialog starts there.
    void setLastFile(const QString& path) { lastFile_ = path; }
    const QString& lastFile() const { return lastFile_; }
    // The file dialog; tests replace it.
    void setFileChooser(std::function<QString(const QString& start)> f) { chooser_ = std::move(f); }

signals:
    void storeRequested(const qk::ui::TextLinkChoice& c);

private:
    QRadioButton* catalogKind_ = nullptr;
    QRadioButton* webKind_ = nullptr;
    QRadioButton* fileKind_ = nullptr;
    QTreeWidget* catalogTree_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLineEdit* highlight_ = nullptr;
    QLineEdit* entryId_ = nullptr;
    QCheckBox* embedMedia_ = nullptr;
    QCheckBox* noUnderline_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* store_ = nullptr;
    void updateEnabled();
    void RadioButton1Click();
    void RadioButton2Click();
    void TreeView2Click(QTreeWidgetItem* item);
    void ColorButton9Click();
    QString lastFile_;
    std::function<QString(const QString&)> chooser_;
};

// The "浏览" filter in the file dialog's form ("description (patterns);;...").
QString linkFileFilter();

} // namespace qk::ui
