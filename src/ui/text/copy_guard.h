#pragma once

#include <QObject>
#include <functional>

class QTextEdit;

namespace qk::ui {

// `RichEdit1KeyDown` while the text view is read-only and copy protection is in force: the
// copy keys do nothing, so the text does not leave the view through the clipboard.
class CopyGuard : public QObject {
public:
    // `protectedNow` tells whether copy protection is in force for the shown entry.
    CopyGuard(QTextEdit* edit, std::function<bool()> protectedNow, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* edit_;
    std::function<bool()> protectedNow_;
};

} // namespace qk::ui
