// The advertisement window slides in from below the screen with rising opacity, never takes
// focus, and fades out and closes when a "closead" link is followed.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <fstream>
#include <gtest/gtest.h>

#include "temp_env.h"
#include "ui/advert/ad_window.h"
#include "ui_test_support.h"

TEST(AdWindow, SlidesInAndClosesOnCloseadLink) {
    qktest::TempDir dir;
    const auto page = dir.path() / "ad.htm";
    std::ofstream(page)
        << "<html><body style='background:#fe8'><h3>AD</h3>"
           "<a id='c' href='http://127.0.0.1:9/closead.htm'>close</a></body></html>";
    QPointer<qk::ui::AdWindow> ad = new qk::ui::AdWindow(320, 120, 30);
    QSignalSpy closed(ad.data(), &qk::ui::AdWindow::closed);
    EXPECT_TRUE(ad->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(ad->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    ad->showPage(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_GT(ad->y(), screen.bottom());
    EXPECT_EQ(ad->alpha(), 255 - 30);
    EXPECT_EQ(ad->x() + ad->width(), screen.right() + 1);

    ASSERT_TRUE(uitest::waitUntil([&] { return ad->sliding(); }));
    ASSERT_TRUE(uitest::waitUntil([&] { return !ad->sliding(); }, 15000));
    EXPECT_LT(ad->y(), screen.bottom() + 1 - ad->height());
    EXPECT_GT(ad->alpha(), 255 - 30);
    if (const char* shots = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ad->grab().save(QString::fromLocal8Bit(shots) + "/ad-window.png"));
    }

    ad->view()->page()->runJavaScript(QStringLiteral("document.getElementById('c').click();"));
    ASSERT_TRUE(uitest::waitUntil([&] { return ad.isNull() || ad->fading(); }));
    ASSERT_TRUE(uitest::waitUntil([&] { return closed.count() > 0; }, 15000));
    EXPECT_TRUE(uitest::waitUntil([&] { return ad.isNull(); }));
}
