// The exports and the print command inside the program's main window, on a real book: the web
// site loaded in the web engine with its tree clicked, the help-file window compiling with
// chmcmd, and every view printed into a PDF whose text pdftotext finds; a print the entry's
// right forbids produces nothing, from every path; the print button lets Ctrl keys through the
// copy guard until the guard next swallows a key.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/book_folder.h"
#include "catalog/catalog_file.h"
#include "content_book_fixture.h"
#include "import/entry_content.h"
#include "page_book_fixture.h"
#include "program_start_fixture.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/chm/chm_window.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/export/export_area.h"
#include "ui/export/print_area.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

// The cover, chapter and section files come from the export subfolder of the test data folder.
const fs::path kData = fs::path(QKBOOK_TEST_DATA_DIR) / "export";

class ExportPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "sample";
        fs::create_directories(folder);
        qk::catalog::CatalogBook book;
        qk::import::ContentPlaces places;
        places.working = folder;
        places.tempWork = env.root() / "scratch";
        places.tempData = env.root() / "data";
        places.bookIdGbk = "sample";
        // Adds a child of parent (nullptr means top level) with the name converted to GBK and
        // stores the file as its content. A failed store is reported with the name, but the node
        // is still returned and kept.
        auto add = [&](qk::catalog::CatalogNode* parent, const char* name, const fs::path& file) {
            auto* node =
                book.tree.insert(parent, qk::catalog::Attach::AddChild, qk::gbk::fromUtf8(name),
                                 qk::catalog::EntryRecord::makeNew({}));
            if (!file.empty()) {
                EXPECT_TRUE(qk::import::storeFileAsContent(book, node, file, places).ok()) << name;
            }
            return node;
        };
        // The trailing numbers are the tree indices the tests select: the cover is 0, the chapter
        // 1, its section 2, its picture 3 and the PDF 4.
        add(nullptr, "封面", kData / "cover.htm");                                      // 0
        auto* chapter = add(nullptr, "第一章", kData / "chapter.rtf");                  // 1
        add(chapter, "第一节", kData / "section.txt");                                  // 2
        add(chapter, "图片", contenttest::writePng(env.root() / "p.png", 60, 40));      // 3
        add(nullptr, "文档", contenttest::writePdf(env.root() / "d.pdf", "PDF WORDS")); // 4
        // The book is marked changed before it is saved.
        book.markChanged();
        ASSERT_TRUE(
            qk::catalog::BookFolder::save(book, qk::catalog::BookFolder(folder).location()));

        // The program starts on the saved book; from here on the tests work through its main
        // window.
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        ASSERT_NE(main->book(), nullptr);
        // Exports record the URL instead of opening it, every notice's text is collected, and
        // message boxes are answered Ok.
        main->exportArea()->setUrlOpener([this](const QUrl& url) { opened.push_back(url); });
        QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                         [this](const QString&, const QString& text) { shown.push_back(text); });
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::Ok);
    }

    void TearDown() override {
        if (!app) return;
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }

    // Selects the entry and waits for the display count to rise; treeChange's result is not
    // checked, so the bool says only whether a display finished within waitUntil's default limit.
    bool showEntry(int index) {
        qk::ui::ContentArea* area = main->contentArea();
        const int before = area->displaysFinished();
        area->treeChange(index);
        return uitest::waitUntil([&] { return area->displaysFinished() > before; });
    }

    // Prints the shown entry into `pdf`; true when the print command said it succeeded.
    bool printShown(const fs::path& pdf) {
        // Waits up to 30 seconds for the callback; if it never comes, ok stays false.
        bool over = false, ok = false;
        main->printArea()->printToPdf(QString::fromStdString(pdf.string()),
                                      [&](bool good, const QString&) {
                                          over = true;
                                          ok = good;
                                      });
        uitest::waitUntil([&] { return over; }, 30000);
        return ok;
    }

    // Runs pdftotext with "-" as output so the text arrives on stdout; if the tool is missing or
    // fails, the string is empty and the caller's contains check fails.
    static QString pdfText(const fs::path& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QString::fromStdString(pdf.string()), QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    std::vector<QUrl> opened;
    std::vector<QString> shown;
};

QVariant js(QWebEngineView& view, const QString& script) {
    return pagetest::runJs(&view, script);
}

