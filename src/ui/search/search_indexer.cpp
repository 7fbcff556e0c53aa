/*
 * Adds two author-only commands to the server menu that write search text for catalog entries. The
 * page index walks the catalog in order. walkFrom finds the next Mht or Html entry that needs
 * text, extracts it into a temporary folder with its iframe tags removed, and loads it into an
 * off-screen QWebEnginePage. The page's loadFinished or a one-second timer, whichever fires first,
 * leads to createsearchindex, which reads the body text into finishEntry; finishEntry saves it and
 * moves on. current_ holds the entry in work, or -1, and both commands stay disabled while it is
 * set.
 */
#include "ui/search/search_indexer.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "catalog/content_kinds.h"
#include "search/entry_text.h"
#include "search/search_index.h"
#include "shell/delphi_time.h"
#include "shell/safe_path.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/login/background_task.h"
#include "ui/main/main_state.h"
#include "ui/main/status_panels.h"
#include "ui/search/search_texts.h"
#include "ui/session/book_session.h"
#include "view/page/html_text.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Longest wait for a page load before its text is read anyway.
constexpr int kLoadWaitMs = 1000;
// Answers an empty string when the page has no body.
constexpr const char* kBodyText = "document.body ? document.body.outerText : ''";

// Only these kinds are covered by the page index and by rebuildShownPage.
bool isPageKind(int kind) {
    return kind == catalog::kind::Mht || kind == catalog::kind::Html;
}

} // namespace

// Both the timer and, once it exists, the off-screen page's loadFinished lead to
// createsearchindex.
SearchIndexer::SearchIndexer(WindowParts parts, std::function<bool()> saveCatalog, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), saveCatalog_(std::move(saveCatalog)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kLoadWaitMs);
    connect(&timer_, &QTimer::timeout, this, &SearchIndexer::createsearchindex);

    QMenu* menu = parts_.menu(QStringLiteral("ServerMenu"), QStringLiteral("服务器(&W)"));
    action_ = menu->addAction(searchtexts::buildIndex(), this, &SearchIndexer::N149Click);
    action_->setObjectName(QStringLiteral("N149"));
    wordAction_ =
        menu->addAction(searchtexts::buildWordIndex(), this, &SearchIndexer::wordIndexClick);
    wordAction_->setObjectName(QStringLiteral("WordIndexBranch"));
    connect(menu, &QMenu::aboutToShow, this, &SearchIndexer::update);
    connect(parts_.session, &BookSession::bookOpened, this, &SearchIndexer::update);
    connect(parts_.content->confirmEditButton(), &QToolButton::clicked, this,
            &SearchIndexer::rebuildShownPage);
    update();
}

SearchIndexer::~SearchIndexer() = default;

void SearchIndexer::update() {
    // An author's command: readers do not see it.
    action_->setVisible(!parts_.state->readerMode);
    wordAction_->setVisible(!parts_.state->readerMode);
    // Both commands are disabled outside authoring and while a run holds current_.
    action_->setEnabled(authoring(parts_) && current_ < 0);
    wordAction_->setEnabled(authoring(parts_) && current_ < 0);
}

// The off-screen page is created once and reused by later runs. The extracted pages go into a
// per-book folder under the temp data folder. If no entry needs text, no run starts and a notice
// says that all entries are indexed.
void SearchIndexer::N149Click() {
    catalog::CatalogBook* book = parts_.session->book();
    if (!authoring(parts_) || current_ >= 0 || !book || book->tree.empty()) return;
    written_ = 0;
    if (!page_) {
        page_ = std::make_unique<QWebEnginePage>();
        connect(page_.get(), &QWebEnginePage::loadFinished, this,
                &SearchIndexer::createsearchindex);
    }
    pageFolder_ =
        parts_.folders->tempData / safepath::fromGbk(parts_.state->bookId + "") / "searchindex";
    if (!walkFrom(0)) {
        current_ = -1;
        parts_.status->clearLine();
        parts_.notices->mymessage(QString::fromUtf8(search::kAllIndexedText));
    }
}

// Returns true once a page load is under way, and false when the end of the catalog is reached. An
// entry with no data file, or whose extraction fails, is skipped after current_ and the busy state
// are already set.
bool SearchIndexer::walkFrom(std::size_t start) {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book) return false;
    const fs::path& working = parts_.session->folder();
    for (std::size_t i = start; i < book->tree.size(); ++i) {
        catalog::CatalogNode* node = book->tree.nodeAt(i);
        if (!isPageKind(node->record().contentKind()) ||
            !search::needsSearchText(*node, working, false))
            continue;
        current_ = static_cast<int>(i);
        parts_.status->showLine(
            searchtexts::indexProgress(static_cast<int>(i), fromGbk(node->name())));
        parts_.window->setCursor(Qt::BusyCursor);
        parts_.workArea->setEnabled(false);
        update();
        // The page as a local file, its frames removed so that nothing waits for them.
        auto dataFile = store::dataFilePath(working, node->record());
        if (!dataFile) continue;
        const std::string ext =
            node->record().contentKind() == catalog::kind::Mht ? ".mht" : ".htm";
        const fs::path target = pageFolder_ / safepath::fromGbk(node->record().entryId() + ext);
        std::error_code ec;
        fs::create_directories(pageFolder_, ec);
        store::CurrentEntry scratch;
        const auto got =
            store::getcomfile(target, *dataFile, store::GetPurpose::extract, scratch, book->keys);
        if (!got.status || got.result.empty() || !fs::is_regular_file(got.result, ec)) continue;
        view::deletehtmlmark1(got.result, "<iframe ");
        view::deletehtmlmark1(got.result, "</iframe");
        // Set before the load starts so that exactly one of the two triggers reads the page.
        waiting_ = true;
        page_->setUrl(QUrl::fromLocalFile(QString::fromStdString(got.result.string())));
        timer_.start();
        return true;
    }
    return false;
}

