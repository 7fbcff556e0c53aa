#pragma once

#include <QFrame>
#include <functional>

#include "ui/main/window_parts.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace qk::ui {

// "文档整理到目录": the panel that cuts a document into entries at every line matching the
// feature pattern (`Button16Click`), with the source chooser (`Button17Click`). ".doc" and
// ".docx" sources are turned into text by LibreOffice. Only for an author.
class SplitPanel : public QFrame {
    Q_OBJECT
public:
    SplitPanel(WindowParts parts, std::function<bool()> saveCatalog);

    QLineEdit* sourceBox() const { return source_; }
    QLineEdit* patternBox() const { return pattern_; }
    QPushButton* startButton() const { return start_; }
    QAction* menuAction() const { return action_; }

    void showPanel();
    void Button16Click();
    void Button17Click();
    // Entries the last run added.
    int lastAdded() const { return lastAdded_; }

signals:
    void finished(int added);

private:
    WindowParts parts_;
    std::function<bool()> saveCatalog_;
    QLineEdit* source_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QPushButton* start_ = nullptr;
    QAction* action_ = nullptr;
    int lastAdded_ = 0;
};

} // namespace qk::ui
