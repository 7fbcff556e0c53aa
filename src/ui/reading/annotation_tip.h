#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;

namespace qk::ui {

// The annotation tooltip (`Panel40` with the label `Label47`), placed in the main window near
// the pointer. The next click or key press anywhere puts it away.
class AnnotationTip : public QFrame {
    Q_OBJECT
public:
    explicit AnnotationTip(QWidget* window);

    void showNear(const QString& text, QPoint globalPointer);
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* label_ = nullptr;
};

} // namespace qk::ui
