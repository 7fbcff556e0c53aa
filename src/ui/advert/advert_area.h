#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <string>

#include "appearance/ad_schedule.h"
#include "ui/advert/ad_window.h"
#include "ui/main/window_parts.h"

// Runs the book's advertisement (`readadcs`) at the end of loading the book's settings, in the
// author's window and the reader's alike: a minute timer drives the core schedule, and when
// it says so the advertisement window slides in at the screen's corner without taking focus.
// Settings applied again (after the settings dialogs' OK) start the timing afresh when the
// advertisement settings changed.
namespace qk::ui {

class AdvertArea : public QObject {
    Q_OBJECT
public:
    explicit AdvertArea(const WindowParts& parts);

    // Reads the open book's "adset" keys and starts the timing (unless it runs already with the
    // same settings); stops it when the book shows no advertisement to this user.
    void readadcs();
    void stop();

    // The length of a "minute" (tests shorten it).
    void setMinuteInterval(int msec) { minute_.setInterval(msec); }
    const appearance::AdSchedule& schedule() const { return schedule_; }
    AdWindow* adWindow() const { return window_; }

signals:
    void adShown(AdWindow* window);

private:
    struct Source {
        std::filesystem::path txtIni;   // the book's "db/txtinifile.ini" or its downloaded copy
        std::filesystem::path stampIni; // the book's local "inifile.ini" ("adwebtime")
        std::string bookId, user;       // GBK
        bool readerMode = false;
        int readerLevel = 0;
    };
    bool sourceOf(Source& out) const;
    void tick();
    void showAd();

    WindowParts parts_;
    appearance::AdSchedule schedule_;
    appearance::AdSettings settings_;
    Source source_;
    QTimer minute_;
    QPointer<AdWindow> window_;
};

} // namespace qk::ui