TEST_F(ExportPrintTest, SiteTreeOpensPagesInTheContentFrame) {
    const fs::path site = env.root() / "site";
    // The export opens index.htm once through the recorded opener.
    ASSERT_TRUE(main->exportArea()->exportSiteTo(site));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), (site / "index.htm").string());

    QWebEngineView view;
    // The test reads both frames of the file site from the top page.
    view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view.resize(1000, 700);
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromStdString((site / "index.htm").string())));
    const QString tree = QStringLiteral("frames['list'].document");
    // Five tree links, one for each entry of the book.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return js(view, tree + QStringLiteral(".querySelectorAll('.TreeLink').length")).toInt() ==
               5;
    })) << "the tree is drawn with every entry";
    EXPECT_TRUE(pagetest::waitForPageText(&view, QString())) << "the first page shows";
    ASSERT_TRUE(uitest::waitUntil([&] {
        return js(view, QStringLiteral("frames['content'].document.body.innerText"))
            .toString()
            .contains(QStringLiteral("欢迎阅读"));
    })) << "the frame page opens on the first entry";

    // The branch is closed; a real click on its icon opens it.
    const QString rowsOfChapter =
        tree + QStringLiteral(".querySelectorAll('.TreeList .TreeList')[0]");
    // The first nested list holds the chapter's children; display "none" means the branch is
    // closed.
    EXPECT_EQ(js(view, rowsOfChapter + QStringLiteral(".style.display")).toString(), "none");
    // Adds the element's rect inside the list frame to the frame's rect in the page to get the
    // element's centre in view coordinates, e.g. a frame at (0,0) and an icon at (20,40), 16
    // pixels wide and high, give (28,48). Without two numbers it returns (-1,-1), which the assert
    // below catches.
    auto pointOf = [&](const QString& element) {
        const QVariantList r =
            js(view, QStringLiteral("(function(){var f=document.getElementsByName('list')[0]"
                                    ".getBoundingClientRect();var e=%1.getBoundingClientRect();"
                                    "return[f.left+e.left+e.width/2,f.top+e.top+e.height/2];})()")
                         .arg(element))
                .toList();
        return r.size() == 2 ? QPoint(int(r[0].toDouble()), int(r[1].toDouble())) : QPoint(-1, -1);
    };
    // Icon 1 is the second row, the chapter.
    const QString chapterIcon = tree + QStringLiteral(".querySelectorAll('.TreeIcon')[1]");
    const QPoint icon = pointOf(chapterIcon);
    ASSERT_GE(icon.x(), 0);
    // The click goes to the focus proxy, the widget that receives the web view's mouse input.
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, icon);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return js(view, rowsOfChapter + QStringLiteral(".style.display")).toString() == "block";
    })) << "the branch opens";

    // A click on the child's name shows its page in the content frame.
    const QPoint child = pointOf(tree + QStringLiteral(".querySelectorAll('.TreeLink')[2]"));
    // Link 2 is the section, entry 2, whose page is the text file at bookpath/2/2.txt.
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, child);
    EXPECT_TRUE(uitest::waitUntil([&] {
        return js(view, QStringLiteral("frames['content'].location.href"))
            .toString()
            .endsWith(QStringLiteral("bookpath/2/2.txt"));
    })) << js(view, QStringLiteral("frames['content'].location.href")).toString().toStdString();
}

TEST_F(ExportPrintTest, HelpFileWindowCompilesTheBook) {
    // The chm1 action opens the help-file window.
    QAction* chm = main->findChild<QAction*>(QStringLiteral("chm1"));
    ASSERT_NE(chm, nullptr);
    chm->trigger();
    qk::ui::ChmWindow* window = main->exportArea()->chmWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // With a compiler present the start button Button2 is enabled.
    EXPECT_TRUE(uitest::named<QWidget>(window, "Button2")->isEnabled());
    QSignalSpy done(window, &qk::ui::ChmWindow::finished);
    const fs::path out = env.root() / "out" / "book.chm";
    fs::create_directories(out.parent_path());
    window->generate(out);
    ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }, 120000));
    // finished carries success as its first argument; on failure the message adds the last job's
    // status text.
    EXPECT_TRUE(done.at(0).at(0).toBool()) << window->lastJob().status.message();
    EXPECT_TRUE(fs::is_regular_file(out));
    // The source folder the job uses next to the output is gone afterwards.
    EXPECT_FALSE(fs::exists(out.parent_path() / "chm源文件"));
    // The cover and the chapter; a text, a PNG picture and a PDF have no place in a help file.
    EXPECT_EQ(window->lastJob().pages, 2u);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().toLocalFile().toStdString(), out.string());

    // Without the compiler the window says so and the start stays off.
    window->setCompiler({});
    window->FormShow();
    EXPECT_FALSE(uitest::named<QWidget>(window, "Button2")->isEnabled());
}

