// Page editing, the Office conversions and the PDF key guard in the program's window on a real
// book, against the real web engine and LibreOffice: design mode with bold on a selection,
// the source view, rich text confirmed as a page, Word entries converted to a page (with its
// picture) and to text, a page converted to text, a page edited outside taken back on
// activation, and a protected PDF whose keys do nothing.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/catalog_file.h"
#include "catalog/content_kinds.h"
#include "content_book_fixture.h"
#include "office/office_program.h"
#include "program_start_fixture.h"
#include "search/entry_text.h"
#include "search/search_text_file.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/content/content_area.h"
#include "ui/content/message_panel.h"
#include "ui/content/pdf_guard.h"
#include "ui/content/pdf_tool_bar.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/editing/page_edit_area.h"
#include "ui/editing/page_edit_bar.h"
#include "ui/main/main_window.h"
#include "ui/office/office_area.h"
#include "ui/session/book_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

namespace kind = qk::catalog::kind;

// Turns a UTF-8 literal into GBK bytes. Stored pages, search text and entry names are compared in
// GBK, so every expected Chinese string in the byte checks passes through here.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Tree positions of the five entries, in the order SetUp adds them: Page 0, Empty 1, Word 2,
// WordText 3, Pdf 4. node(), showEntry() and stored() use these values as indices, so they must
// stay in step with the add calls.
enum Entry { Page, Empty, Word, WordText, Pdf };

