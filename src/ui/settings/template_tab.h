#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWebEngineView;
class QLabel;

// The software settings' tab "网页模板": "导入模板" previews a chosen page, which OK makes the
// book's template; "清除模板" removes the template at once; "全部目录调用模板" makes every
// entry show through the template at once.
namespace qk::ui {

class SettingsDialog;

class TemplateTab : public QObject {
    Q_OBJECT
public:
    // `useEverywhere` sets the template flag of every entry of the open book (false when the
    // book cannot be changed).
    TemplateTab(SettingsDialog& dialog, std::function<bool()> useEverywhere);

    void choose(const QString& page); // after "导入模板"'s file dialog
    void clear();                     // "清除模板"
    bool useEverywhere();             // "全部目录调用模板"
    const QString& chosen() const { return chosen_; }

private:
    bool apply();
    void showState();

    SettingsDialog& dialog_;
    std::function<bool()> useEverywhere_;
    QWebEngineView* preview_ = nullptr;
    QLabel* state_ = nullptr;
    QString chosen_;
};

} // namespace qk::ui