TEST_F(ExportPrintTest, EveryViewPrintsIntoAPdfWithItsText) {
    struct Case {
        int index;
        const char* name;
        const char* text;
    };
    // The picture's PDF is expected to contain the entry's name, since the picture itself has no
    // text.
    const Case cases[] = {{1, "rich.pdf", "Chapter one"},
                          {0, "page.pdf", "欢迎阅读"},
                          {3, "picture.pdf", "图片"},
                          {4, "document.pdf", "PDF WORDS"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(showEntry(c.index)) << c.name;
        // The page's text is waited for before printing, so it is in the page when printed.
        if (c.index == 0) {
            ASSERT_TRUE(pagetest::waitForPageText(main->contentArea()->pageView()->webView(),
                                                  QStringLiteral("欢迎阅读")));
        }
        const fs::path pdf = env.root() / c.name;
        EXPECT_TRUE(printShown(pdf)) << c.name;
        EXPECT_TRUE(pdfText(pdf).contains(QString::fromUtf8(c.text)))
            << c.name << ": " << pdfText(pdf).toStdString();
        // The temporary ".~name.part" file is gone after the print.
        EXPECT_FALSE(fs::exists(env.root() / (std::string(".~") + c.name + ".part")));
    }
}

TEST_F(ExportPrintTest, AForbiddenPrintProducesNothingFromAnyPath) {
    // A reader whose print level is below the entry's.
    main->book()->tree.nodeAt(1)->record().setPrintLevel(5);
    main->contentArea()->dispatcher().setUserLevels({255, 255, 255, 0});
    ASSERT_TRUE(showEntry(1));
    // With these levels the snapshot reports printing as forbidden (1).
    EXPECT_EQ(main->contentArea()->dispatcher().snapshot().printForbidden(), 1);
    const fs::path pdf = env.root() / "forbidden.pdf";
    // The refused print reports failure and leaves neither the PDF nor its part file.
    EXPECT_FALSE(printShown(pdf));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(env.root() / ".~forbidden.pdf.part"));
    // Each of the three print actions emits printed with false.
    for (const char* name : {"SpeedButton65", "D1", "Pri"}) {
        QSignalSpy printed(main->printArea(), &qk::ui::PrintArea::printed);
        main->printArea()->action(QString::fromLatin1(name))->trigger();
        ASSERT_TRUE(uitest::waitUntil([&] { return printed.count() > 0; })) << name;
        EXPECT_FALSE(printed.at(0).at(0).toBool()) << name;
    }
    // The refusal is message 31, shown once its timer runs.
    EXPECT_TRUE(uitest::waitUntil([&] {
        for (const QString& s : shown)
            if (s.contains(QStringLiteral("没有该目录内容的打印权限！"))) return true;
        return false;
    }));
}

TEST_F(ExportPrintTest, PrintButtonLetsCtrlKeysPastTheCopyGuardUntilItNextSwallows) {
    // A browse-only book; the reader may neither edit, copy nor print the rich-text entry.
    qk::ui::ContentArea* area = main->contentArea();
    // A copy of the area's book marked browse-only, opened again.
    qk::ui::ContentBook b = area->book();
    b.browseOnly = true;
    area->openBook(b);
    auto& record = main->book()->tree.nodeAt(1)->record();
    record.setEditLevel(5);
    record.setCopyLevel(5);
    record.setPrintLevel(5);
    // User levels {255,0,0,0} against entry levels of 5 for edit, copy and print.
    area->dispatcher().setUserLevels({255, 0, 0, 0});
    ASSERT_TRUE(showEntry(1));
    ASSERT_EQ(area->activeView(), area->textView());
    QTextEdit* editor = area->textView()->editor();
    ASSERT_TRUE(editor->isReadOnly());
    // Refusal texts go to a lambda that drops them, so the refused print button shows nothing.
    main->printArea()->setRefusalSink([](const QString&) {});

    // What reaches the editor's own filter got past the program's key guard.
    uitest::KeyPressCounter counter;
    editor->installEventFilter(&counter);
    // Sends the key straight to the editor and returns whether the counter saw it, that is,
    // whether it got past the guard.
    auto press = [&](int key, Qt::KeyboardModifiers mods) {
        const int before = counter.keys;
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(editor, &e);
        return counter.keys > before;
    };
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier)) << "Ctrl+C guarded";
    main->printArea()->action(QStringLiteral("SpeedButton65"))->trigger();
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier)) << "let through after the print button";
    EXPECT_TRUE(press(Qt::Key_A, Qt::ControlModifier)) << "until the guard next swallows";
    // Alt+X is swallowed, and swallowing it uses up the allowance.
    EXPECT_FALSE(press(Qt::Key_X, Qt::AltModifier));
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier)) << "the allowance is used up";
    // The menu item is the same command.
    main->printArea()->action(QStringLiteral("D1"))->trigger();
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
}

} // namespace
