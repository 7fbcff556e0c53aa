#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qk::view {
class LinkCatalog;
}

namespace qk::ui {

// The page link editor (`Panel37`): a copy of the catalog (`TreeView3`) to pick the entry, its
// name (`Edit25`), a keyword to highlight (`Edit26`), the link text (`linkstr`) and "确定"
// (`Button39`); the special links (`ComboBox1`) with "插入" (`Button56`). It only makes the
// markup; the page view inserts it in place of the page's selection.
class PageLinkEditor : public QDialog {
    Q_OBJECT
public:
    explicit PageLinkEditor(QWidget* parent = nullptr);

    // Copies the catalog into `TreeView3`; the chosen entry is forgotten.
    void setCatalog(const view::LinkCatalog* catalog);
    // The entry picked in `TreeView3` (its id), empty when none is.
    const QString& chosenId() const { return chosenId_; }

    // `Button39Click`: the link to the chosen entry (GBK markup); empty, with "请选择目录!"
    // reported through failed(), when no entry is chosen.
    std::string Button39Click();
    // `Button56Click`: the special link chosen in `ComboBox1` (GBK markup).
    std::string Button56Click();

signals:
    void insertRequested(const std::string& gbkHtml);
    void failed(const QString& message);

private:
    QTreeWidget* catalogTree_ = nullptr;
    QLineEdit* entryName_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QLineEdit* linkText_ = nullptr;
    QPushButton* insertLink_ = nullptr;
    QComboBox* specialLinks_ = nullptr;
    QPushButton* insertSpecial_ = nullptr;
    void TreeView3Click(QTreeWidgetItem* item);
    QString chosenId_;
};

} // namespace qk::ui