// Writes a five-entry book to disk, starts the program on it, and gives each test helpers to show
// an entry, run JavaScript in the page, read stored content and search text back, and confirm an
// edit. The window, content, edit and office pointers, and the list of notices shown, are shared
// by all tests.
class PageEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The book lives under the temporary root, so each test starts from a fresh folder.
        folder = env.root() / "books" / "editbook";
        fs::create_directories(folder);
        qk::catalog::CatalogBook book;
        // Inserts a child under the root (null parent) with a new empty record, and returns the
        // node so the caller can store content into it or set its fields.
        auto add = [&](const char* name) {
            return book.tree.insert(nullptr, qk::catalog::Attach::AddChild, G(name),
                                    qk::catalog::EntryRecord::makeNew({}));
        };
        // Saves a file as the node's first content of kind k. The data file is the path derived
        // from the folder and the node's record, and the book's keys are used for it.
        auto store = [&](qk::catalog::CatalogNode* node, int k, const fs::path& file) {
            qk::store::SaveContext ctx{*qk::store::dataFilePath(folder, node->record()), book.keys,
                                       45000.5};
            qk::store::saveFirstContent(node->record(), file, {}, static_cast<std::uint8_t>(k),
                                        ctx);
        };
        // The page declares gb2312 and is written in GBK, so the engine decodes the Chinese text.
        // The paragraph with id "p" is what the selection scripts target, and the link is there
        // for the link-underline style check.
        const fs::path page = env.root() / "p.htm";
        qk::fileutil::writeFileAtomic(
            page, G("<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                    "charset=gb2312\"></head><body><p id=\"p\">长江大桥</p><p>第二段</p>"
                    "<a href=\"x.htm\">链接</a></body></html>"));
        store(add("网页"), kind::Html, page);
        // An entry without content, as the catalog's add command makes one.
        add("空白")->record().setContentKind(kind::RichText);
        // Both Word entries get the same docx from the test data, so each conversion test has its
        // own unconverted copy to act on.
        const fs::path docx = fs::path(QKBOOK_TEST_DATA_DIR) / "office" / "picture.docx";
        store(add("文档"), kind::Docx, docx);
        store(add("文档二"), kind::Docx, docx);
        auto* pdf = add("保护");
        store(pdf, kind::Pdf, contenttest::writePdf(env.root() / "a.pdf", QStringLiteral("PDF")));
        // The tests that need protection set the reader's copy level to 1, which is below this
        // entry's level.
        pdf->record().setCopyLevel(5);
        book.markChanged();
        ASSERT_TRUE(uitest::saveBookFolder(book, folder));

        // startOnBook fills app and finished. If it fails, the assert ends SetUp, and TearDown's
        // null check then skips shutdown.
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        main->resize(1100, 760);
        main->show();
        content = main->contentArea();
        // The edit and office areas are looked up by type among the window's children. Every test
        // needs both.
        editing = main->findChild<qk::ui::PageEditArea*>();
        office = main->findChild<qk::ui::OfficeArea*>();
        ASSERT_TRUE(editing && office);
        // Each notice's text is recorded just before it is shown, so a test can compare the last
        // message or print it on failure.
        QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                         [this](const QString&, const QString& text) { shown.push_back(text); });
        // Answers Yes to any message box while the test runs, so confirmation prompts raised by
        // conversions do not block.
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::Yes);
    }

    // The program is ended while the box answerer still exists, so boxes raised during shutdown
    // are still answered. Only then are the answerer, the spy and the app dropped.
    void TearDown() override {
        if (!app) return;
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }

    QWebEngineView* web() const { return content->pageView()->webView(); }

    // runJavaScript is asynchronous. The callback stores the value, and waitUntil keeps events
    // running until it arrives. On a timeout the check fails and an empty QVariant is returned.
    QVariant js(const QString& script) {
        QVariant result;
        bool done = false;
        web()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return done; }));
        return result;
    }

    // Shows an entry and waits for its display to end (a page also for its text).
    void showEntry(int index, const char* pageText = nullptr) {
        // The display counter is read first, so only a display that ends after this call counts.
        // An entry that is already current is redisplayed with showEntry; any other entry is
        // reached through treeChange. The 120 s limit covers displays that go through the office
        // program.
        const int before = content->displaysFinished();
        if (content->currentIndex() == index)
            content->showEntry(index);
        else
            content->treeChange(index);
        ASSERT_TRUE(
            uitest::waitUntil([&] { return content->displaysFinished() > before; }, 120000));
        // The end of a display can come before the page's text is in the DOM, so the body text is
        // polled for pageText. document.body can be null while loading, hence the fallback to an
        // empty string.
        if (pageText) {
            ASSERT_TRUE(uitest::waitUntil(
                [&] {
                    return js(QStringLiteral("document.body ? document.body.innerText : ''"))
                        .toString()
                        .contains(QString::fromUtf8(pageText));
                },
                30000));
        }
    }

    qk::catalog::CatalogNode* node(int index) {
        // nodeAt takes a position in tree order, the same numbering the Entry values use.
        return main->session()->book()->tree.nodeAt(static_cast<std::size_t>(index));
    }

    // The entry's stored content, unpacked (GBK for text kinds).
    std::string stored(int index) {
        std::string bytes;
        auto data = qk::store::dataFilePath(folder, node(index)->record());
        // A failed read records a non-fatal failure and returns an empty string, so the caller's
        // find checks fail as well.
        EXPECT_TRUE(qk::search::readMainFile(*data, main->session()->book()->keys, bytes).ok());
        return bytes;
    }

    std::string searchText(int index) {
        std::string text;
        auto data = qk::store::dataFilePath(folder, node(index)->record());
        // The search text file sits beside the data file. Its read result is not checked, so a
        // missing file gives an empty string.
        qk::search::readSearchTextFile(qk::search::searchTextPath(*data),
                                       main->session()->book()->keys, text);
        return text;
    }

    void confirm(int index) {
        // The spy is set up before confirmEdit, so an emission made during the call is caught. The
        // first argument of the first emission must be the entry index.
        QSignalSpy confirmed(editing, &qk::ui::PageEditArea::pageConfirmed);
        ASSERT_TRUE(content->confirmEdit());
        ASSERT_TRUE(uitest::waitUntil([&] { return confirmed.count() > 0; }));
        EXPECT_EQ(confirmed.front().front().toInt(), index);
    }

    // Tests that convert Word documents skip when no office program is found.
    bool haveOffice() const { return qk::office::OfficeProgram::findProgram().has_value(); }

    // Declared first, so the temporary folder is destroyed after every other member.
    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::ContentArea* content = nullptr;
    qk::ui::PageEditArea* editing = nullptr;
    qk::ui::OfficeArea* office = nullptr;
    std::vector<QString> shown;
};

