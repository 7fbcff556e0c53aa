// The two settings dialogs inside the main window on a real book: the software settings
// dialog changes a colour, a font, a background and a banner, the records and files hold them
// after OK and the window shows them; the book settings dialog refuses the default book name. Every
// command of the window has a picture. With QKBOOK_SCREENSHOT_DIR set, pictures of the window and
// dialogs go there.
#include <QAction>
#include <QApplication>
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
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "bookexe/version_info.h"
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
#include "ui/catalog/catalog_icons.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/settings/about_tab.h"
#include "ui/settings/custom_skin_row.h"
#include "ui/settings/icon_pictures_tab.h"
#include "ui/settings/settings_area.h"
#include "ui/settings/template_tab.h"
#include "ui/settings/transition_preview.h"
#include "ui/settings/version_info_tab.h"
#include "ui/skin/skin_preview.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the real program on a freshly created sample book and exercises the main window and the two
// settings dialogs reached through SettingsArea. SetUp creates the book and its settings and
// starts the program on it. It also records every text that Notices is about to show and installs
// a BoxAnswerer that answers Ok. Tests edit dialog widgets found by object name and call
// applySettings. They then read the binary records back through RecordReader and the ini files
// through readinifile, and check that the window follows. screenshot, and screenshotTabs built on
// it, save pictures only when QKBOOK_SCREENSHOT_DIR is set and otherwise do nothing.
void screenshot(QWidget* w, const QString& name) {
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + "/" + name));
    }
}

// Every tab of a dialog as a picture ("software-settings-1.png", ...).
void screenshotTabs(qk::ui::SettingsDialog* dialog, const QString& prefix) {
    // Each tab is made current and events are processed, so it is laid out and painted before the
    // grab. Files are numbered from 1.
    for (int i = 0; i < dialog->tabs()->count(); ++i) {
        dialog->tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        screenshot(dialog, prefix + QString::number(i + 1) + ".png");
    }
}

