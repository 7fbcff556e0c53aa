/*
 * Shows a timed advertisement window for the open book. The constructor connects a minute timer to
 * `tick`, the settings applier's `applied` signal to `readadcs` and the session's book closing to
 * `stop`. `readadcs` uses `sourceOf` to find the book's settings and stamp files, then starts the
 * schedule with the minutes since the last showing. On each tick the schedule decides whether
 * `showAd` runs. `showAd` writes the stamp, opens an `AdWindow` and reports its closing back to
 * the schedule.
 */
#include "ui/advert/advert_area.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "online/download/online_book.h"
#include "shell/delphi_time.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "ui/advert/ad_window.h"
#include "ui/main/main_state.h"
#include "ui/reader/reader_session.h"
#include "ui/session/book_session.h"
#include "ui/session/book_settings_applier.h"

namespace qk::ui {
namespace {

constexpr int kMinute = 60 * 1000;

// The screen's strip that the desktop's panels keep (the task bar's height).
int taskbarHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    // Clamped to zero, so a panel at the top or side gives 0. For example, a geometry bottom of
    // 1079 and an available bottom of 1039 give 40.
    return std::max(0, screen->geometry().bottom() - screen->availableGeometry().bottom());
}

} // namespace

AdvertArea::AdvertArea(const WindowParts& parts) : QObject(parts.window), parts_(parts) {
    setObjectName(QStringLiteral("AdvertArea"));
    minute_.setInterval(kMinute);
    connect(&minute_, &QTimer::timeout, this, &AdvertArea::tick);
    if (parts_.bookSettings)
        connect(parts_.bookSettings, &BookSettingsApplier::applied, this, &AdvertArea::readadcs);
    connect(parts_.session, &BookSession::bookClosing, this, &AdvertArea::stop);
}

bool AdvertArea::sourceOf(Source& out) const {
    BookSession* session = parts_.session;
    // Without a book, `out` is left untouched and the caller stops the advertisement.
    if (!session->book()) return false;
    out = {};
    out.readerMode = parts_.state->readerMode;
    // A reader session takes the downloaded settings copy and the rights' read level. A local book
    // uses its folder's file and the main state's ids, and its level stays 0.
    if (ReaderSession* reader = session->reader()) {
        const online::OnlineBook& book = reader->book();
        out.txtIni = book.settingsTemp() / "txtinifile.ini";
        out.bookId = book.state().bookId;
        out.user = book.state().userId;
        out.readerLevel = reader->sessionRights().readLevel;
    } else if (session->isLocal()) {
        out.txtIni = settingsfiles::txtinifile(session->folder());
        out.bookId = parts_.state->bookId;
        out.user = parts_.state->userName;
    } else {
        return false;
    }
    const FolderSet& folders = *parts_.folders;
    const std::filesystem::path bookSettings = bookSettingsFolder(folders, out.bookId);
    // A book without its own settings folder keeps its stamp in the program's settings file.
    out.stampIni =
        bookSettings.empty() ? programSettingsFile(folders) : bookSettings / "inifile.ini";
    return true;
}

void AdvertArea::readadcs() {
    Source source;
    if (!sourceOf(source)) {
        stop();
        return;
    }
    const appearance::AdSettings settings = appearance::readAdSettings(source.txtIni);
    // Settings applied again unchanged (the software settings' OK) leave the timing running.
    if (schedule_.phase() != appearance::AdSchedule::Phase::Off && settings == settings_ &&
        source.txtIni == source_.txtIni && source.bookId == source_.bookId)
        return;
    // Stopping first closes any open window and resets the schedule before the source is replaced.
    stop();
    source_ = std::move(source);
    settings_ = settings;
    // When this mode and level get no advertisement, everything stays stopped.
    if (!appearance::adRunsFor(settings_, source_.readerMode, source_.readerLevel)) return;
    schedule_.start(settings_,
                    appearance::minutesSinceShown(
                        readinifile(source_.stampIni, "adwebtime", "stime"), dtime::now()));
    minute_.start();
}

void AdvertArea::stop() {
    minute_.stop();
    schedule_.stop();
    // `window_` is a QPointer, so it is null once the window has been destroyed.
    if (window_) window_->close();
}

void AdvertArea::tick() {
    if (schedule_.minuteTick()) showAd();
}

void AdvertArea::showAd() {
    // The stamp is written before showing, so a later `readadcs` counts its minutes from this
    // showing.
    writeinifile(source_.stampIni, "adwebtime", "stime", dtime::formatStandard(dtime::now()));
    const std::string address =
        appearance::adPageAddress(settings_.address, source_.bookId, source_.user);
    auto* ad =
        new AdWindow(settings_.width, settings_.height, settings_.closeTime, taskbarHeight());
    window_ = ad;
    // Closing the window is reported to the schedule, which times the next showing from there.
    connect(ad, &AdWindow::closed, this, [this] { schedule_.windowClosed(); });
    // The address is GBK and is converted to UTF-8 before it becomes a QUrl.
    ad->showPage(QUrl::fromUserInput(QString::fromStdString(gbk::toUtf8(address))));
    emit adShown(ad);
}

} // namespace qk::ui
