// The window's interior look on a real book opened by the program: the colours, the menus
// drawn by the book's colours, the tool-bar gradient, the backgrounds, the banner with its link
// and the tool-button pictures, as the book's settings give them when it opens. With
// QKBOOK_SCREENSHOT_DIR set, pictures of the window and a menu go there.
#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/book_folder.h"
#include "program_start_fixture.h"
#include "shell/delphi_time.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/settings_files.h"
#include "temp_env.h"
#include "ui/appearance/banner_bar.h"
#include "ui/appearance/window_look_area.h"
#include "ui/appearance/window_look_style.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_area.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

void screenshot(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + "/" + name));
    }
}

void savePicture(const fs::path& file, QSize size, QColor colour, const char* format = nullptr) {
    fs::create_directories(file.parent_path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

// Catches the addresses the program would open in the browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class WindowLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "look";
        qk::catalog::BookFolder book(folder);
        ASSERT_TRUE(book.create(qk::pack::kDefaultBookKeys, qk::dtime::now()));
        ASSERT_TRUE(book.createSettings(qk::dtime::now()));
    }
    void TearDown() override {
        if (app) uitest::endProgram(*app, *finished);
    }
    void start() {
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        main->resize(1000, 640);
        main->show();
        area = main->findChild<qk::ui::WindowLookArea*>(QStringLiteral("WindowLookArea"));
        ASSERT_NE(area, nullptr);
    }
    void pictureKey(const char* key, const fs::path& file) {
        qk::writeinifile(qk::settingsfiles::setinifile(folder), "pic", key, file.string());
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::WindowLookArea* area = nullptr;
};

TEST_F(WindowLookTest, ColoursMenusGradientBackgroundsAndButtonPictures) {
    qk::DisplaySettings d;
    d.mainColor = qk::winRgb(200, 230, 200);
    d.menuBackground = qk::winRgb(250, 250, 210);
    d.menuSelectedBackground = qk::winRgb(30, 60, 150);
    d.menuTextColor = qk::winRgb(0, 0, 90);
    qk::RecordWriter w(d.bytes);
    w.u8(1041, 1); // the gradient over the tool bars, black to RGB(100,100,100), "渐变2"
    w.u8(1047, 100);
    w.u8(1048, 100);
    w.u8(1049, 100);
    w.u8(1050, 2);
    w.u8(718, 1); // "不显示搜索"
    ASSERT_TRUE(qk::savesoftinis(d, folder));
    const fs::path pic = qk::settingsfiles::picFolder(folder);
    // A tool-bar background that is no picture is deleted; the window and catalog pictures load.
    fs::create_directories(pic);
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(pic / "softtblimg.jpg", "not a picture"));
    pictureKey("tbbkpic", pic / "softtblimg.jpg");
    savePicture(pic / "softbkimg.bmp", {24, 24}, QColor(240, 200, 120));
    pictureKey("softbkpic", pic / "softbkimg.bmp");
    savePicture(pic / "softmlimg.bmp", {32, 32}, QColor(220, 240, 255));
    pictureKey("treepic", pic / "softmlimg.bmp");
    // The book's picture of "下页" (SpeedButton47), also the entry bar's "下一页".
    savePicture(folder / "db" / "btpic" / "n47.bmp", {16, 16}, QColor(255, 0, 255), "BMP");
    start();

    const qk::ui::LookPaint& look = area->paint();
    EXPECT_FALSE(fs::exists(pic / "softtblimg.jpg"));
    EXPECT_TRUE(look.toolbarPicture.isNull());
    EXPECT_FALSE(look.windowPicture.isNull());
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(200, 230, 200));
    EXPECT_EQ(main->palette().brush(QPalette::Window).style(), Qt::TexturePattern);
    QTreeView* tree = main->catalogPane()->catalogTree();
    EXPECT_EQ(tree->palette().brush(QPalette::Base).style(), Qt::TexturePattern);

    // The gradient, line by line: line 1 is one step from black, the middle line the end
    // colour, the next one a step beyond it.
    QToolBar* bar = nullptr;
    for (QToolBar* b : main->findChildren<QToolBar*>())
        if (b->isVisible() && b->height() > 10 && b != area->banner()) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->style(), area->style());
    const QImage barImage = bar->grab().toImage();
    const int x = barImage.width() - 2;
    const int h = barImage.height();
    const int step = 200 / h;
    EXPECT_EQ(QColor(barImage.pixel(x, 1)), QColor(step, step, step));
    EXPECT_EQ(QColor(barImage.pixel(x, h / 2)),
              QColor(step * (h / 2), step * (h / 2), step * (h / 2)));
    EXPECT_EQ(QColor(barImage.pixel(x, h / 2 + 1)),
              QColor(step * (h / 2 + 1), step * (h / 2 + 1), step * (h / 2 + 1)));

    // The owner-drawn menu: the image column in the window colour, the items on the menu
    // background, the selected one on its own.
    QMenu* menu = main->findChild<QMenu*>(QStringLiteral("SettingsMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->style(), area->style());
    menu->popup(main->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(uitest::waitUntil([&] { return menu->isVisible(); }));
    QAction* first = nullptr;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible()) {
            first = a;
            break;
        }
    ASSERT_NE(first, nullptr);
    menu->setActiveAction(first);
    const QImage menuImage = menu->grab().toImage();
    screenshot(menuImage, "window-look-menu.png");
    const QRect item = menu->actionGeometry(first);
    EXPECT_EQ(QColor(menuImage.pixel(item.left() + 1, item.center().y())), QColor(200, 230, 200));
    EXPECT_EQ(QColor(menuImage.pixel(item.right() - 8, item.center().y())), QColor(30, 60, 150));
    if (menu->actions().size() > 1) {
        const QRect second = menu->actionGeometry(menu->actions().at(1));
        EXPECT_EQ(QColor(menuImage.pixel(second.right() - 4, second.bottom() - 2)),
                  QColor(250, 250, 210));
    }
    menu->hide();
    // A longer menu to look at: images, separators, shortcuts and sub-menus.
    if (std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        QMenu* file = main->menuBar()->actions().first()->menu();
        file->popup(main->mapToGlobal(QPoint(10, 30)));
        ASSERT_TRUE(uitest::waitUntil([&] { return file->isVisible(); }));
        file->setActiveAction(file->actions().at(1));
        screenshot(file->grab().toImage(), "window-look-file-menu.png");
        file->hide();
    }

    // The search page is hidden; the catalog tabs are drawn with the background source.
    QTabWidget* pages = main->catalogPane()->pageControl();
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabBar()->style(), area->style());

    // The button "下一页" shows the book's picture, and its own again once the file is gone.
    auto* next = main->findChild<QToolButton*>(QStringLiteral("SpeedButton47"));
    ASSERT_NE(next, nullptr);
    const qint64 builtIn = next->property("qkBuiltInIcon").value<QIcon>().cacheKey();
    EXPECT_EQ(QColor(next->icon().pixmap(16, 16).toImage().pixel(8, 8)), QColor(255, 0, 255));
    screenshot(main->grab().toImage(), "window-look-author.png");
    fs::remove(folder / "db" / "btpic" / "n47.bmp");
    emit main->findChild<qk::ui::SettingsArea*>()->settingsChanged();
    EXPECT_EQ(next->icon().cacheKey(), builtIn);
}

