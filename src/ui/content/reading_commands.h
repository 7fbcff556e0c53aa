#pragma once

#include <QHash>
#include <QObject>
#include <memory>

#include "ui/main/window_parts.h"

class QAction;
class QActionGroup;
class QToolBar;

namespace qk::ui {

class DesktopLauncher;

// Reading commands around the content: "上一页" / "下一页" (`SpeedButton61`, `SpeedButton62`),
// "运行程序" (`ColorButton15`: the entry's program link of "25.链接外部文件"), the page's text
// size (`sethtmlfont`, "最大" … "最小"), the auto-scroll speed ("更快", "变慢"), and naming the
// selected entry from the clipboard (`SpeedButton90`, "P").
class ReadingCommands : public QObject {
    Q_OBJECT
public:
    explicit ReadingCommands(WindowParts parts);
    ~ReadingCommands() override;

    // By form name: SpeedButton61, SpeedButton62, ColorButton15, SpeedButton90, N_faster,
    // N_slower, and TextSize0 … TextSize4.
    QAction* action(const QString& objectName) const { return actions_.value(objectName); }
    DesktopLauncher& launcher() const { return *launcher_; }

    void ColorButton15Click();
    void SpeedButton90Click();
    // `sethtmlfont`: 0 smallest … 4 largest, on a shown page.
    void sethtmlfont(int size);
    // "更快" / "变慢".
    void changeScrollSpeed(bool faster);

private:
    QAction* add(const char* name, const QString& text);
    void update();

    WindowParts parts_;
    std::unique_ptr<DesktopLauncher> launcher_;
    QHash<QString, QAction*> actions_;
    QActionGroup* sizes_ = nullptr;
    QToolBar* bar_ = nullptr;
};

} // namespace qk::ui
