// The content area shows one entry of every kind it can show, with the real views: rich and
// plain text in the text view, a page with its picture in the web engine, a picture in the
// picture view, a PDF and a LibreOffice-converted .docx in the PDF view; and it stays usable
// when an entry's data is missing, damaged or of a kind it does not know.
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "page_book_fixture.h"
#include "shell/gbk.h"
#include "ui/content/message_panel.h"
#include "ui/content/picture_view.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using contenttest::ScriptedAsker;
using contenttest::TestBook;
using qk::ui::ContentArea;

// RTF that declares code page 936 and holds a font table, one plain paragraph and a bold group.
// The rich-text, bad-data, unknown-kind, navigation and Word cases all build on it, and the bold
// group is what the format check at the end of the text test looks for.
const char* kRtf =
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "\\f0\\fs24 \\'c4\\'e3\\'ba\\'c3 rich\\par\n{\\b bold}\\par}";

// Runs the script in the view's page and blocks until the asynchronous callback stores the result,
// for at most 10 seconds. If no callback has come by then, the QVariant is still empty, so
// toString gives "" and toInt 0, and the caller's comparison fails.
QVariant runJs(QWebEngineView* view, const QString& js) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(js, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    uitest::waitUntil([&] { return done; }, 10000);
    return result;
}

// Each test gets a fresh temporary environment, a book to add entries to, an asker that records
// notices and questions, and a content area. Members are built in declaration order and destroyed
// in reverse, so env exists before the book and the area and outlives both.
class ContentDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(900, 650);
        area.setAsker(&asker);
        area.show();
    }
    // Every test adds all of its entries to the book first and calls this afterwards, handing the
    // area the book's content view.
    void open() { area.openBook(book.contentBook()); }

    qktest::TempEnv env;
    TestBook book;
    ScriptedAsker asker;
    ContentArea area;
};