TEST_F(PageEditingTest, DesignModeBoldOnASelectionIsConfirmedIntoTheEntry) {
    showEntry(Page, "长江大桥");
    qk::ui::PageEditBar* bar = editing->bar();
    ASSERT_TRUE(bar->isVisible()) << "the page tool bar is there for an author";
    // The bar is 32 high in browse mode and 58 once design mode shows the second row.
    EXPECT_EQ(bar->height(), 32);
    bar->designButton()->click();
    EXPECT_TRUE(content->pageView()->designMode());
    EXPECT_EQ(bar->height(), 58);
    EXPECT_TRUE(bar->subBar()->isVisible());
    EXPECT_EQ(bar->designButton()->text(), QStringLiteral("浏览网页"));
    // Checks the engine's own design flag, not just the widget's state.
    EXPECT_EQ(js("document.designMode").toString(), QStringLiteral("on"));

    // Selects the whole first paragraph, so bold applies to exactly its four characters.
    js(QStringLiteral(
        "var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
        "var s=window.getSelection();s.removeAllRanges();s.addRange(r);"));
    bar->commandButton(0)->click(); // "粗体"
    // Editing commands run in the renderer, so the DOM is polled until the bold tag appears.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return js(QStringLiteral("document.body.innerHTML"))
            .toString()
            .contains(QStringLiteral("<b>"));
    }));
    confirm(Page);
    const std::string page = stored(Page);
    // The stored page is GBK, so the expected text inside the tags is converted too. The kind
    // stays Html and the search text is rewritten.
    EXPECT_NE(page.find("<b>" + G("长江大桥") + "</b>"), std::string::npos) << page;
    EXPECT_EQ(node(Page)->record().contentKind(), kind::Html);
    EXPECT_NE(searchText(Page).find(G("长江大桥")), std::string::npos);

    // "去链接下划线" puts its style into the page once.
    showEntry(Page, "长江大桥");
    // The style is applied, the page redisplayed, and the style applied again.
    editing->ColorButton26Click();
    showEntry(Page, "长江大桥");
    editing->ColorButton26Click();
    const std::string twice = stored(Page);
    const std::string style = "<style>a{TEXT-DECORATION:none}</style>";
    ASSERT_NE(twice.find(style), std::string::npos);
    // find and rfind give the same position only when the style occurs exactly once.
    EXPECT_EQ(twice.find(style), twice.rfind(style));
}