TEST_F(WindowLookTest, BannerBesideTheToolBarAndALinkOnlyBanner) {
    const fs::path pic = qk::settingsfiles::picFolder(folder);
    savePicture(pic / "windowtb.jpg", {240, 120}, QColor(250, 120, 0));
    pictureKey("btimg", pic / "windowtb.jpg");
    qk::writeinifile(qk::settingsfiles::setinifile(folder), "pic", "btimgweb", "www.example.org");
    start();
    LinkCatcher links;

    qk::ui::BannerBar* banner = area->banner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->plan().shape, qk::appearance::BannerShape::Picture);
    EXPECT_FALSE(banner->plan().above);
    // As high as the tool bar, as wide as the picture at that height.
    EXPECT_EQ(banner->plan().width, qRound(240.0 * banner->plan().height / 120));
    EXPECT_EQ(banner->picture()->width(), banner->plan().width);
    EXPECT_EQ(main->toolBarArea(banner), Qt::TopToolBarArea);
    // It is shown at the window's right edge, the tool bar giving way to it.
    ASSERT_TRUE(uitest::waitUntil([&] { return banner->picture()->isVisible(); }));
    const QRect shown(banner->picture()->mapTo(main, QPoint(0, 0)), banner->picture()->size());
    EXPECT_GT(shown.right(), main->width() - 12);
    screenshot(main->grab().toImage(), "window-look-banner.png");

    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(banner->picture(), &press);
    EXPECT_EQ(links.opened, QStringList{QStringLiteral("http://www.example.org")});

    // Without the picture the link alone is shown above the tool bar, 80 pixels high.
    fs::remove(pic / "windowtb.jpg");
    emit main->findChild<qk::ui::SettingsArea*>()->settingsChanged();
    EXPECT_EQ(banner->plan().shape, qk::appearance::BannerShape::LinkOnly);
    EXPECT_TRUE(banner->plan().above);
    EXPECT_EQ(banner->picture()->height(), qk::appearance::kLinkBannerHeight);
    EXPECT_TRUE(banner->picture()->text().contains(QStringLiteral("http://www.example.org")));
}

} // namespace

#include "window_look_test.moc"
