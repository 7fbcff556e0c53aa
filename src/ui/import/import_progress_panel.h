#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <atomic>

// The progress panel of an import ("Panel36"): it stands in front of the disabled work area while
// an import runs, shows which file is being added and carries "取消", which ends a folder import
// after the current file.
namespace qk::ui {

class ImportProgressPanel : public QFrame {
public:
    explicit ImportProgressPanel(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    QString caption() const { return caption_->text(); }
    // "取消" is shown for the folder import only, as in the old panel; both imports honour it.
    void setCancelShown(bool shown);
    QPushButton* cancelButton() const { return cancel_; }

    // The flag the importer checks before every file.
    const std::atomic<bool>* cancelFlag() const { return &cancelled_; }
    void resetCancel() { cancelled_ = false; }

private:
    QLabel* caption_;
    QPushButton* cancel_;
    std::atomic<bool> cancelled_{false};
};

} // namespace qk::ui
