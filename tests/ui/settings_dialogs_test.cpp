// The two settings dialogs inside the main window on a real book: the software settings
// dialog changes a colour, a font, a background and a banner, the records and files hold them
// after OK and the window shows them; the book settings dialog refuses the default book name. Every
// command of the window has a picture. With QKBOOK_SCREENSHOT_DIR set, pictures of the window and
// dialogs go there.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/book_folder.h"
#include "program_start_fixture.h"
#include "shell/delphi_time.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/appearance/banner_bar.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_area.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

void screenshot(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + "/" + name));
    }
}

class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "sample";
        qk::catalog::BookFolder book(folder);
        ASSERT_TRUE(book.create(qk::pack::kDefaultBookKeys, qk::dtime::now()));
        ASSERT_TRUE(book.createSettings(qk::dtime::now()));

        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                         [this](const QString&, const QString& text) { shown.push_back(text); });
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::Ok);
        area = main->findChild<qk::ui::SettingsArea*>(QStringLiteral("SettingsArea"));
        ASSERT_NE(area, nullptr);
    }

    void TearDown() override {
        if (!app) return;
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }

    std::string record(const fs::path& file) {
        std::string s;
        qk::fileutil::readFile(file, s);
        return s;
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::SettingsArea* area = nullptr;
    std::vector<QString> shown;
};

TEST_F(SettingsDialogsTest, EveryCommandHasAPicture) {
    screenshot(main, "main-window-author.png");
    QStringList bare;
    const QList<QAction*> titles = main->menuBar()->actions();
    for (QAction* a : main->findChildren<QAction*>()) {
        if (a->isSeparator() || titles.contains(a) || a->text().isEmpty()) continue;
        if (a->icon().isNull()) bare << a->objectName() + " " + a->text();
    }
    EXPECT_TRUE(bare.isEmpty()) << bare.join(", ").toStdString();
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        EXPECT_NE(bar->toolButtonStyle(), Qt::ToolButtonTextOnly)
            << bar->objectName().toStdString();

    // The program's own pictures load, so a desktop without a theme still shows them.
    const QStringList own = QDir(QStringLiteral(":/qkbook/icons")).entryList();
    ASSERT_GT(own.size(), 100);
    QImage sheet(12 * 32, static_cast<int>((own.size() + 11) / 12) * 32, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < own.size(); ++i) {
        const QPixmap pm = QIcon(QStringLiteral(":/qkbook/icons/") + own[i]).pixmap(24, 24);
        EXPECT_FALSE(pm.isNull()) << own[i].toStdString();
        p.drawPixmap((i % 12) * 32 + 4, (i / 12) * 32 + 4, pm);
    }
    p.end();
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(dir) + "/own-icons.png"));
    }
}