TEST_F(PageEditingTest, TheSixCommandsAndTheFontDialogWorkOnTheSelection) {
    showEntry(Page, "长江大桥");
    qk::ui::PageEditBar* bar = editing->bar();
    bar->designButton()->click();
    ASSERT_TRUE(content->pageView()->designMode());
    // Each command can change the selection, so the paragraph is selected again before each click.
    auto selectFirst = [&] {
        js(QStringLiteral(
            "var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
            "var s=window.getSelection();s.removeAllRanges();s.addRange(r);"));
    };
    auto value = [&](const char* command) {
        return js(QStringLiteral("document.queryCommandValue('%1')").arg(QLatin1String(command)))
            .toString();
    };
    const char* states[] = {"bold",        "italic",        "underline",
                            "justifyLeft", "justifyCenter", "justifyRight"};
    // Buttons 0 to 5 match the order of the states array. Each state is checked right after its
    // own click, because the alignment commands replace one another.
    for (int i = 0; i < 6; ++i) {
        selectFirst();
        bar->commandButton(i)->click();
        EXPECT_TRUE(uitest::waitUntil([&] {
            return js(QStringLiteral("document.queryCommandState('%1')")
                          .arg(QLatin1String(states[i])))
                .toBool();
        })) << states[i];
    }

    // "字体": the font dialog, then the colour, as a user answers them.
    QTimer answer;
    // Clicking the font button runs the dialogs modally inside click(), so this 50 ms timer fires
    // within them. It answers the font dialog first and the colour dialog after it.
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* f = qobject_cast<QFontDialog*>(modal)) {
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPointSize(20);
            f->setCurrentFont(font);
            f->accept();
        } else if (auto* c = qobject_cast<QColorDialog*>(modal)) {
            c->setCurrentColor(QColor(255, 0, 0));
            c->accept();
        }
    });
    answer.start(50);
    selectFirst();
    bar->fontButton()->click();
    answer.stop();
    // 20 pt lies between the 17 and 23 edges of the table below and is expected as HTML size 5.
    EXPECT_TRUE(uitest::waitUntil([&] { return value("fontSize") == QStringLiteral("5"); }))
        << value("fontSize").toStdString();
    EXPECT_TRUE(value("fontName").contains(QStringLiteral("DejaVu Serif")))
        << value("fontName").toStdString();
    // The engine reports the foreground colour as an rgb() string.
    EXPECT_EQ(value("foreColor"), QStringLiteral("rgb(255, 0, 0)"));

    // The point sizes at the edges of the HTML size steps.
    const std::pair<int, const char*> steps[] = {{9, "1"},  {10, "2"}, {11, "2"}, {13, "3"},
                                                 {14, "4"}, {17, "4"}, {23, "5"}, {24, "6"},
                                                 {35, "6"}, {36, "7"}};
    // Each pair is a point size and the HTML size it must give, taken on both sides of a boundary.
    // For example, 10 and 11 both give 2 while 13 gives 3, and 23 gives 5 while 24 gives 6.
    // applyFont is called directly, with no dialogs.
    for (auto [points, size] : steps) {
        selectFirst();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        editing->applyFont(font, QColor(0, 0, 255));
        EXPECT_TRUE(uitest::waitUntil([&] { return value("fontSize") == QLatin1String(size); }))
            << points << " pt gave " << value("fontSize").toStdString();
    }
    confirm(Page);
    const std::string page = stored(Page);
    // The last step, 36 pt, leaves size 7 in the page that is confirmed.
    EXPECT_NE(page.find("size=\"7\""), std::string::npos) << page;
}

TEST_F(PageEditingTest, TheViewSwitchesOfTheWindowAndTheTextToolBar) {
    showEntry(Page, "长江大桥");
    QAction* toggle = editing->switchAction();
    QAction* htm = editing->htmAction();
    // The text view's tool bar is found by its object name.
    auto* textBar = main->findChild<QToolBar*>(QStringLiteral("Panel20"));
    ASSERT_NE(textBar, nullptr);
    EXPECT_TRUE(textBar->actions().contains(htm)) << "HTM is on the text view's tool bar";
    EXPECT_EQ(htm->toolTip(), QStringLiteral("切换到网页格式"));
    ASSERT_EQ(content->activeView(), content->pageHost());
    // Triggered while the page view is already in front, HTM changes nothing.
    htm->trigger();
    EXPECT_EQ(content->activeView(), content->pageHost()) << "HTM only leads to the page view";
    toggle->trigger();
    EXPECT_EQ(content->activeView(), content->textView());
    // The switch action's text tracks the active view: TXT with the text view, COM with the page
    // view.
    EXPECT_EQ(toggle->text(), QStringLiteral("TXT"));
    htm->trigger();
    EXPECT_EQ(content->activeView(), content->pageHost());
    EXPECT_EQ(toggle->text(), QStringLiteral("COM"));
}

