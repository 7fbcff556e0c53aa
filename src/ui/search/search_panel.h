#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace qk::ui {

// The controls of the search tab ("搜索"): query box, search button (`Button1`), mode box,
// scope, pinyin and network fall-back boxes, book/network choice (hidden in the standard
// layout), the result list (`ListBox1`) and tree (`seTree`) on one stack, the progress line
// with "取消", the jump box and the address bar (`urlb`). It holds no logic: the search area
// drives it.
class SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget* parent);

    QLineEdit* query() const { return query_; }
    QPushButton* searchButton() const { return button_; }
    QComboBox* modeBox() const { return mode_; }
    QCheckBox* scopeBox() const { return scope_; }
    QCheckBox* pinyinBox() const { return pinyin_; }
    QCheckBox* networkFallbackBox() const { return fallback_; }
    QRadioButton* bookChoice() const { return bookChoice_; }
    QRadioButton* networkChoice() const { return netChoice_; }
    QListWidget* resultList() const { return list_; }
    QTreeWidget* resultTree() const { return tree_; }
    QWidget* progressPanel() const { return progressPanel_; }
    QLabel* progressText() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* jumpBox() const { return jump_; }
    QLineEdit* addressBar() const { return address_; }

    void showList();
    void showTree();
    bool listShown() const;

signals:
    void shown();
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* query_ = nullptr;
    QPushButton* button_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* scope_ = nullptr;
    QCheckBox* pinyin_ = nullptr;
    QCheckBox* fallback_ = nullptr;
    QRadioButton* bookChoice_ = nullptr;
    QRadioButton* netChoice_ = nullptr;
    QStackedWidget* results_ = nullptr;
    QListWidget* list_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLineEdit* jump_ = nullptr;
    QLineEdit* address_ = nullptr;
};

} // namespace qk::ui
