#pragma once

#include <QWidget>

namespace qk::ui {

// The help-project window (TFchm), created third at start and kept for the program's life.
// Its content comes with the help-project export.
class ChmWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChmWindow(QWidget* parent = nullptr);
};

} // namespace qk::ui
