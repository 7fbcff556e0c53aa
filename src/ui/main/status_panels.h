#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

namespace qk::ui {

// The status bar's panels: 0 the user's display name, 1 the account's expiry, 2 a reader's
// points; progress lines go over them for a while. Panels appear when first filled.
class StatusPanels : public QObject {
    Q_OBJECT
public:
    explicit StatusPanels(QStatusBar* bar);

    void setUser(const QString& text);
    void setExpiry(const QString& text);
    void setPoints(const QString& text);
    void clearPoints();
    bool hasPoints() const { return points_ != nullptr; }
    // A progress line, gone after `ms` (0: until the next one).
    void showLine(const QString& text, int ms = 0);
    void clearLine();

private:
    QLabel* panel(QLabel*& label, const char* name, int index);

    QStatusBar* bar_;
    QLabel* user_ = nullptr;
    QLabel* expiry_ = nullptr;
    QLabel* points_ = nullptr;
};

} // namespace qk::ui