// The load signal and the timer both arrive here. waiting_ lets only the first one proceed, and
// stopping the timer keeps it from firing after a load. The text answer arrives later on the UI
// thread.
void SearchIndexer::createsearchindex() {
    timer_.stop();
    if (!waiting_ || current_ < 0 || !page_) return;
    waiting_ = false;
    // The text loaded so far, when the page took longer than the timer.
    page_->runJavaScript(QString::fromLatin1(kBodyText),
                         [this](const QVariant& v) { finishEntry(v.toString()); });
}

// Saves the text and counts it, then continues from the next index. The run completes at the end
// of the catalog or when no further page needs text.
void SearchIndexer::finishEntry(const QString& text) {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book || current_ < 0) return;
    const auto index = static_cast<std::size_t>(current_);
    if (catalog::CatalogNode* node = book->tree.nodeAt(index)) {
        const Status st =
            search::savesearchdataweb(*book, *node, index, parts_.session->folder(), toGbk(text));
        if (!st) {
            // A file error ends the walk; what was written stays.
            parts_.notices->reportError(0, toGbk(QString::fromStdString(st.message())));
            Completesearchindex();
            return;
        }
        ++written_;
    }
    if (index + 1 >= book->tree.size() || !walkFrom(index + 1)) Completesearchindex();
}

// Restores the window, deletes the extracted pages, saves the catalog and reports the count before
// asking about upload; Yes emits uploadRequested.
void SearchIndexer::Completesearchindex() {
    current_ = -1;
    waiting_ = false;
    timer_.stop();
    parts_.window->unsetCursor();
    parts_.workArea->setEnabled(true);
    parts_.status->clearLine();
    std::error_code ec;
    fs::remove_all(pageFolder_, ec);
    update();
    if (saveCatalog_) saveCatalog_();
    emit finished(written_);
    const auto answer = askQuestion(parts_.window, parts_.notices->caption(),
                                    QString::fromUtf8(search::kIndexDoneQuestion),
                                    QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) emit uploadRequested();
}

// Covers the selected entry's branch, the range scanRange gives with scope on. It first checks
// that some document entry in that range needs text, so a fully indexed branch gets only a notice.
void SearchIndexer::wordIndexClick() {
    catalog::CatalogBook* book = parts_.session->book();
    const int selected = parts_.session->current();
    if (!authoring(parts_) || current_ >= 0 || !book || selected < 0) return;
    const auto range = search::scanRange(book->tree, selected, true);
    if (!range) return;
    bool any = false;
    for (std::size_t i = range->first; i <= range->last; ++i)
        any |= search::needsSearchText(*book->tree.nodeAt(i), parts_.session->folder(), true) &&
               search::isDocumentKind(book->tree.nodeAt(i)->record().contentKind());
    if (!any) {
        parts_.notices->mymessage(QString::fromUtf8(search::kWordAllIndexedText));
        return;
    }
    // The selection is stored in current_ only so that both commands stay disabled until the
    // background build ends.
    current_ = selected;
    update();
    parts_.workArea->setEnabled(false);
    parts_.window->setCursor(Qt::BusyCursor);
    const fs::path scratch = parts_.folders->tempWork / "wordindex";
    const fs::path working = parts_.session->folder();
    auto office = std::make_shared<search::OfficeText>(fs::path(), scratch / "office");
    runInBackground<search::IndexResult>(
        this,
        [book, working, scratch, office, range = *range] {
            // Only document texts are built, with pages off. Office conversion works under the
            // scratch folder, which is removed before the result returns.
            search::IndexOptions options;
            options.pages = false;
            options.documents = true;
            options.office = office.get();
            options.scratch = scratch / "doc";
            options.range = range;
            auto r = search::buildSearchTexts(*book, working, options);
            std::error_code ec;
            fs::remove_all(scratch, ec);
            return r;
        },
        [this](search::IndexResult& r) {
            current_ = -1;
            parts_.workArea->setEnabled(true);
            parts_.window->unsetCursor();
            update();
            if (saveCatalog_) saveCatalog_();
            // Each warning is reported separately. The run does not stop because of them.
            for (const std::string& w : r.warnings)
                parts_.notices->reportError(0, toGbk(QString::fromStdString(w)));
            written_ = static_cast<int>(r.written);
            emit finished(written_);
        });
}

// The index is captured and the node is looked up again in the callback, because the book may
// change before the script answers. A successful save marks the changes as not uploaded.
void SearchIndexer::rebuildShownPage() {
    catalog::CatalogBook* book = parts_.session->book();
    const int index = parts_.session->current();
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!authoring(parts_) || !book || !node || !isPageKind(node->record().contentKind())) return;
    // After "确认修改" the page view shows the confirmed page: its body text is the new index.
    QWebEnginePage* page = parts_.content->pageView()->webView()->page();
    page->runJavaScript(QString::fromLatin1(kBodyText), [this, index](const QVariant& v) {
        catalog::CatalogBook* b = parts_.session->book();
        catalog::CatalogNode* n = b ? b->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
        if (!n) return;
        if (search::savesearchdataweb(*b, *n, static_cast<std::size_t>(index),
                                      parts_.session->folder(), toGbk(v.toString())))
            parts_.state->changesNotUploaded = 1;
    });
}

} // namespace qk::ui
