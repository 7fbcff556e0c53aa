#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <memory>

#include "online/upload/upload_panel.h"

class QLabel;
class QProgressBar;

namespace qk::ui {

// The upload panel over the main window: the message line, "文件大小:" and "已上传:" lines with a
// bar, and the "取消" link. The upload routines run on a worker thread and reach it through
// panel(); every call is carried over to the UI thread. A message line waits until the UI has
// shown it, so a cancel given for that line stops the run before its next entry.
class UploadPanelWidget : public QFrame {
    Q_OBJECT
public:
    explicit UploadPanelWidget(QWidget* parent = nullptr);
    ~UploadPanelWidget() override;

    // What the upload routines talk to.
    online::UploadPanel& panel();

    QString messageText() const;
    QString sizeText() const;
    QString percentText() const;
    int percent() const;
    // Every message line shown since clearHistory(), in order.
    const QStringList& history() const { return history_; }
    void clearHistory() { history_.clear(); }

    // "取消".
    void cancelClick();

signals:
    void messageShown(const QString& text);
    void noticeRaised(const QString& text);

private:
    class Bridge;
    void showMessage(const QString& text);
    void showProgress(qint64 done, qint64 total);
    void placeOverParent();

    std::unique_ptr<Bridge> bridge_;
    QLabel* message_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* cancel_ = nullptr;
    QStringList history_;
};

} // namespace qk::ui
