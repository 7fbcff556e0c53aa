// The drop window on a real X server (Xvfb): text dropped on it becomes an entry, a clipboard
// change with the monitor on becomes one entry (the same text again none), dropped files are
// imported pages last, and the colour picker reads a known pixel. The placing and the
// switch question need no server.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/catalog_file.h"
#include "catalog/content_kinds.h"
#include "program_start_fixture.h"
#include "search/entry_text.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "store/data_file.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/drop/drop_capture.h"
#include "ui/drop/drop_window.h"
#include "ui/main/main_window.h"
#include "ui/session/book_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

namespace kind = qk::catalog::kind;

// Checks for the X11 platform name "xcb"; the tests that need real drag events, the clipboard or
// screen pixels skip elsewhere.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class DropWindowTest : public ::testing::Test {
protected:
    // Starts the program on a one-entry book, so the first added entry is node 1. It finds the
    // drop window among the top-level widgets and the capture object under the main window.
    // Message boxes will be answered No, and the drop window is shown last.
    void SetUp() override {
        folder = env.root() / "books" / "dropbook";
        ASSERT_TRUE(uitest::writeOneEntryBook(folder, "第一"));
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        main->show();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<qk::ui::DropWindow*>(w)) drop = d;
        ASSERT_NE(drop, nullptr);
        capture = main->findChild<qk::ui::DropCapture*>();
        ASSERT_NE(capture, nullptr);
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::No);
        drop->showform7();
    }

    // If SetUp failed before the program started there is nothing to end; otherwise the program is
    // ended first, then the answerer, the spy and the app are released in that order.
    void TearDown() override {
        if (!app) return;
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }

    std::size_t entries() { return main->session()->book()->tree.size(); }
    qk::catalog::CatalogNode* node(std::size_t i) {
        return main->session()->book()->tree.nodeAt(i);
    }
    // Reads entry i's main data file through the book's keys and returns the stored bytes, which
    // the text test searches for a GBK-converted string.
    std::string text(std::size_t i) {
        std::string bytes;
        auto data = qk::store::dataFilePath(folder, node(i)->record());
        qk::search::readMainFile(*data, main->session()->book()->keys, bytes);
        return bytes;
    }

    // Sends enter and then drop at (10,10) straight to the window, as a drag would; the caller
    // keeps ownership of the mime data.
    void dropMime(QMimeData* mime) {
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(drop, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(drop, &dropped);
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::DropWindow* drop = nullptr;
    qk::ui::DropCapture* capture = nullptr;
};

TEST_F(DropWindowTest, ShownWithItsFaceAndTransparency) {
    EXPECT_EQ(drop->size(), QSize(67, 56));
    // 120/255 is about 0.47.
    EXPECT_NEAR(drop->windowOpacity(), 120 / 255.0, 0.01);
    EXPECT_TRUE(drop->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(drop->windowFlags() & Qt::FramelessWindowHint);
    drop->hideform7();
    EXPECT_FALSE(drop->isVisible());
}

TEST_F(DropWindowTest, DroppedTextBecomesAPlainTextEntry) {
    if (!onX11()) GTEST_SKIP() << "needs an X server";
    QSignalSpy added(capture, &qk::ui::DropCapture::entryAdded);
    auto mime = std::make_unique<QMimeData>();
    // The leading blank line and spaces are dropped: the name is the first non-blank line,
    // trimmed, and the body keeps the second line.
    mime->setText(QStringLiteral("\n  拖放的标题\n第二行正文"));
    dropMime(mime.get());
    ASSERT_TRUE(uitest::waitUntil([&] { return added.count() > 0; }));
    ASSERT_EQ(entries(), 2u);
    EXPECT_EQ(qk::gbk::toUtf8(node(1)->name()), "拖放的标题");
    EXPECT_EQ(node(1)->record().contentKind(), kind::PlainText);
    EXPECT_NE(text(1).find(qk::gbk::fromUtf8("第二行正文")), std::string::npos);

    // Files in text mode are not taken: the window asks to switch (answered No here).
    auto files = std::make_unique<QMimeData>();
    // In text mode a file drop only asks to switch; the answer No keeps text mode and adds
    // nothing, so a.txt need not exist.
    files->setUrls({QUrl::fromLocalFile(QString::fromStdString((env.root() / "a.txt").string()))});
    dropMime(files.get());
    QApplication::processEvents();
    EXPECT_EQ(drop->dropMode(), qk::ui::DropWindow::DropMode::Text);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(DropWindowTest, DroppedFilesAreImportedPagesLast) {
    const fs::path in = env.root() / "in";
    fs::create_directories(in);
    qk::fileutil::writeFileAtomic(in / "a.htm", "<html><body>page</body></html>");
    qk::fileutil::writeFileAtomic(in / "b.txt", "text");
    drop->setDropMode(qk::ui::DropWindow::DropMode::Files);
    // The HTML file is listed first, yet the text file becomes entry 1 and the page entry 2.
    drop->takeDrop({}, {QString::fromStdString((in / "a.htm").string()),
                        QString::fromStdString((in / "b.txt").string())});
    ASSERT_TRUE(uitest::waitUntil([&] { return entries() == 3u; }));
    EXPECT_EQ(node(1)->record().contentKind(), kind::PlainText);
    EXPECT_EQ(node(2)->record().contentKind(), kind::Html);
}

TEST_F(DropWindowTest, ClipboardMonitorMakesOneEntryPerText) {
    if (!onX11()) GTEST_SKIP() << "needs an X server";
    drop->setClipboardMonitor(true);
    // While monitoring, the N14 action shows the turn-off label.
    EXPECT_EQ(drop->action("N14")->text(), QStringLiteral("关闭剪贴板监视(&p)"));
    QSignalSpy added(capture, &qk::ui::DropCapture::entryAdded);
    QApplication::clipboard()->setText(QStringLiteral("剪贴板的文字"));
    ASSERT_TRUE(uitest::waitUntil([&] { return added.count() == 1; }));
    QApplication::clipboard()->setText(QStringLiteral("剪贴板的文字"));
    // This wait is meant to run out: for 1.5 seconds no second entry may appear.
    uitest::waitUntil([&] { return added.count() > 1; }, 1500);
    EXPECT_EQ(added.count(), 1) << "the same text twice gives one entry";
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(qk::gbk::toUtf8(node(1)->name()), "剪贴板的文字");
    drop->setClipboardMonitor(false);
    QApplication::clipboard()->setText(QStringLiteral("不再监视"));
    // With the monitor off, a new text must add nothing within one second.
    uitest::waitUntil([&] { return added.count() > 1; }, 1000);
    EXPECT_EQ(added.count(), 1);
}

TEST_F(DropWindowTest, ColourPickerReadsTheScreenPixel) {
    if (!onX11()) GTEST_SKIP() << "needs an X server";
    QWidget swatch(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    swatch.setAutoFillBackground(true);
    QPalette p = swatch.palette();
    p.setColor(QPalette::Window, QColor(12, 200, 171));
    swatch.setPalette(p);
    // An 80-pixel square at (300,300), whose centre is (340,340).
    swatch.setGeometry(300, 300, 80, 80);
    swatch.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return swatch.isVisible(); }));
    drop->setColourPicker(true);
    EXPECT_EQ(drop->action("RGB1")->text(), QStringLiteral("关闭获取RGB值"));
    auto* hex = drop->findChild<QLabel*>(QStringLiteral("Label5"));
    // Polled because the swatch may not be painted on screen yet; 12, 200 and 171 in hex are 0C,
    // C8 and AB.
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            drop->pickColourAt(QPoint(340, 340));
            return hex->text() == QStringLiteral("$0CC8AB");
        },
        5000))
        << hex->text().toStdString();
    // Label6 holds the red part of the picked colour.
    EXPECT_EQ(drop->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("R=12"));
    EXPECT_TRUE(hex->isVisible());
    drop->setColourPicker(false);
    EXPECT_FALSE(hex->isVisible());
}

TEST_F(DropWindowTest, PlacedFromTheSettingsOnScreen) {
    const fs::path ini = env.root() / "qkinif.ini";
    // top -500 is above the screen and left 100000 beyond its right side; form7dw moves y to 0 and
    // keeps the right edge at least 20 pixels inside the screen width.
    qk::writeinifile(ini, "form7", "top", "-500");
    qk::writeinifile(ini, "form7", "left", "100000");
    drop->setUserSettingsFile(ini);
    drop->form7dw();
    EXPECT_EQ(drop->y(), 0);
    EXPECT_LE(drop->x() + drop->width(), drop->screen()->geometry().width() - 20);
}

} // namespace
