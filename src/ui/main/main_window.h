#pragma once

#include <QMainWindow>

namespace qk::ui {

// The visible book window: a thin facade that assembles the area objects.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace qk::ui
