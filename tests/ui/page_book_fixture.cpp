/*
 * Helpers write GBK test pages and drive the web engine by running scripts and waiting on their
 * results, then find elements and click them at their centres. PageArea holds a content area of
 * fixed size with a scripted asker and waits for its displays to finish. PageRig adds a
 * PageCommands whose hooks point at the test book and record each catalog save, each shown index
 * and each message. The hooks are wired before the book is opened, so the commands exist by the
 * time the first display happens.
 */
#include "page_book_fixture.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "ui/content/web_page_view.h"
#include "ui_test_support.h"

namespace pagetest {

namespace fs = std::filesystem;

// The name is used both as the file stem and as the title. The whole page, including the gb2312
// meta declaration, goes from UTF-8 to GBK before the atomic write.
fs::path writePage(const fs::path& folder, const std::string& name, const std::string& bodyUtf8,
                   const std::string& headUtf8) {
    fs::create_directories(folder);
    const fs::path file = folder / (name + ".htm");
    const std::string html = qk::gbk::fromUtf8(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" +
        headUtf8 + "<title>" + name + "</title></head><body>" + bodyUtf8 + "</body></html>");
    qk::fileutil::writeFileAtomic(file, html);
    return file;
}

// The callback stores the result and sets done; the wait gives up after 10000 ms, and the result
// is then an invalid QVariant.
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

// The script scrolls the element to the middle of the view first, so the returned centre is in
// view coordinates; a missing id gives an empty list and so (-1,-1). Fractions are cut off.
QPoint elementCentre(QWebEngineView* view, const QString& id) {
    const QVariantList r =
        runJs(view,
              QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return[];"
                             "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                             "return[r.left+r.width/2,r.top+r.height/2];})()")
                  .arg(id))
            .toList();
    if (r.size() != 2) return {-1, -1};
    return {static_cast<int>(r[0].toDouble()), static_cast<int>(r[1].toDouble())};
}

// Events go to the view's focus proxy, the engine's input widget. The mouse is moved there before
// clicking; a missing element or a missing proxy returns false without clicking.
bool clickElement(QWebEngineView* view, const QString& id) {
    const QPoint at = elementCentre(view, id);
    QWidget* input = view->focusProxy();
    if (at.x() < 0 || !input) return false;
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
    return true;
}

// Each poll is itself a runJs round trip; the body's text only counts once readyState is
// "complete".
bool waitForPageText(QWebEngineView* view, const QString& text, int timeoutMs) {
    return uitest::waitUntil(
        [&] {
            return runJs(view, QStringLiteral("document.readyState==='complete'&&"
                                              "document.body?document.body.innerText:''"))
                .toString()
                .contains(text);
        },
        timeoutMs);
}

// The asker is set and the area is given a fixed size before it is shown.
PageArea::PageArea(contenttest::TestBook& b) : book(b) {
    area.resize(900, 650);
    area.setAsker(&asker);
    area.show();
}

void PageArea::open(qk::ui::ContentBook cb) {
    area.openBook(std::move(cb));
}

// The count of finished displays is read before treeChange, so waiting for one more catches
// exactly this display; a switch that does not report Shown returns false at once.
bool PageArea::show(int index) {
    const int before = area.displaysFinished();
    if (area.treeChange(index) != qk::ui::ContentArea::SwitchResult::Shown) return false;
    return contenttest::waitForDisplays(area, before + 1, 60000);
}

QWebEngineView* PageArea::web() const {
    return area.pageView()->webView();
}

// book and a are set up in declaration order; every hook captures this, so the rig must outlive
// commands.
PageRig::PageRig(contenttest::TestBook& b) : book(b), a(b) {
    qk::ui::PageCommands::Hooks h;
    h.book = [this] { return &book.book(); };
    // Maps the area's current index back to a node of the test book's catalog tree.
    h.currentEntry = [this] {
        return book.book().tree.nodeAt(static_cast<std::size_t>(a.area.currentIndex()));
    };
    // All import paths lie under the test book's root, so no import writes outside the temporary
    // book.
    h.importSettings = [this] {
        qk::import::ImportSettings s;
        s.workingFolder = book.working();
        s.tempWork = book.root() / "work";
        s.tempData = book.root() / "tmp" / "webtmpdata";
        s.importLog = book.root() / "dldata.txt";
        s.add.creator = "author";
        return s;
    };
    // Counts each save and always reports success.
    h.saveCatalog = [this] {
        ++catalogSaves;
        return true;
    };
    h.showEntry = [this](int index) {
        shown.push_back(index);
        a.area.showEntry(index);
    };
    h.message = [this](const QString& m) { messages.push_back(m); };
    // The book is opened only after the commands are wired, so the first display already finds
    // them in place.
    commands = std::make_unique<qk::ui::PageCommands>(&a.area, std::move(h));
    a.open(book.contentBook());
}

} // namespace pagetest
