#pragma once

#include <QObject>

#include "ui/main/window_parts.h"

class QAction;

namespace qk::import {
struct ImportOutcome;
}

namespace qk::ui {

class ImportPanel;
class ImportProgressPanel;

// Batch import in the window: "批量导入文件(&P)" (`N59`) in the File menu and `SpeedButton44`
// on the catalog's tool bar open `Panel33` over the work area against the open book; `Panel36`
// shows the progress. Afterwards the selection is shown again and the catalog saved.
class ImportArea : public QObject {
    Q_OBJECT
public:
    explicit ImportArea(WindowParts parts);

    ImportPanel* panel() const { return panel_; }
    ImportProgressPanel* progressPanel() const { return progress_; }
    // `N59Click` / `SpeedButton44Click`: the panel in front.
    void showPanel();
    // The commands are there for an author with a book open.
    void update();

signals:
    void finished();

private:
    void afterImport(const import::ImportOutcome& outcome);

    WindowParts parts_;
    ImportPanel* panel_ = nullptr;
    ImportProgressPanel* progress_ = nullptr;
    QAction* action_ = nullptr;
};

} // namespace qk::ui
