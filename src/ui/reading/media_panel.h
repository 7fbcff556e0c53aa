#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "ui/main/window_parts.h"
#include "view/reading/entry_media.h"

class QAction;
class QAudioOutput;
class QDockWidget;
class QLabel;
class QMediaPlayer;
class QToolButton;
class QVideoWidget;

namespace qk::ui {

// The entry's background music or video in the player panel (`Panel24`, a bottom dock whose
// edge is the splitter): the media switch (`music` "视频、音乐开/关", buttons `SpeedButton66`
// and `SpeedButton67`), "选择背景音乐(&S)", and after each display `openmusicstart`.
class MediaPanel : public QObject {
    Q_OBJECT
public:
    explicit MediaPanel(WindowParts parts);
    ~MediaPanel() override;

    QMediaPlayer* player() const { return player_; }
    QDockWidget* panel() const { return dock_; }
    QAction* switchAction() const { return music_; }
    bool isOn() const { return switch_.on; }
    const std::filesystem::path& currentMedia() const { return current_; }
    void setFileChooser(std::function<std::filesystem::path()> f) { choose_ = std::move(f); }

    // `musicClick`: media on or off.
    void musicClick();
    // "选择背景音乐(&S)" (`N74Click`).
    void N74Click();
    // After each display.
    void openmusicstart();

signals:
    void message(const QString& text);

private:
    // The media of the current entry (byte 89: of the nearest preceding entry with media).
    std::optional<view::MediaTarget> entryMedia() const;
    void play(const view::MediaTarget& media);
    void stop();
    void updateControls();
    bool noLoop() const;

    WindowParts parts_;
    QDockWidget* dock_ = nullptr;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QLabel* caption_ = nullptr;
    QAction* music_ = nullptr;
    QAction* choose74_ = nullptr;
    QToolButton* on66_ = nullptr;
    QToolButton* off67_ = nullptr;
    QList<QAction*> buttonActions_; // the tool bar's actions of the two buttons
    view::MediaSwitch switch_;
    std::filesystem::path current_;
    std::filesystem::path chosen_; // "选择背景音乐": kept until the program ends
    std::function<std::filesystem::path()> choose_;
};

} // namespace qk::ui