TEST_F(SettingsDialogsTest, SoftwareSettingsStoreColourFontBackgroundAndBanner) {
    const fs::path pictures = env.root() / "pictures";
    fs::create_directories(pictures);
    QImage back(40, 30, QImage::Format_RGB32);
    back.fill(QColor(200, 220, 240));
    ASSERT_TRUE(back.save(QString::fromStdString((pictures / "back.jpg").string())));
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(250, 120, 0));
    ASSERT_TRUE(logo.save(QString::fromStdString((pictures / "logo.gif").string()), "PNG"));

    QSignalSpy changed(area, &qk::ui::SettingsArea::settingsChanged);
    qk::ui::SettingsDialog* dialog = area->openSoftwareSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(area->openSoftwareSettings(), dialog); // one at a time
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("软件设置"));

    auto* colour =
        dialog->findChild<QWidget*>(QStringLiteral("display:8"))->findChild<QLineEdit*>();
    ASSERT_NE(colour, nullptr);
    colour->setText(QStringLiteral("#123456"));
    dialog->findChild<QLineEdit*>(QStringLiteral("display:671_edit"))
        ->setText(QStringLiteral("黑体"));
    dialog->findChild<QLineEdit*>(QStringLiteral("display:696"))->setText(QStringLiteral("12"));
    auto pick = [&](const char* key, const fs::path& file) {
        dialog->findChild<QLineEdit*>(QString::fromLatin1(key) + "_path")
            ->setText(QString::fromStdString(file.string()));
        dialog->findChild<QCheckBox*>(QString::fromLatin1(key) + "_on")->setChecked(true);
    };
    pick("db/setinifile.ini[pic]softbkpic", pictures / "back.jpg");
    pick("db/setinifile.ini[pic]btimg", pictures / "logo.gif");
    auto* transition = dialog->findChild<QComboBox*>(QStringLiteral("display:1004"));
    transition->setCurrentIndex(11); // "11-模糊到清晰"
    dialog->tabs()->setCurrentIndex(2);
    screenshot(dialog, "software-settings.png");

    QPointer<qk::ui::SettingsDialog> guard(dialog);
    ASSERT_TRUE(dialog->applySettings());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(uitest::waitUntil([&] { return guard.isNull(); }));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), qk::ui::settingsUploadHint());

    const std::string displayBytes = record(qk::displaySettingsFile(folder));
    qk::RecordReader display(displayBytes);
    EXPECT_EQ(display.u32(8), qk::winRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(qk::gbk::toUtf8(display.str(671, 22)), "黑体");
    EXPECT_EQ(display.i32(696), 12);
    EXPECT_EQ(display.i32(1004), 12);
    EXPECT_EQ(display.u8(1107), 20); // the hidden margins store what the tab showed
    const std::string startBytes = record(qk::startSettingsFile(folder));
    qk::RecordReader start(startBytes);
    EXPECT_EQ(start.i32(344), 12);
    const fs::path setini = folder / "db" / "setinifile.ini";
    EXPECT_TRUE(fs::exists(folder / "db" / "pic" / "softbkimg.jpg"));
    EXPECT_TRUE(fs::exists(folder / "db" / "pic" / "windowtb.gif"));
    EXPECT_EQ(qk::readinifile(setini, "pic", "btimg"),
              (folder / "db" / "pic" / "windowtb.gif").string());

    // The window shows them at once: the colour, the catalog font, the background under the
    // panels and the banner beside the tool bar.
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(main->palette().brush(QPalette::Window).style(), Qt::TexturePattern);
    QTreeView* tree = main->catalogPane()->catalogTree();
    EXPECT_EQ(tree->font().family(), QStringLiteral("黑体"));
    EXPECT_EQ(tree->font().pointSize(), 12);
    auto* banner = main->findChild<qk::ui::BannerBar*>(QStringLiteral("BannerBar"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->plan().shape, qk::appearance::BannerShape::Picture);
    EXPECT_FALSE(banner->picture()->pixmap().isNull());
    screenshot(main, "main-window-settings-applied.png");

    // Opened again, the dialog shows the stored values; unchecking the banner deletes it.
    dialog = area->openSoftwareSettings();
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("display:1004"))->currentIndex(), 11);
    dialog->findChild<QCheckBox*>(QStringLiteral("db/setinifile.ini[pic]btimg_on"))
        ->setChecked(false);
    ASSERT_TRUE(dialog->applySettings());
    EXPECT_FALSE(fs::exists(folder / "db" / "pic" / "windowtb.gif"));
    EXPECT_EQ(qk::readinifile(setini, "pic", "btimg"), "");
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(SettingsDialogsTest, BookSettingsRefuseTheDefaultName) {
    qk::ui::SettingsDialog* dialog = area->openBookSettings(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("start:443"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("在线电子书"));
    dialog->findChild<QLineEdit*>(QStringLiteral("start:229"))->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dialog->applySettings());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("请输入书名！"));
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog->isVisible());
    screenshot(dialog, "book-settings-refused.png");
    EXPECT_EQ(qk::RecordReader(record(qk::startSettingsFile(folder))).u8(229), 0);

    name->setText(QStringLiteral("我的书"));
    dialog->findChild<QLineEdit*>(QStringLiteral("db/txtinifile.ini[txt]bttxt"))
        ->setText(QStringLiteral("标题"));
    ASSERT_TRUE(dialog->applySettings());
    const std::string start = record(qk::startSettingsFile(folder));
    EXPECT_EQ(qk::RecordReader(start).u8(229), 25);
    EXPECT_EQ(qk::RecordReader(start).i32(60), main->geometry().width()); // the window's place
    EXPECT_EQ(qk::gbk::toUtf8(qk::RecordReader(start).str(443, 128)), "我的书");
    EXPECT_EQ(qk::gbk::toUtf8(qk::readinifile(folder / "db" / "txtinifile.ini", "txt", "bttxt")),
              "标题");

    // The open book's window follows at once.
    dialog->findChild<QLineEdit*>(QStringLiteral("db/txtinifile.ini[txt]tstxt"))
        ->setText(QStringLiteral("请先阅读说明"));
    ASSERT_TRUE(dialog->applySettings());
    auto* notice = main->findChild<QLabel*>(QStringLiteral("NoticeLine"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("请先阅读说明"));
}

} // namespace
