// Skins of the reader's window against the real local stack: a book published with a skin in
// its display settings and a custom skin in its settings folder, read with the built program
// (which carries the built-in skins). Screenshots go to $QKBOOK_SCREENSHOT_DIR when it is set.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fstream>

#include "appearance/skin_geometry.h"
#include "bookexe/program_file.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/reader_options.h"
#include "online/paths_in_force.h"
#include "online/skin_package.h"
#include "publish_book_fixture.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/reader/reader_session.h"
#include "ui/skin/frame_picture.h"
#include "ui/skin/skin_area.h"
#include "ui/skin/skin_frame.h"
#include "ui/skin/skin_preview.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// A minimal RTF document: one Arial paragraph in 12-point text (\fs24 counts half-points), used as
// the book's single text entry.
const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Skinned reader\\par}";

// A custom skin as an author would draw one: teal bars, an orange close button.
void writeCustomSkin(const fs::path& folder) {
    // Writes eleven bitmaps named 1–9, a and b into the folder, plus poini.pf, which sets the
    // title position and colour and the button row.
    fs::create_directories(folder);
    // Each bar is a vertical gradient from top to bottom colour, with a one-pixel border drawn in
    // the bottom colour darkened. The rectangle runs to w-1 and h-1 so it stays inside the image.
    auto bar = [](int w, int h, QColor top, QColor bottom) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(img.rect(), g);
        p.setPen(bottom.darker(160));
        p.drawRect(0, 0, w - 1, h - 1);
        return img;
    };
    // ASSERT_TRUE inside a lambda returns only from the lambda, so a failed save is reported but
    // the remaining bitmaps are still written.
    auto save = [&](const QImage& img, const char* name) {
        ASSERT_TRUE(img.save(QString::fromStdString((folder / name).string()), "BMP"));
    };
    const QColor top(120, 214, 204), bottom(22, 128, 120), edge(30, 110, 104);
    save(bar(160, 34, top, bottom), "1.bmp");
    save(bar(100, 34, top, bottom), "2.bmp");
    save(bar(8, 40, edge, edge), "3.bmp");
    save(bar(8, 40, edge, edge), "4.bmp");
    save(bar(40, 8, edge, edge), "5.bmp");
    save(bar(96, 34, top, bottom), "6.bmp");
    // Bitmaps 7, 8 and 9 are 24×20, which matches the 24-pixel spans between left and right in the
    // [img7]–[img9] sections and the 20 pixels between top=7 and buttom=27.
    save(bar(24, 20, QColor(200, 240, 236), QColor(90, 180, 170)), "7.bmp");
    save(bar(24, 20, QColor(200, 240, 236), QColor(90, 180, 170)), "8.bmp");
    save(bar(24, 20, QColor(255, 190, 120), QColor(230, 110, 40)), "9.bmp");
    save(bar(8, 8, edge, edge), "a.bmp");
    save(bar(8, 8, edge, edge), "b.bmp");
    // White title text (the colour is a decimal Windows colour value).
    std::ofstream(folder / "poini.pf", std::ios::binary)
        << "[pfname]\r\nname=teal\r\n[bt]\r\ntop=9\r\ncolor=16777215\r\n"
           "[button]\r\ntop=7\r\nbuttom=27\r\n"
           "[img7]\r\nleft=8\r\nright=32\r\n[img8]\r\nleft=36\r\nright=60\r\n"
           "[img9]\r\nleft=64\r\nright=88\r\n";
}