TEST_F(PageEditingTest, SourceViewEditedAndConfirmed) {
    showEntry(Page, "长江大桥");
    // The source button puts a plain text editor holding the page's markup in front. It counts as
    // unmodified until its text changes.
    editing->bar()->sourceButton()->click();
    QPlainTextEdit* source = editing->sourceView();
    ASSERT_EQ(content->activePageWidget(), source);
    EXPECT_TRUE(source->toPlainText().contains(QStringLiteral("长江大桥")));
    EXPECT_FALSE(editing->sourceModified());
    source->setPlainText(
        source->toPlainText().replace(QStringLiteral("长江大桥"), QStringLiteral("黄河铁桥")));
    EXPECT_TRUE(editing->sourceModified());
    confirm(Page);
    // Confirming leaves the source view. The edited markup is stored in GBK, and the search text
    // is rewritten from it.
    EXPECT_NE(content->activePageWidget(), source);
    EXPECT_NE(stored(Page).find(G("黄河铁桥")), std::string::npos);
    EXPECT_NE(searchText(Page).find(G("黄河铁桥")), std::string::npos);
}

TEST_F(PageEditingTest, RichTextConfirmedAsAPageBecomesKind10) {
    showEntry(Empty);
    ASSERT_EQ(node(Empty)->record().contentKind(), kind::RichText);
    // The spy is set up before the click, so the blank page's load report is caught.
    QSignalSpy loaded(content->pageView(), &qk::ui::WebPageView::loadReported);
    editing->SpeedButton18Click(); // the page view in front, a blank page in it
    ASSERT_EQ(content->activeView(), content->pageHost());
    ASSERT_TRUE(uitest::waitUntil([&] { return loaded.count() > 0; }));
    // Design mode is refused for some entries, so on failure the last notice is printed.
    editing->ColorButton23Click(); // an entry without content may, whatever its kind
    ASSERT_TRUE(content->pageView()->designMode())
        << (shown.empty() ? "" : shown.back().toStdString());
    EXPECT_TRUE(editing->bar()->subBar()->isVisible());
    js(QStringLiteral("document.body.innerHTML='<p>新的网页内容</p>';"));
    const int displays = content->displaysFinished();
    confirm(Empty);
    EXPECT_EQ(node(Empty)->record().contentKind(), kind::Html);
    const std::string page = stored(Empty);
    // The stored page is accepted in either GBK or UTF-8.
    EXPECT_TRUE(page.find(G("新的网页内容")) != std::string::npos ||
                page.find("新的网页内容") != std::string::npos)
        << page;
    // Confirming changes the kind to Html without a new display.
    EXPECT_EQ(content->displaysFinished(), displays) << "not shown again";
}

TEST_F(PageEditingTest, WordEntriesBecomeAPageWithItsPictureAndText) {
    if (!haveOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    showEntry(Word);
    QSignalSpy changed(office, &qk::ui::OfficeArea::bookChanged);
    // Runs asynchronously. Completion is seen through bookChanged, and on failure the notices,
    // whether the PDF panel is in front and the displayed file are printed.
    office->N85Click(); // "当前word->网页格式"
    std::string said;
    for (const QString& m : shown)
        said += m.toStdString() + "|";
    ASSERT_TRUE(uitest::waitUntil([&] { return changed.count() > 0; }, 120000))
        << said << " pdf shown " << (content->activePageWidget() == content->pageView()->pdfPanel())
        << " file " << content->dispatcher().displayedFile();
    EXPECT_EQ(node(Word)->record().contentKind(), kind::Html);
    EXPECT_NE(stored(Word).find(G("报告标题")), std::string::npos);
    EXPECT_NE(searchText(Word).find(G("第二段文字")), std::string::npos);
    // The picture came along: the page shows it from its resource folder.
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            // The picture counts as shown once it has loaded with the expected natural width of 40
            // pixels.
            return js(QStringLiteral("document.images.length && document.images[0].complete && "
                                     "document.images[0].naturalWidth"))
                       .toInt() == 40;
        },
        30000))
        << js(QStringLiteral("document.documentElement.outerHTML")).toString().toStdString();

    showEntry(WordText);
    // Converting to text stores rich text and moves the text view to the front.
    office->N84Click(); // "当前word->文本格式"
    ASSERT_TRUE(uitest::waitUntil([&] { return changed.count() > 1; }, 120000));
    EXPECT_EQ(node(WordText)->record().contentKind(), kind::RichText);
    EXPECT_EQ(content->activeView(), content->textView());
    EXPECT_TRUE(
        content->textView()->editor()->toPlainText().contains(QStringLiteral("second paragraph")));
}