// format nullptr lets QImage pick the format from the file suffix. The ASSERT returns only from
// this helper, so a failed save is recorded while the caller goes on.
void saveImage(const fs::path& file, int w, int h, QColor c, const char* format = nullptr) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "sample";
        qk::catalog::BookFolder book(folder);
        // The book folder and its settings records must exist before the program starts on them.
        ASSERT_TRUE(book.create(qk::pack::kDefaultBookKeys, qk::dtime::now()));
        ASSERT_TRUE(book.createSettings(qk::dtime::now()));

        // startOnBook fills both app and finished. Every later step relies on them.
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                         [this](const QString&, const QString& text) { shown.push_back(text); });
        // Answers every message box with Ok, so a modal box cannot block a test.
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::Ok);
        area = main->findChild<qk::ui::SettingsArea*>(QStringLiteral("SettingsArea"));
        ASSERT_NE(area, nullptr);
    }

    void TearDown() override {
        // app is null when SetUp stopped before the program started. endProgram needs both the app
        // and the finished spy.
        if (!app) return;
        uitest::endProgram(*app, *finished);
        // The answerer is released first, then the spy, then the app that the spy watches.
        boxes.reset();
        finished.reset();
        app.reset();
    }

    // Reads a whole record file into a string for RecordReader. Tests check the contents, not
    // whether the read succeeded.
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
        // Skips separators, menu-bar titles and actions without text. Any other action without an
        // icon is listed by object name and text.
        if (a->isSeparator() || titles.contains(a) || a->text().isEmpty()) continue;
        if (a->icon().isNull()) bare << a->objectName() + " " + a->text();
    }
    EXPECT_TRUE(bare.isEmpty()) << bare.join(", ").toStdString();
    // A text-only tool bar would hide the icons, so no tool bar may use that style.
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        EXPECT_NE(bar->toolButtonStyle(), Qt::ToolButtonTextOnly)
            << bar->objectName().toStdString();

    // The program's own pictures load, so a desktop without a theme still shows them.
    const QStringList own = QDir(QStringLiteral(":/qkbook/icons")).entryList();
    // More than 100 icons must be in the ":/qkbook/icons" resource.
    ASSERT_GT(own.size(), 100);
    // A sheet 12 cells wide with 32-pixel cells. The row count rounds up: 130 icons give
    // (130+11)/12 = 11 rows, 352 pixels high.
    QImage sheet(12 * 32, static_cast<int>((own.size() + 11) / 12) * 32, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < own.size(); ++i) {
        const QPixmap pm = QIcon(QStringLiteral(":/qkbook/icons/") + own[i]).pixmap(24, 24);
        EXPECT_FALSE(pm.isNull()) << own[i].toStdString();
        // Each 24-pixel icon sits 4 pixels into its cell, centring it (4+24+4 = 32). For example,
        // icon 13 lands at column 1, row 1, at (36, 36).
        p.drawPixmap((i % 12) * 32 + 4, (i / 12) * 32 + 4, pm);
    }
    // The painter is ended before the sheet is saved, so the drawing is complete.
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
    // The PNG format is forced, so this file holds PNG data under a .gif name. The test later
    // expects it copied as windowtb.gif.
    ASSERT_TRUE(logo.save(QString::fromStdString((pictures / "logo.gif").string()), "PNG"));

    QSignalSpy changed(area, &qk::ui::SettingsArea::settingsChanged);
    qk::ui::SettingsDialog* dialog = area->openSoftwareSettings();
    ASSERT_NE(dialog, nullptr);
    // A second open returns the dialog that is already open.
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
    // A picture setting is a "_path" edit plus an "_on" checkbox sharing one key. Both must be set
    // for the picture to be used.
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

    // QPointer becomes null once the dialog is deleted. The wait below shows that a successful
    // apply closes the dialog and disposes of it.
    QPointer<qk::ui::SettingsDialog> guard(dialog);
    ASSERT_TRUE(dialog->applySettings());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(uitest::waitUntil([&] { return guard.isNull(); }));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), qk::ui::settingsUploadHint());

    const std::string displayBytes = record(qk::displaySettingsFile(folder));
    qk::RecordReader display(displayBytes);
    // The text "#123456" is stored as the value winRgb builds from 0x12, 0x34 and 0x56.
    EXPECT_EQ(display.u32(8), qk::winRgb(0x12, 0x34, 0x56));
    // The font name is stored in GBK in a 22-byte field.
    EXPECT_EQ(qk::gbk::toUtf8(display.str(671, 22)), "黑体");
    EXPECT_EQ(display.i32(696), 12);
    // Combo index 11 is stored as 12. The later test stores index 13 as 14, one more each time.
    EXPECT_EQ(display.i32(1004), 12);
    EXPECT_EQ(display.u8(1107), 20); // the hidden margins store what the tab showed
    const std::string startBytes = record(qk::startSettingsFile(folder));
    qk::RecordReader start(startBytes);
    EXPECT_EQ(start.i32(344), 12);
    const fs::path setini = folder / "db" / "setinifile.ini";
    // The chosen pictures are copied into db/pic under fixed names. The ini entry points at the
    // copy, not at the original.
    EXPECT_TRUE(fs::exists(folder / "db" / "pic" / "softbkimg.jpg"));
    EXPECT_TRUE(fs::exists(folder / "db" / "pic" / "windowtb.gif"));
    EXPECT_EQ(qk::readinifile(setini, "pic", "btimg"),
              (folder / "db" / "pic" / "windowtb.gif").string());

    // The window shows them at once: the colour, the catalog font, the background under the
    // panels and the banner beside the tool bar.
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    // The background picture becomes a texture brush for the window's palette.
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
    // Unchecking deletes the copied banner, empties its ini value and hides the banner bar.
    EXPECT_FALSE(fs::exists(folder / "db" / "pic" / "windowtb.gif"));
    EXPECT_EQ(qk::readinifile(setini, "pic", "btimg"), "");
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(SettingsDialogsTest, BookSettingsRefuseTheDefaultName) {
    // The argument picks the tab that opens first.
    qk::ui::SettingsDialog* dialog = area->openBookSettings(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("start:443"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("在线电子书"));
    // Only the name field matters here. It still holds the default book name, so the apply below
    // is refused.
    dialog->findChild<QLineEdit*>(QStringLiteral("start:229"))->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dialog->applySettings());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("请输入书名！"));
    // On refusal the dialog switches to tab 0 and stays open, and nothing is written: byte 229 of
    // the record is still 0.
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog->isVisible());
    screenshot(dialog, "book-settings-refused.png");
    EXPECT_EQ(qk::RecordReader(record(qk::startSettingsFile(folder))).u8(229), 0);

    name->setText(QStringLiteral("我的书"));
    dialog->findChild<QLineEdit*>(QStringLiteral("db/txtinifile.ini[txt]bttxt"))
        ->setText(QStringLiteral("标题"));
    ASSERT_TRUE(dialog->applySettings());
    const std::string start = record(qk::startSettingsFile(folder));
    // The accepted apply writes the whole record, including byte 229 and the window's current
    // width at 60.
    EXPECT_EQ(qk::RecordReader(start).u8(229), 25);
    EXPECT_EQ(qk::RecordReader(start).i32(60), main->geometry().width()); // the window's place
    // The book name is stored in GBK in a 128-byte field.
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