class SkinFrameTest : public ::testing::Test {
protected:
    // Every test needs the local stack. A stack that fails to start ends the test with its start
    // error as the message.
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        ASSERT_TRUE(stack->running()) << stack->startError();
    }

    // Publishes one text entry with skin `skin` in the book's display settings and a custom
    // skin in its settings folder.
    void publish(int skin) {
        qk::online::ServerState state;
        state.paths = qk::online::webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        // The same keys go into the server state and into the author's book, so the published data
        // is built with the keys the publisher uses.
        state.keys = {9, 77};
        state.homeFolder = dir.path() / "home";
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
        ASSERT_TRUE(author->addText("text", kRtf, dir.path() / "scratch"));
        ASSERT_TRUE(author->save());
        // The start record is all zero bytes except the direct-login flag.
        std::string record(qk::StartSettings::kSize, '\0');
        namespace f = qk::online::startflag;
        record[f::kDirectLogin] = char(f::kDirectLoginOn);
        qktest::writeBytes(author->folder / "db" / "upset" / "bookstart1", record);
        qk::DisplaySettings d;
        // The byte at offset 1040 of the display settings carries the skin number passed to
        // publish(). The reader later reports it back through skinInForce().
        d.bytes[1040] = static_cast<char>(skin); // "80.启动时默认皮肤"
        ASSERT_TRUE(qk::savesoftinis(d, author->folder));
        // Custom skin bitmaps go into db/pffile inside the book folder. The reader later loads
        // them through getimage(kCustomSkin, …).
        writeCustomSkin(author->folder / "db" / "pffile");

        auto ftp = qk::online::makeCurlFtpConnection();
        ftp->setSettings(stack->ftpSettings());
        // The book name is converted to GBK before it is stored, and the reader account here is
        // the one the account tool creates below.
        qk::online::PublishBook pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        pb.params.bookname = qk::gbk::fromUtf8("皮肤书");
        pb.params.loginname = "reader1";
        pb.params.loginpass = "secret123";
        author->book.notUploaded = true;
        qk::online::UploadPanel panel;
        qk::online::Publisher p(*ftp, state, pb, panel);
        qk::online::PublishReport r = p.upalldata();
        // upalldata() sends the book over FTP to the stack. On failure, its status message
        // explains why.
        ASSERT_TRUE(r.status) << r.status.message();
        std::string out;
        // The password reaches the account tool on standard input, and its output is printed only
        // if the tool does not return 0.
        ASSERT_EQ(stack->accountTool({"reader", "add", "--book", stack->book().string(), "--user",
                                      "reader1", "--password-stdin", "--read", "5"},
                                     "secret123\n", &out),
                  0)
            << out;
    }

    // Starts the built program's reader on a "linkbook…bendb" command line that carries the
    // stack's book address. Returns null if start() does not report Running, or if the session,
    // the loaded catalogue and at least one tree row do not all appear within waitUntil's default
    // time.
    qk::ui::MainWindow* startReader() {
        QkbookApp::Options options;
        options.programFile = fs::path(uitest::programPath().toStdString());
        options.arguments = {QStringLiteral("linkbook") +
                             QString::fromStdString(stack->bookAddress()) +
                             QStringLiteral("bendb")};
        app = std::make_unique<QkbookApp>(options);
        // The spy is made before start(), so a finished signal sent at any later point is counted.
        finished = std::make_unique<QSignalSpy>(app.get(), &QkbookApp::finished);
        if (app->start() != QkbookApp::Start::Running) return nullptr;
        qk::ui::MainWindow* main = app->mainWindow();
        const bool shown = uitest::waitUntil([main] {
            return main->readerSession() && main->state().catalogLoaded &&
                   main->catalogPane()->catalogTree()->model()->rowCount() > 0;
        });
        return shown ? main : nullptr;
    }

    // The window at the usual screen sizes, saved for looking at.
    static void screenshots(qk::ui::MainWindow* main, const QString& name) {
        const QByteArray folder = qgetenv("QKBOOK_SCREENSHOT_DIR");
        for (QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            main->resize(size);
            // Processing events lets the frame lay itself out for the new size before the checks
            // and the grab.
            QApplication::processEvents();
            const QImage shot = main->grab().toImage();
            // The close button sits in the top-right corner of every size.
            auto* frame = main->findChild<qk::ui::SkinArea*>()->frame();
            EXPECT_EQ(frame->block()->geometry().right(), size.width() - 1) << name.toStdString();
            EXPECT_EQ(frame->picture(11)->geometry().bottomRight(),
                      QPoint(size.width() - 1, size.height() - 1));
            if (!folder.isEmpty())
                shot.save(
                    QString::fromLocal8Bit(folder) +
                    QStringLiteral("/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
        }
    }

    // Members are destroyed in reverse order: the spy before the app it watches, the app before
    // the stack and the temporary folders it reads.
    qktest::TempEnv env;
    qktest::TempDir dir;
    std::unique_ptr<qktest::LocalStack> stack;
    std::unique_ptr<qktest::AuthorBook> author;
    std::unique_ptr<QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
};

// findSkinPack() locates the span of skins inside the program file, and readSkinPack() lists the
// entries starting at that span's offset. There must be five entries, each over 1000 bytes.
TEST_F(SkinFrameTest, TheBuiltProgramCarriesTheFiveSkins) {
    const fs::path program = uitest::programPath().toStdString();
    qk::bookexe::FileSpan pack;
    ASSERT_TRUE(qk::bookexe::findSkinPack(program, pack));
    std::vector<qk::appearance::SkinPackEntry> entries;
    ASSERT_TRUE(qk::online::readSkinPack(program, pack.offset, entries));
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& e : entries)
        EXPECT_GT(e.length, 1000u);

    // The settings dialog's miniature of each skin; none for "无皮肤".
    qk::ui::SkinPreview preview;
    preview.setWindowTitle(QStringLiteral("皮肤"));
    // Skin 0 shows no miniature. Skins 1 to 5 each show one, and an image is saved for each n when
    // the screenshot folder is set.
    for (int n : {0, 1, 2, 3, 4, 5}) {
        preview.showSkin(n, program);
        EXPECT_EQ(preview.skinShown(), n != 0) << n;
        if (const QByteArray folder = qgetenv("QKBOOK_SCREENSHOT_DIR"); !folder.isEmpty())
            preview.grab().save(QString::fromLocal8Bit(folder) +
                                QStringLiteral("/skin-preview%1.png").arg(n));
    }
}