TEST_F(PageEditingTest, AllWordEntriesBecomePagesACancelledRunChangesNothing) {
    if (!haveOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    showEntry(Page, "长江大桥");
    QSignalSpy changed(office, &qk::ui::OfficeArea::bookChanged);
    // Cancels the first progress panel seen, and records what the panels said.
    QStringList labels;
    bool cancelFirst = true;
    QTimer watch;
    // Polls every 100 ms for the progress panel by its object name, records each distinct label,
    // and clicks the cancel button once, on the first panel seen.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* panel = main->findChild<QProgressDialog*>(QStringLiteral("OfficeProgress"));
        if (!panel || !panel->isVisible()) return;
        if (!labels.contains(panel->labelText())) labels << panel->labelText();
        if (cancelFirst) {
            cancelFirst = false;
            for (QPushButton* b : panel->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("取消")) b->click();
        }
    });
    watch.start(100);
    // The run returns only when it is over, so the checks can follow it directly. Its first label
    // counts the first of the two Word entries.
    office->word5Click(); // "所有word格式->网页格式"
    ASSERT_FALSE(labels.isEmpty()) << "a progress panel with 取消";
    EXPECT_TRUE(labels.front().contains(QStringLiteral("1/2 文档")))
        << labels.front().toStdString();
    // After the cancel no entry has changed, and both still hold docx.
    EXPECT_EQ(changed.count(), 0) << "the cancel ends the run";
    EXPECT_EQ(node(Word)->record().contentKind(), kind::Docx);
    EXPECT_EQ(node(WordText)->record().contentKind(), kind::Docx);

    // cancelFirst is now false, so this run converts both entries, giving two bookChanged signals.
    office->word5Click();
    ASSERT_EQ(changed.count(), 2);
    for (int entry : {Word, WordText}) {
        EXPECT_EQ(node(entry)->record().contentKind(), kind::Html) << entry;
        EXPECT_NE(stored(entry).find(G("报告标题")), std::string::npos) << entry;
        EXPECT_NE(searchText(entry).find(G("第二段文字")), std::string::npos) << entry;
    }
    // The last one converted is the one shown.
    EXPECT_EQ(content->currentIndex(), WordText);
}

TEST_F(PageEditingTest, PageConvertedToText) {
    showEntry(Page, "长江大桥");
    QSignalSpy changed(office, &qk::ui::OfficeArea::bookChanged);
    // Converts the shown page to rich text. plainTextOf then extracts text from the stored bytes,
    // and both paragraphs must be there.
    office->N87Click(); // "当前网页->文本格式"
    ASSERT_TRUE(uitest::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(node(Page)->record().contentKind(), kind::RichText);
    const std::string text = qk::search::plainTextOf(kind::RichText, stored(Page));
    EXPECT_NE(text.find(G("长江大桥")), std::string::npos);
    EXPECT_NE(text.find(G("第二段")), std::string::npos);
    // A Word conversion of a page is refused with the system's message.
    showEntry(Page);
    // The entry is now rich text, not a Word document, so the Word-to-page conversion is refused
    // with that notice.
    office->N85Click();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("打开的是word文档才能进行该项转换!"));
}

