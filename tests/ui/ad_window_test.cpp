// The advertisement window slides in from below the screen with rising opacity, never takes
// focus, and fades out and closes when a "closead" link is followed. A book with an
// advertisement address shows it after the reading minutes and then pauses.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <fstream>
#include <gtest/gtest.h>

#include "catalog/book_folder.h"
#include "program_start_fixture.h"
#include "shell/delphi_time.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "temp_env.h"
#include "ui/advert/ad_window.h"
#include "ui/advert/advert_area.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

TEST(AdWindow, SlidesInAndClosesOnCloseadLink) {
    qktest::TempDir dir;
    const auto page = dir.path() / "ad.htm";
    std::ofstream(page)
        << "<html><body style='background:#fe8'><h3>AD</h3>"
           "<a id='c' href='http://127.0.0.1:9/closead.htm'>close</a></body></html>";
    // Held by a QPointer because the window deletes itself after closing, which the last wait
    // detects as a null pointer; the third argument is what is taken off full opacity at the start
    // (255 - 30).
    QPointer<qk::ui::AdWindow> ad = new qk::ui::AdWindow(320, 120, 30);
    QSignalSpy closed(ad.data(), &qk::ui::AdWindow::closed);
    EXPECT_TRUE(ad->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(ad->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    ad->showPage(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Before sliding, the window sits wholly below the screen and flush with its right edge;
    // QRect::right() is left + width - 1, hence the + 1.
    EXPECT_GT(ad->y(), screen.bottom());
    EXPECT_EQ(ad->alpha(), 255 - 30);
    EXPECT_EQ(ad->x() + ad->width(), screen.right() + 1);

    ASSERT_TRUE(uitest::waitUntil([&] { return ad->sliding(); }));
    // First wait for the slide to begin, then allow up to 15 s for it to finish.
    ASSERT_TRUE(uitest::waitUntil([&] { return !ad->sliding(); }, 15000));
    // Once the slide ends, the window's top is above the screen bottom minus its height, so the
    // whole window is on screen.
    EXPECT_LT(ad->y(), screen.bottom() + 1 - ad->height());
    EXPECT_GT(ad->alpha(), 255 - 30);
    if (const char* shots = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ad->grab().save(QString::fromLocal8Bit(shots) + "/ad-window.png"));
    }

    ad->view()->page()->runJavaScript(QStringLiteral("document.getElementById('c').click();"));
    // Accepts a window that is already gone, because the fade can finish before the first poll.
    ASSERT_TRUE(uitest::waitUntil([&] { return ad.isNull() || ad->fading(); }));
    ASSERT_TRUE(uitest::waitUntil([&] { return closed.count() > 0; }, 15000));
    EXPECT_TRUE(uitest::waitUntil([&] { return ad.isNull(); }));
}

TEST(AdvertArea, TheBookShowsItsAdvertisementAfterTheReadingMinutes) {
    qktest::TempEnv env;
    const auto folder = env.root() / "books" / "sample";
    qk::catalog::BookFolder book(folder);
    ASSERT_TRUE(book.create(qk::pack::kDefaultBookKeys, qk::dtime::now()));
    ASSERT_TRUE(book.createSettings(qk::dtime::now()));
    const auto page = env.root() / "ad.htm";
    std::ofstream(page) << "<html><body style='background:#9cf'>AD</body></html>";
    const auto txtini = qk::settingsfiles::txtinifile(folder);
    // readtime 2 gives the reading countdown checked below, nexttime 300 the pause, and closetime
    // 1 the seconds the ad stays open.
    qk::writeinifile(txtini, "adset", "adweb", "file://" + page.string());
    qk::writeinifile(txtini, "adset", "readtime", "2");
    qk::writeinifile(txtini, "adset", "nexttime", "300");
    qk::writeinifile(txtini, "adset", "closetime", "1");

    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
    qk::ui::MainWindow* main = app->mainWindow();
    auto* area = main->findChild<qk::ui::AdvertArea*>(QStringLiteral("AdvertArea"));
    ASSERT_NE(area, nullptr);
    // Loading the book's settings started the reading countdown.
    EXPECT_EQ(area->schedule().phase(), qk::appearance::AdSchedule::Phase::Reading);
    EXPECT_EQ(area->schedule().readingLeft(), 2);
    // Shortens each counted minute to 50 ms, so the two reading minutes run out in about 100 ms,
    // well inside the 5 s wait.
    area->setMinuteInterval(50);
    QSignalSpy shown(area, &qk::ui::AdvertArea::adShown);
    ASSERT_TRUE(uitest::waitUntil([&] { return shown.count() == 1; }, 5000));
    QPointer<qk::ui::AdWindow> ad = area->adWindow();
    ASSERT_FALSE(ad.isNull());
    // Shown without taking focus from the reader (the window system honours these).
    EXPECT_TRUE(ad->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(ad->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(uitest::waitUntil([&] { return ad && !ad->view()->url().isEmpty(); }));
    // The page address gets the book id, which is the folder name "sample" here, and a user id as
    // its query.
    EXPECT_TRUE(ad->view()->url().query().startsWith(QStringLiteral("qkbkid=sample&qkuseid=")))
        << ad->view()->url().toString().toStdString();
    double stamp = 0;
    // Showing the ad writes a standard-format time under adwebtime/stime in the book's inifile.ini
    // in the config folder.
    EXPECT_TRUE(qk::dtime::parseStandard(
        qk::readinifile(env.config() / "qkbook" / "QKwebset" / "sample" / "inifile.ini",
                        "adwebtime", "stime"),
        stamp));

    // It stays "closetime" seconds, fades out, and the pause of "nexttime" minutes follows.
    ASSERT_TRUE(uitest::waitUntil([&] { return ad.isNull(); }, 20000));
    EXPECT_EQ(area->schedule().phase(), qk::appearance::AdSchedule::Phase::Pause);
    // Back to 60000 ms a minute, so the 300-minute pause cannot run out during the rest of the
    // test and the shown count stays at 1.
    area->setMinuteInterval(60000);
    EXPECT_EQ(shown.count(), 1);
    // Settings applied again unchanged keep the pause; changed ones start the timing afresh.
    area->readadcs();
    EXPECT_EQ(area->schedule().phase(), qk::appearance::AdSchedule::Phase::Pause);
    // A changed readtime makes readadcs restart the countdown at the new value, 7.
    qk::writeinifile(txtini, "adset", "readtime", "7");
    area->readadcs();
    EXPECT_EQ(area->schedule().readingLeft(), 7);
    uitest::endProgram(*app, *finished);
}