TEST_F(ContentDisplay, TextKindsGoToTheTextView) {
    // Each case holds the entry index returned by the add call, the text the text view must then
    // hold, the content kind the dispatcher must report (0 for rich, 30 for both plain cases) and
    // the breadcrumb text, which is the entry's name.
    const struct {
        const char* name;
        int index;
        const char* expected;
        int kind;
        const char* crumb;
    } cases[] = {
        {"rich", book.addRichText("富文本", kRtf), "你好 rich\r\nbold", 0, "富文本"},
        {"plain", book.addPlainText("纯文本", qk::gbk::fromUtf8("第一行\r\n第二行")),
         "第一行\r\n第二行", 30, "纯文本"},
        // A UTF-8 text file imported as it is reads right, not as GBK.
        {"plain utf8", book.addPlainText("UTF8", "第一行—x"), "第一行—x", 30, "UTF8"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text displays finish inside treeChange: the count is already one higher when it returns,
        // without any waiting.
        const int before = area.displaysFinished();
        EXPECT_EQ(area.treeChange(c.index), ContentArea::SwitchResult::Shown);
        EXPECT_EQ(area.displaysFinished(), before + 1);
        EXPECT_EQ(area.activeView()->objectName(), "Panel19");
        // The text view's plain text is converted from GBK to UTF-8 for the comparison, so the
        // UTF-8 case passes only if its bytes were kept as imported and not reinterpreted.
        EXPECT_EQ(qk::gbk::toUtf8(area.textView()->plainText()), c.expected);
        EXPECT_EQ(area.dispatcher().snapshot().contentKind(), c.kind);
        EXPECT_FALSE(area.isModified());
        EXPECT_EQ(area.breadcrumb(5)->text().toStdString(), c.crumb);
    }
    // Bold survives the trip through the model into the editor.
    area.treeChange(cases[0].index);
    // The rich entry is selected again just before this, because the loop ended on the UTF-8
    // entry; find returns a null cursor when the word is absent, which the assert stops on.
    QTextCursor cursor = area.textView()->editor()->document()->find(QStringLiteral("bold"));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(ContentDisplay, PageWithPictureAndPictureEntry) {
    const int page = book.addPageWithPicture("网页", 120, 80);
    const fs::path png = contenttest::writePng(book.root() / "big.png", 1600, 1000);
    const int picture = book.addFile("图片", png, 27);
    open();

    // Page displays finish asynchronously, after the web engine has loaded, so the count is waited
    // for here rather than read at once.
    int before = area.displaysFinished();
    ASSERT_EQ(area.treeChange(page), ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(contenttest::waitForDisplays(area, before + 1));
    EXPECT_EQ(area.activeView()->objectName(), "Panel5");
    EXPECT_EQ(area.activePageWidget()->objectName(), "WebBrowser1");
    QWebEngineView* web = area.pageView()->webView();
    EXPECT_EQ(runJs(web, "document.getElementById('t').textContent").toString(),
              QStringLiteral("网页正文"));
    // The picture came out of the entry's resource folder and loaded.
    EXPECT_EQ(runJs(web, "document.images[0].naturalWidth").toInt(), 120);
    // One picture: the zoom buttons are offered; "放大图片" makes it 120 %.
    EXPECT_TRUE(area.pictureButtonWidget(qk::view::PictureButton::ZoomIn)->isVisibleTo(&area));
    // Zoom in multiplies by 1.2, so the 120-pixel picture gets a width attribute of 120 × 1.2 =
    // 144; the page changes asynchronously, so the value is polled.
    area.pictureButton(qk::view::PictureButton::ZoomIn);
    EXPECT_TRUE(uitest::waitUntil(
        [&] { return runJs(web, "document.images[0].getAttribute('width')").toInt() == 144; },
        10000));

    before = area.displaysFinished();
    ASSERT_EQ(area.treeChange(picture), ContentArea::SwitchResult::Shown);
    // The picture view shows synchronously, unlike the page, so the count is read without waiting.
    EXPECT_EQ(area.displaysFinished(), before + 1);
    EXPECT_EQ(area.activeView()->objectName(), "Panel5");
    EXPECT_EQ(area.activePageWidget()->objectName(), "Panelpic");
    qk::ui::PictureViewWidget* pic = area.pictureView();
    EXPECT_EQ(pic->imageWidth(), 1600);
    EXPECT_EQ(pic->imageHeight(), 1000);
    // Zoom in and zoom out are not inverses: in by 1.2, then out by 0.8, leaves 0.96 of the start,
    // e.g. 0.5 becomes 0.6 and then 0.48.
    const double start = pic->zoom();
    area.pictureButton(qk::view::PictureButton::ZoomIn);
    EXPECT_NEAR(pic->zoom(), start * 1.2, 1e-9);
    area.pictureButton(qk::view::PictureButton::ZoomOut);
    EXPECT_NEAR(pic->zoom(), start * 1.2 * 0.8, 1e-9);
    area.pictureButton(qk::view::PictureButton::FitWidth);
    // Fit width sets the zoom to the view width over the picture's 1600 pixels, e.g. an 800-pixel
    // view gives 0.5; fit height divides the view height by 1000.
    EXPECT_NEAR(pic->zoom(), double(pic->viewWidth()) / 1600, 1e-9);
    area.pictureButton(qk::view::PictureButton::FitHeight);
    EXPECT_NEAR(pic->zoom(), double(pic->viewHeight()) / 1000, 1e-9);
}

TEST_F(ContentDisplay, PdfAndConvertedWordDocument) {
    const fs::path pdf = contenttest::writePdf(book.root() / "a.pdf", QStringLiteral("PDF 文档"));
    const int pdfEntry = book.addFile("PDF", pdf, 4);
    const fs::path docx = contenttest::makeDocx(book.root() / "docx", kRtf);
    // makeDocx returns an empty path when it cannot convert; the Word entry is then -1, and the
    // test skips only after the PDF half has run.
    const int docxEntry = docx.empty() ? -1 : book.addFile("Word", docx, 42);
    open();

    ASSERT_EQ(area.treeChange(pdfEntry), ContentArea::SwitchResult::Shown);
    EXPECT_EQ(area.activePageWidget()->objectName(), "Panel29");
    EXPECT_EQ(area.pageView()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(area.pageView()->pdfDocument()->pageCount(), 1);

    if (docxEntry < 0) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(area.treeChange(docxEntry), ContentArea::SwitchResult::Shown);
    // On failure the message adds how many notices the asker collected, which shows whether the
    // conversion reported a problem.
    EXPECT_EQ(area.activePageWidget()->objectName(), "Panel29") << asker.notices.size();
    EXPECT_EQ(area.pageView()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    EXPECT_GE(area.pageView()->pdfDocument()->pageCount(), 1);
    // The converted text is the document's.
    EXPECT_TRUE(
        area.pageView()->pdfDocument()->getAllText(0).text().contains(QStringLiteral("你好")));
}

TEST_F(ContentDisplay, BadDataShowsAMessageAndTheCatalogStaysUsable) {
    const int rich = book.addRichText("好的", kRtf);
    const int missing = book.addMissingData("丢失");
    const int corrupt = book.addCorruptData("损坏");
    open();
    // Each bad entry comes right after the rich entry, so the text view holds text when the bad
    // entry is chosen and must be emptied by it.
    for (int bad : {missing, corrupt}) {
        SCOPED_TRACE(bad);
        ASSERT_EQ(area.treeChange(rich), ContentArea::SwitchResult::Shown);
        EXPECT_EQ(area.treeChange(bad), ContentArea::SwitchResult::Shown);
        EXPECT_EQ(area.activeView()->objectName(), "Panel5");
        EXPECT_EQ(area.activePageWidget()->objectName(), "Panel7");
        EXPECT_TRUE(area.messagePanel()->label()->text().startsWith(
            QStringLiteral("该目录的数据文件丢失或已损坏，不能显示!")));
        // The confirm button stays hidden for bad data; the missing-viewer message in the next
        // test shows it.
        EXPECT_FALSE(area.messagePanel()->confirmButton()->isVisibleTo(area.messagePanel()));
        EXPECT_TRUE(area.textView()->plainText().empty());
        // The next entry shows normally.
        EXPECT_EQ(area.treeChange(rich), ContentArea::SwitchResult::Shown);
        EXPECT_EQ(area.activeView()->objectName(), "Panel19");
    }
    // Bad data is reported only in the panel and never as a question to the asker.
    EXPECT_TRUE(asker.questions.empty());
}

TEST_F(ContentDisplay, UnknownKindsAndMissingViewers) {
    const int rich = book.addRichText("文本", kRtf);
    const int newer = book.addKind("新版本", 31);
    const int cad = book.addKind("图纸", 20);
    const int empty = book.addEmpty("空目录", 0);
    open();
    // The AutoCAD viewer is marked absent after open, so the CAD entry has nothing to be shown
    // with.
    area.dispatcher().setViewerPresent(qk::view::Viewer::AutoCad, false);

    area.treeChange(rich);
    // Kind 31 produces exactly one notice through the asker, with the version text below.
    area.treeChange(newer);
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_EQ(
        asker.notices[0],
        QStringLiteral("该文书是用更高版本的软件制作!请用大等于2.4.3版本的青柏在线软件打开!"));

    area.treeChange(cad);
    EXPECT_EQ(area.activePageWidget()->objectName(), "Panel7");
    EXPECT_EQ(area.messagePanel()->label()->text(),
              QStringLiteral("本机未安装AutoCAD软件,不能显示CAD文件!"));
    // Unlike the bad-data message, this one offers the confirm button.
    EXPECT_TRUE(area.messagePanel()->confirmButton()->isVisibleTo(area.messagePanel()));

    // An entry without content shows the empty text view for rich text.
    area.treeChange(empty);
    // The kind given to addEmpty is 0, and the entry lands in the text view with nothing in it.
    EXPECT_EQ(area.activeView()->objectName(), "Panel19");
    EXPECT_TRUE(area.textView()->plainText().empty());
}

// Kinds without a file extension of their own (44-46, 48-60) hold pages and show as pages.
TEST_F(ContentDisplay, KindsWithoutAnExtensionShowAsPages) {
    // Pairs of kind and entry index; each entry gets its own page file, named after its kind,
    // whose element t holds "kind N".
    std::vector<std::pair<int, int>> entries;
    for (int kind : {44, 50, 60}) {
        const std::string body = "<p id=\"t\">kind " + std::to_string(kind) + "</p>";
        entries.emplace_back(kind,
                             book.addFile("k" + std::to_string(kind),
                                          pagetest::writePage(book.root() / "pages",
                                                              "p" + std::to_string(kind), body),
                                          kind));
    }
    open();
    for (const auto& [kind, index] : entries) {
        SCOPED_TRACE(kind);
        const int before = area.displaysFinished();
        ASSERT_EQ(area.treeChange(index), ContentArea::SwitchResult::Shown);
        // On failure the message adds the address the page view is at.
        ASSERT_TRUE(contenttest::waitForDisplays(area, before + 1)) << area.pageView()->currentAddress();
        EXPECT_EQ(area.activePageWidget()->objectName(), "WebBrowser1");
        // The script returns '' while element t is missing, so the poll keeps trying for up to 15
        // seconds until the loaded page's text matches.
        EXPECT_TRUE(uitest::waitUntil(
            [&] {
                return runJs(area.pageView()->webView(),
                             "document.getElementById('t') ? "
                             "document.getElementById('t').textContent : ''")
                           .toString() == QStringLiteral("kind %1").arg(kind);
            },
            15000));
    }
}

TEST_F(ContentDisplay, PreviousAndNextStopAtTheEnds) {
    const int a = book.addRichText("甲", kRtf);
    const int b = book.addPlainText("乙", "b");
    open();
    area.treeChange(a);
    std::vector<int> selected;
    // Connected only after the first entry is selected, so only the moves made by previous and
    // next are recorded.
    QObject::connect(area.session(), &qk::ui::BookSession::currentEntryChanged,
                     [&](int, int now) { selected.push_back(now); });
    // At the first entry, previous leaves the selection where it is.
    area.previousEntry();
    EXPECT_EQ(area.currentIndex(), a);
    area.nextEntry();
    EXPECT_EQ(area.currentIndex(), b);
    area.nextEntry();
    EXPECT_EQ(area.currentIndex(), b);
    // Only the move to b raised the signal; the two calls at the ends changed nothing and emitted
    // nothing.
    EXPECT_EQ(selected, std::vector<int>{b});
}

} // namespace
