#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWebEngineView;

// "效果预览" of the software settings' tab "网页效果": a chosen picture shown in a simple page
// that enters with the selected transition. Two previews in a row need different pictures.
namespace qk::ui {

class SettingsDialog;

class TransitionPreview : public QObject {
    Q_OBJECT
public:
    explicit TransitionPreview(SettingsDialog& dialog);

    // Writes and shows the preview page of `picture`; false (after the message) when it is the
    // picture of the previous preview.
    bool preview(const QString& picture);
    // The page last written ("htmltmp" + number + ".htm"), for tests.
    const QString& page() const { return page_; }
    QWebEngineView* view() const { return view_; }

    // Replaces the file dialog (tests).
    void setPicker(std::function<QString()> pick) { pick_ = std::move(pick); }

private:
    void ask();
    int selectedNumber() const;

    SettingsDialog& dialog_;
    QWebEngineView* view_ = nullptr;
    std::function<QString()> pick_;
    QString last_;
    QString page_;
};

} // namespace qk::ui