TEST_F(SettingsDialogsTest, SoftwareSettingsPicturesTemplateSkinAndPreview) {
    const fs::path pictures = env.root() / "pictures";
    fs::create_directories(pictures);
    saveImage(pictures / "icon16.bmp", 16, 16, QColor(200, 0, 0));
    saveImage(pictures / "icon20.bmp", 20, 16, QColor(0, 200, 0));
    saveImage(pictures / "find24.bmp", 24, 24, QColor(0, 0, 200));
    saveImage(pictures / "a.jpg", 60, 40, QColor(250, 200, 0));
    saveImage(pictures / "b.jpg", 60, 40, QColor(0, 200, 250));
    qk::fileutil::writeFileAtomic(pictures / "model.htm",
                                  "<html><body><img src=\"a.jpg\">qkebookhtm</body></html>");
    const fs::path skin = env.root() / "skin";
    fs::create_directories(skin);
    // The skin file names itself in its [pfname] section in GBK, next to the bitmaps created
    // below.
    qk::fileutil::writeFileAtomic(skin / "mine.pf",
                                  "[pfname]\r\nname=" + qk::gbk::fromUtf8("我的皮肤") + "\r\n");
    for (const char* n : {"1", "2", "3", "4", "5", "6", "a", "b"})
        saveImage(skin / (std::string(n) + ".bmp"), 8, 8, QColor(90, 60, 30));

    qk::ui::SettingsDialog* dialog = area->openSoftwareSettings();
    ASSERT_NE(dialog, nullptr);
    // A tab title that is found gives an index of 0 or more.
    for (const char* tab : {"网页模板", "图标设置"})
        EXPECT_GE(dialog->tabIndex(QString::fromUtf8(tab)), 0) << tab;

    // Catalog icons are 16 x 16 or refused.
    auto* icons = dialog->findChild<qk::ui::IconPicturesTab*>();
    ASSERT_NE(icons, nullptr);
    // A 20 x 16 picture is refused with the size message. The 16 x 16 picture is accepted for slot
    // 11, and the 24 x 24 picture for button slot 9.
    EXPECT_FALSE(
        icons->chooseCatalogIcon(11, QString::fromStdString((pictures / "icon20.bmp").string())));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("图片的大小要为16*16"));
    EXPECT_TRUE(
        icons->chooseCatalogIcon(11, QString::fromStdString((pictures / "icon16.bmp").string())));
    EXPECT_TRUE(
        icons->chooseButtonPicture(9, QString::fromStdString((pictures / "find24.bmp").string())));

    // Two previews in a row need two pictures.
    auto* preview = dialog->findChild<qk::ui::TransitionPreview*>();
    ASSERT_NE(preview, nullptr);
    // Index 13 is stored as 14, which names the preview page and sets its Transition value.
    dialog->findChild<QComboBox*>(QStringLiteral("display:1004"))->setCurrentIndex(13);
    QStringList picks{QString::fromStdString((pictures / "a.jpg").string()),
                      QString::fromStdString((pictures / "a.jpg").string()),
                      QString::fromStdString((pictures / "b.jpg").string())};
    // Three paths are queued for two clicks, and an empty QString follows once they run out. The
    // test expects all three used, the different-pictures message shown last, and a page that
    // refers to b.jpg.
    preview->setPicker([&] { return picks.isEmpty() ? QString() : picks.takeFirst(); });
    dialog->tabs()->setCurrentIndex(dialog->tabIndex(QStringLiteral("网页效果")));
    dialog->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
    EXPECT_EQ(shown.back(), QStringLiteral("两次预览请选择不同的图片"));
    EXPECT_TRUE(picks.isEmpty());
    std::string page;
    ASSERT_TRUE(qk::fileutil::readFile(preview->page().toStdString(), page));
    EXPECT_TRUE(preview->page().endsWith(QStringLiteral("htmltmp14.htm")));
    EXPECT_NE(page.find("revealTrans(Duration=\"3\",Transition=\"14\")"), std::string::npos);
    EXPECT_NE(page.find("b.jpg"), std::string::npos);

    // The template and the custom skin.
    auto* templ = dialog->findChild<qk::ui::TemplateTab*>();
    ASSERT_NE(templ, nullptr);
    // The template page is copied into the book with its files folder when the dialog is applied.
    templ->choose(QString::fromStdString((pictures / "model.htm").string()));
    auto* custom = dialog->findChild<qk::ui::CustomSkinRow*>();
    ASSERT_NE(custom, nullptr);
    // Choosing the skin file shows its [pfname] name and sets the "display:1040" choice to 20,
    // which is stored in byte 1040.
    ASSERT_TRUE(custom->choose(QString::fromStdString((skin / "mine.pf").string())));
    EXPECT_EQ(custom->nameLabel()->text(), QStringLiteral("我的皮肤"));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("display:1040"))->currentData().toInt(),
              20);
    // The skin list's preview draws the chosen file's frame.
    EXPECT_TRUE(dialog->findChild<qk::ui::SkinPreview*>()->skinShown());
    // Saves every tab after all the choices above, before applying.
    screenshotTabs(dialog, QStringLiteral("software-settings-tab"));

    ASSERT_TRUE(dialog->applySettings());
    // The catalog icon is copied as mlfiles/11.bmp and registered with CatalogIcons. The button
    // picture becomes btpic/n16.bmp.
    EXPECT_TRUE(fs::exists(folder / "db" / "mlfiles" / "11.bmp"));
    EXPECT_TRUE(qk::ui::CatalogIcons::instance().hasBookPicture(11));
    EXPECT_TRUE(fs::exists(folder / "db" / "btpic" / "n16.bmp"));
    EXPECT_TRUE(fs::exists(folder / "htmlmodel.htm"));
    EXPECT_TRUE(fs::exists(folder / "htmlmodel.files"));
    qk::RecordReader display(record(qk::displaySettingsFile(folder)));
    EXPECT_EQ(display.u8(1040), 20);
    EXPECT_EQ(display.i32(1004), 14);
    // The skin path is stored in the program's configuration folder, not in the book.
    EXPECT_EQ(qk::readinifile(env.config() / "qkbook" / "QKwebset" / "inipz.ini", "pf", "pffile"),
              (skin / "mine.pf").string());

    // Opened again: the custom skin shows its name; a right click clears an icon, and "清除模板"
    // removes the template at once.
    dialog = area->openSoftwareSettings();
    EXPECT_EQ(dialog->findChild<qk::ui::CustomSkinRow*>()->nameLabel()->text(),
              QStringLiteral("我的皮肤"));
    // Clearing the icon takes effect only when the dialog is applied, but clearing the template
    // removes its page at once.
    dialog->findChild<qk::ui::IconPicturesTab*>()->clearCatalogIcon(11);
    dialog->findChild<qk::ui::TemplateTab*>()->clear();
    EXPECT_FALSE(fs::exists(folder / "htmlmodel.htm"));
    ASSERT_TRUE(dialog->applySettings());
    EXPECT_FALSE(fs::exists(folder / "db" / "mlfiles" / "11.bmp"));
}

