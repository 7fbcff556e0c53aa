#pragma once

#include <QFrame>

class QLabel;

namespace qk::ui {

// The "starting" splash (TFqdstart): a small frameless window in the middle of the screen that
// shows the progress lines of opening an online book until the main window shows.
class StartingSplash : public QFrame {
    Q_OBJECT
public:
    explicit StartingSplash(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* line_ = nullptr;
};

} // namespace qk::ui