TEST_F(PageEditingTest, PageChangedOutsideIsTakenBackOnActivation) {
    // The outside HTML editor is a program that exists and does nothing.
    qk::writeinifile(qk::settingsfiles::setinifile(folder), "htmoutedit", "editsoft", "/bin/true");
    showEntry(Page, "长江大桥");
    // Hands the page to the program set as outside editor. An empty path means the handover was
    // refused, and the last notice is printed.
    editing->ColorButton24Click();
    const fs::path handed = editing->outsideEdit().page();
    ASSERT_FALSE(handed.empty()) << (shown.empty() ? "" : shown.back().toStdString());
    // Coming back without a save takes nothing back.
    QSignalSpy back(editing, &qk::ui::PageEditArea::takenBack);
    // Activation with an unchanged file takes nothing back.
    editing->Appactivate();
    EXPECT_EQ(back.count(), 0);
    // The file changes behind the program's back.
    qk::fileutil::writeFileAtomic(handed, G("<html><body><p>外部修改过</p></body></html>"));
    // Moves the modification time 5 s ahead, so it differs from the time at handover even if the
    // write falls in the same clock tick.
    fs::last_write_time(handed, fs::last_write_time(handed) + std::chrono::seconds(5));
    QEvent activate(QEvent::WindowActivate);
    // A window activation event makes the window check the file again, and the change is stored
    // into the entry.
    QApplication::sendEvent(main, &activate);
    ASSERT_TRUE(uitest::waitUntil([&] { return back.count() > 0; }));
    EXPECT_NE(stored(Page).find(G("外部修改过")), std::string::npos);
}

TEST_F(PageEditingTest, ProtectedPdfHasNoToolBarAndItsKeysDoNothing) {
    // A reader whose copy level is below the entry's.
    qk::view::UserLevels reader;
    reader.copy = 1;
    // Copy level 1 is below the entry's level, so the dispatcher reports the entry as
    // copy-protected.
    content->dispatcher().setUserLevels(reader);
    showEntry(Pdf);
    QWidget* panel = content->pageView()->pdfPanel();
    ASSERT_EQ(content->activePageWidget(), panel);
    ASSERT_EQ(content->activeView(), content->pageHost());
    ASSERT_TRUE(content->dispatcher().copyProtected());
    // isVisibleTo checks each tool bar relative to the panel, whatever the state of the window.
    for (QToolBar* bar : panel->findChildren<QToolBar*>())
        EXPECT_FALSE(bar->isVisibleTo(panel)) << "no tool bar";
    QWidget* view = content->pageView()->pdfView();
    view->setFocus();
    // What reaches the view's own filter got past the program's key guard.
    uitest::KeyPressCounter counter;
    // The counter only sees key presses that get past the program's guard and reach the view.
    view->installEventFilter(&counter);
    const std::pair<int, Qt::KeyboardModifiers> blocked[] = {
        {Qt::Key_F, Qt::ControlModifier},
        {Qt::Key_F8, Qt::NoModifier},
        {Qt::Key_F8, Qt::ControlModifier},
        {Qt::Key_F8, Qt::AltModifier},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}};
    for (auto [key, mods] : blocked) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view, &press);
    }
    // None of the five guarded key combinations gets through.
    EXPECT_EQ(counter.keys, 0);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(view, &other);
    EXPECT_EQ(counter.keys, 1) << "other keys still reach the view";
}