TEST_F(SettingsDialogsTest, BookSettingsVersionInformationAndAbout) {
    qk::ui::SettingsDialog* dialog = area->openBookSettings();
    ASSERT_NE(dialog, nullptr);
    for (const char* tab : {"界面设置", "广告设置", "E书信息", "关于"})
        EXPECT_GE(dialog->tabIndex(QString::fromUtf8(tab)), 0) << tab;
    auto field = [&](const char* key) {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(key));
    };
    field("start:572")->setText(QStringLiteral("3.1.0.7"));
    field("qksoftinfo.ini[softinfo]CompanyName")->setText(QStringLiteral("小店"));
    field("qksoftinfo.ini[softinfo]ProductVersion")->setText(QStringLiteral("2.0"));
    // Writes qksoftinfo.ini in the home folder. The version typed into "start:572" is saved as
    // FILEVERSIONINFO.
    dialog->findChild<QPushButton*>(QStringLiteral("Button9"))->click(); // "确定修改"
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("设置成功!"));
    const fs::path info = env.home() / "qksoftinfo.ini";
    // Values come back as GBK key and value pairs. valueOf returns an empty string for a key that
    // is absent.
    auto strings = qk::bookexe::readSoftInfo(info);
    auto valueOf = [&](const char* key) {
        for (const auto& [k, v] : strings)
            if (k == key) return qk::gbk::toUtf8(v);
        return std::string();
    };
    EXPECT_EQ(valueOf("CompanyName"), "小店");
    EXPECT_EQ(valueOf("ProductVersion"), "2.0");
    EXPECT_EQ(valueOf("FILEVERSIONINFO"), "3.1.0.7");

    // Exported, changed and imported back.
    auto* version = dialog->findChild<qk::ui::VersionInfoTab*>();
    const QString eof = QString::fromStdString((env.root() / "info.eof").string());
    // Export, change and save, then import: the exported company name comes back in the field.
    ASSERT_TRUE(version->exportTo(eof));
    field("qksoftinfo.ini[softinfo]CompanyName")->setText(QStringLiteral("别家"));
    dialog->findChild<QPushButton*>(QStringLiteral("Button9"))->click();
    ASSERT_TRUE(version->importFrom(eof));
    EXPECT_EQ(field("qksoftinfo.ini[softinfo]CompanyName")->text(), QStringLiteral("小店"));

    // The about tab: a header picture, other information, save and preview.
    const fs::path top = env.root() / "top.jpg";
    // A 450 x 80 header picture for the about tab.
    saveImage(top, 450, 80, QColor(40, 90, 160));
    auto* about = dialog->findChild<qk::ui::AboutTab*>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->choosePicture(qk::appearance::AboutPicture::Header,
                                     QString::fromStdString(top.string())));
    field("db/upset/inipzs[wsabout]bookname")->setText(QStringLiteral("我的书"));
    about->otherText()->setPlainText(QStringLiteral("欢迎阅读"));
    // Saving writes the header picture and the other text under inipzs.files/about, and the book
    // name into inipzs.
    ASSERT_TRUE(about->save());
    EXPECT_TRUE(fs::exists(folder / "db" / "upset" / "inipzs.files" / "about" / "btpic.jpg"));
    EXPECT_TRUE(fs::exists(folder / "db" / "upset" / "inipzs.files" / "about" / "memotxt.rtf"));
    EXPECT_EQ(
        qk::gbk::toUtf8(qk::readinifile(folder / "db" / "upset" / "inipzs", "wsabout", "bookname")),
        "我的书");
    // The preview box is grabbed and then closed, so it does not stay open behind the dialog.
    QWidget* box = about->preview();
    screenshot(box, QStringLiteral("about-preview.png"));
    box->close();
    // A real book name, so this apply is not refused the way the default name is.
    field("start:443")->setText(QStringLiteral("我的书"));
    screenshotTabs(dialog, QStringLiteral("book-settings-tab"));
    ASSERT_TRUE(dialog->applySettings());

    // Opened again, the other information is there.
    dialog = area->openBookSettings();
    EXPECT_EQ(dialog->findChild<qk::ui::AboutTab*>()->otherText()->toPlainText(),
              QStringLiteral("欢迎阅读"));
}

} // namespace