TEST_F(SkinFrameTest, BuiltInAndCustomSkinsFrameTheReadersWindow) {
    publish(1);
    qk::ui::MainWindow* main = startReader();
    ASSERT_NE(main, nullptr);
    auto* area = main->findChild<qk::ui::SkinArea*>();
    ASSERT_NE(area, nullptr);
    qk::ui::SkinFrame* frame = area->frame();

    // The book's skin, with the caption as title, in place of the system frame.
    EXPECT_EQ(area->skinInForce(), 1);
    ASSERT_TRUE(frame->shown());
    EXPECT_TRUE(main->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame->titleLabel()->text(), QStringLiteral("皮肤书"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("皮肤书"));
    // The menu bar lies inside the frame, below the title bar.
    EXPECT_EQ(main->menuBar()->geometry().top(), frame->picture(1)->height());
    EXPECT_EQ(main->menuBar()->geometry().left(), frame->picture(3)->width());

    // The reader's menu and pop-up menu offer the five skins.
    auto* menu = main->findChild<QMenu*>(QStringLiteral("SkinMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("皮肤设置(&P)"));
    // The pop-up menu and the menu bar menu order their entries differently, so the same index
    // names different skins.
    EXPECT_EQ(area->popupMenu()->actions().at(3)->text(), QStringLiteral("QQ皮肤"));
    EXPECT_EQ(menu->actions().at(3)->text(), QStringLiteral("淡蓝皮肤"));
    // Each MenuSkin1 to MenuSkin5 action switches the skin at once and keeps the frame shown. Each
    // one is screenshotted at both sizes.
    for (int n = 1; n <= 5; ++n) {
        uitest::named<QAction>(main, QStringLiteral("MenuSkin%1").arg(n).toLatin1().constData())
            ->trigger();
        EXPECT_EQ(area->skinInForce(), n);
        ASSERT_TRUE(frame->shown());
        screenshots(main, QStringLiteral("skin%1").arg(n));
    }
    // The custom skin: buttons placed and sized by its file.
    ASSERT_TRUE(area->getimage(qk::online::kCustomSkin, main->windowTitle()));
    EXPECT_EQ(area->skinInForce(), qk::online::kCustomSkin);
    EXPECT_EQ(frame->picture(9)->geometry(), QRect(64, 7, 24, 20));
    // The colour 16777215 is 0xFFFFFF, which gives the title label white text.
    EXPECT_EQ(frame->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    screenshots(main, QStringLiteral("skin20"));

    // Maximise (the client height keeps 30 pixels free where the desktop reserves nothing),
    // restore, minimise.
    main->resize(1000, 700);
    main->move(40, 30);
    QApplication::processEvents();
    const QRect normal = main->geometry();
    // One click on picture 8 maximises the window and the next restores it. The maximised
    // rectangle must equal maximisedFrame() worked out from the screen's full and available
    // geometry.
    QTest::mouseClick(frame->picture(8), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(frame->maximised());
    const QScreen* screen = main->screen();
    const auto want = qk::appearance::maximisedFrame(
        {screen->geometry().x(), screen->geometry().y(), screen->geometry().width(),
         screen->geometry().height()},
        {screen->availableGeometry().x(), screen->availableGeometry().y(),
         screen->availableGeometry().width(), screen->availableGeometry().height()});
    EXPECT_EQ(main->geometry(), QRect(want.left, want.top, want.width, want.height));
    QTest::mouseClick(frame->picture(8), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame->maximised());
    EXPECT_EQ(main->geometry(), normal);
    // A double click on the title picture toggles maximise the same way the button does.
    QTest::mouseDClick(frame->picture(2), Qt::LeftButton);
    EXPECT_TRUE(frame->maximised());
    QTest::mouseDClick(frame->picture(2), Qt::LeftButton);
    EXPECT_EQ(main->geometry(), normal);
    // Minimising may take effect only later, so it is polled for up to three seconds. showNormal()
    // brings the window back for the drag tests.
    QTest::mouseClick(frame->picture(7), Qt::LeftButton);
    EXPECT_TRUE(uitest::waitUntil([main] { return main->isMinimized(); }, 3000));
    main->showNormal();

    // The title bar drags the window, the right border widens it.
    const QPoint at = frame->picture(2)->mapToGlobal(QPoint(50, 10));
    // Sends synthetic mouse events straight to a frame picture. The local position comes from the
    // global point, the trigger button is always left, and `buttons` gives the held state, which
    // is empty on release.
    auto mouse = [](QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(type, w->mapFromGlobal(global), w->mapFromGlobal(global), global,
                      Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    const QPoint before = main->pos();
    mouse(frame->picture(2), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(frame->picture(2), QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
    mouse(frame->picture(2), QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
    // The window moves by exactly the drag distance of (30, 20).
    EXPECT_EQ(main->pos(), before + QPoint(30, 20));
    const int width = main->width();
    const QPoint edge = frame->picture(4)->mapToGlobal(QPoint(2, 50));
    mouse(frame->picture(4), QEvent::MouseButtonPress, edge, Qt::LeftButton);
    mouse(frame->picture(4), QEvent::MouseMove, edge + QPoint(40, 0), Qt::LeftButton);
    mouse(frame->picture(4), QEvent::MouseButtonRelease, edge + QPoint(40, 0), Qt::NoButton);
    // Dragging the right border 40 pixels widens the window by 40. The border picture stays on the
    // window's last column.
    EXPECT_EQ(main->width(), width + 40);
    EXPECT_EQ(frame->picture(4)->geometry().right(), main->width() - 1);

    // "无皮肤" gives the ordinary window back; the close button ends the program.
    uitest::named<QAction>(main, "MenuSkin0")->trigger();
    EXPECT_FALSE(frame->shown());
    EXPECT_FALSE(main->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(main->menuBar()->geometry().top(), 0);
    // A built-in skin is put back, with an empty title, so that the close picture exists for the
    // click that must end the program.
    ASSERT_TRUE(area->getimage(3, QString()));
    QTest::mouseClick(frame->picture(9), Qt::LeftButton);
    EXPECT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
}

} // namespace