TEST_F(PageEditingTest, APdfThatMayBeCopiedHasItsOwnToolBar) {
    // The software setting "25.PDF文件不显示工具栏" ticked, and a PDF of two pages.
    qk::DisplaySettings display = qk::readsoftinis(qk::displaySettingsFile(folder));
    // The setting is changed and saved before the PDF is shown.
    display.bytes[0] = 1;
    ASSERT_TRUE(qk::savesoftinis(display, folder));
    const fs::path two = env.root() / "two.pdf";
    {
        // The scope ends the painter and the writer, so the two-page file is complete before it is
        // shown.
        QPdfWriter writer(QString::fromStdString(two.string()));
        QPainter p(&writer);
        p.drawText(QPoint(200, 200), QStringLiteral("first"));
        writer.newPage();
        p.drawText(QPoint(200, 200), QStringLiteral("second"));
    }
    content->pageView()->showPdf(two);
    auto* tools = main->findChild<qk::ui::PdfToolBar*>();
    ASSERT_NE(tools, nullptr);
    QWidget* panel = content->pageView()->pdfPanel();
    ASSERT_TRUE(uitest::waitUntil([&] { return tools->toolBar()->isVisibleTo(panel); }));
    auto* pages = tools->toolBar()->findChild<QLabel*>(QStringLiteral("PdfPages"));
    auto* page = tools->toolBar()->findChild<QSpinBox*>(QStringLiteral("PdfPage"));
    EXPECT_EQ(pages->text().trimmed(), QStringLiteral("/ 2"));
    EXPECT_EQ(page->value(), 1);
    tools->action(QStringLiteral("PdfNext"))->trigger();
    EXPECT_TRUE(uitest::waitUntil([&] { return page->value() == 2; }));
    tools->action(QStringLiteral("PdfPrevious"))->trigger();
    EXPECT_TRUE(uitest::waitUntil([&] { return page->value() == 1; }));
    QPdfView* view = content->pageView()->pdfView();
    tools->action(QStringLiteral("PdfZoomIn"))->trigger();
    // Zooming in switches the view to a custom zoom mode, and zooming out lowers the factor again.
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::Custom);
    const double zoomed = view->zoomFactor();
    tools->action(QStringLiteral("PdfZoomOut"))->trigger();
    EXPECT_LT(view->zoomFactor(), zoomed);
    tools->action(QStringLiteral("PdfFit"))->trigger();
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    const fs::path copy = env.root() / "copy.pdf";
    ASSERT_TRUE(tools->saveCopyTo(QString::fromStdString(copy.string())));
    // The saved copy has the same size as the file shown.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(two));

    // The protected entry shows without it, and keeps no copy to save.
    qk::view::UserLevels reader;
    reader.copy = 1;
    content->dispatcher().setUserLevels(reader);
    showEntry(Pdf);
    ASSERT_EQ(content->activePageWidget(), panel);
    EXPECT_FALSE(tools->toolBar()->isVisibleTo(panel));
    // When the entry is protected, the tool bar is hidden and saving a copy fails.
    EXPECT_FALSE(tools->saveCopyTo(QString::fromStdString((env.root() / "no.pdf").string())));
}

TEST_F(PageEditingTest, ABrowseOnlyProtectedPdfLeavesNoScratchFileAndABadOneSaysSo) {
    auto* guard = main->findChild<qk::ui::PdfGuard*>();
    ASSERT_NE(guard, nullptr);
    qk::ui::ContentBook b = content->book();
    b.browseOnly = true;
    // The book is reopened with browse-only set.
    content->openBook(b);
    qk::view::UserLevels reader;
    reader.copy = 1;
    content->dispatcher().setUserLevels(reader);
    QSignalSpy deleted(guard, &qk::ui::PdfGuard::scratchDeleted);
    showEntry(Pdf);
    // The guard reports the scratch file it deleted, by its path.
    ASSERT_TRUE(uitest::waitUntil([&] { return deleted.count() > 0; }));
    const fs::path scratch = deleted.front().front().toString().toStdString();
    EXPECT_FALSE(fs::exists(scratch)) << scratch;
    // The file is gone, but the loaded document is still shown.
    EXPECT_EQ(content->pageView()->pdfDocument()->status(), QPdfDocument::Status::Ready)
        << "still shown";

    // A file the PDF view cannot read: the message with the download site.
    const fs::path bad = env.root() / "bad.pdf";
    qk::fileutil::writeFileAtomic(bad, "not a PDF at all");
    content->pageView()->showPdf(bad);
    // The message panel holds GBK text, so it is converted to UTF-8 before the search for both
    // phrases.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return qk::gbk::toUtf8(content->messagePanel()->text()).find("本机没有安装pdf阅读器") !=
               std::string::npos;
    })) << qk::gbk::toUtf8(content->messagePanel()->text());
    EXPECT_NE(qk::gbk::toUtf8(content->messagePanel()->text()).find("下载阅读器"),
              std::string::npos);
}

} // namespace
