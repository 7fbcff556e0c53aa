#pragma once

#include <QObject>
#include <QTextCharFormat>

class QAction;
class QTextEdit;

namespace qk::ui {

// "格式刷" (`SpeedButton94`, a toggle): pressing it captures the caret's font name, size,
// colour and style; while it stays down every left mouse-up in the text view with a
// selection gives the selection that format.
class FormatPainter : public QObject {
    Q_OBJECT
public:
    FormatPainter(QTextEdit* edit, QAction* toggle, QObject* parent = nullptr);

    // The captured format; the font dialog writes it too.
    const QTextCharFormat& format() const { return format_; }
    void setFormat(const QTextCharFormat& f) { format_ = f; }
    void capture();
    // Applies the captured format to the selection; false without one.
    bool applyToSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* edit_;
    QAction* toggle_;
    QTextCharFormat format_;
};

} // namespace qk::ui
