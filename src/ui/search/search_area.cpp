/*
 * Builds the search tab's panel inside page 2 of the catalog pane and connects its buttons, result
 * views, jump box and address bar to the book session and the content area. A search runs from
 * Button1Click into startSearch. Name and attribute searches finish at once, while a full-text
 * search runs in a background task that a shared flag can cancel. finishSearch then fills a flat
 * list or a tree and opens the first hit. Rich text is marked by selecting the query in the
 * editor; a web page is marked by htmlfindtxt when its load is reported, but only if
 * cameFromSearch_ is set. The text cache is cleared whenever a book opens or closes.
 */
#include "ui/search/search_area.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>

#include "catalog/content_kinds.h"
#include "online/download/online_book.h"
#include "search/query_terms.h"
#include "search/web_search.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_icons.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/login/background_task.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/reader/reader_session.h"
#include "ui/search/reader_entry_files.h"
#include "ui/search/search_indexer.h"
#include "ui/search/search_panel.h"
#include "ui/search/search_texts.h"
#include "ui/search/split_panel.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace fs = std::filesystem;
using search::SearchMode;

namespace {

// Display settings record: "16.搜索列表显示(默认树形)", "29.不在搜索选择项里显示文档属性" and the
// literal-plus flag of the marking.
constexpr std::size_t kListSettingOffset = 1066;
constexpr std::size_t kNoAttributesOffset = 1116;
constexpr std::size_t kLiteralPlusOffset = 1106;
// Index of the search page in the catalog pane's page control; htmlfindtxt marks a page only while
// this tab is the current one.
constexpr int kSearchTab = 1; // TabSheet2
// Milliseconds between opening a tree hit and selecting the full-text query in its rich text.
constexpr int kTreeHitDelayMs = 200;

// Marks every occurrence of the terms (case ignored) red on dark blue, selects the first of the
// first term and scrolls it near the top; answers the count.
constexpr const char* kMarkScript = R"JS(
(function(terms) {
  var body = document.body, count = 0, first = null;
  if (!body) return 0;
  terms.forEach(function(term) {
    if (!term) return;
    var lower = term.toLowerCase(), nodes = [];
    var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, null);
    while (walker.nextNode()) nodes.push(walker.currentNode);
    nodes.forEach(function(node) {
      var parent = node.parentNode;
      if (!parent || parent.nodeName == 'SCRIPT' || parent.nodeName == 'STYLE') return;
      var text = node.nodeValue, low = text.toLowerCase(), at = low.indexOf(lower), pos = 0;
      if (at < 0) return;
      var frag = document.createDocumentFragment();
      while (at >= 0) {
        frag.appendChild(document.createTextNode(text.substring(pos, at)));
        var span = document.createElement('span');
        span.className = 'qkfindtxt';
        span.style.color = 'rgb(255, 0, 0)';
        span.style.backgroundColor = 'rgb(10, 36, 106)';
        span.textContent = text.substr(at, term.length);
        frag.appendChild(span);
        if (!first) first = span;
        ++count;
        pos = at + term.length;
        at = low.indexOf(lower, pos);
      }
      frag.appendChild(document.createTextNode(text.substring(pos)));
      parent.replaceChild(frag, node);
    });
  });
  if (first) {
    window.scrollTo(0, 0);
    var range = document.createRange();
    range.selectNodeContents(first);
    var sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    var top = first.getBoundingClientRect().top;
    if (top >= 2) window.scrollBy(0, Math.max(0, top - 40));
  }
  return count;
})(%1)
)JS";

// Entries of these kinds show in the text editor, which is where findrich1 looks for the query.
bool isRichKind(int kind) {
    return kind == catalog::kind::RichText || kind == catalog::kind::PlainText;
}

} // namespace

// The panel goes into the catalog pane's page at index 2, which must already have a layout. Both
// the search button and Enter in the query box lead to Button1Click.
SearchArea::SearchArea(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {
    QWidget* page = parts_.catalog->page(2);
    panel_ = new SearchPanel(page);
    page->layout()->addWidget(panel_);

    connect(panel_->searchButton(), &QPushButton::clicked, this, &SearchArea::Button1Click);
    connect(panel_->query(), &QLineEdit::returnPressed, this, &SearchArea::Button1Click);
    connect(panel_->cancelButton(), &QPushButton::clicked, this, &SearchArea::cancelSearch);
    connect(panel_->resultList(), &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { getListBox1(item->data(Qt::UserRole).toInt()); });
    connect(panel_->resultTree(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { seTreeChange(item); });
    connect(panel_->jumpBox(), &QLineEdit::returnPressed, this, &SearchArea::jumpTo);
    connect(panel_->addressBar(), &QLineEdit::returnPressed, this, &SearchArea::urlbClick);
    connect(panel_, &SearchPanel::shown, this, &SearchArea::tabShown);
    connect(panel_, &SearchPanel::hidden, this, &SearchArea::tabHidden);

    // Any real page load tries to mark the query. htmlfindtxt itself returns at once unless the
    // load followed a full-text hit.
    connect(parts_.content->pageView(), &WebPageView::loadReported, this,
            [this](const QString& address) {
                if (!address.isEmpty() && address != QLatin1String("about:blank")) htmlfindtxt();
            });
    BookSession* session = parts_.session;
    // A new book starts with an empty text cache, and its mode box is rebuilt from that book's
    // display settings.
    connect(session, &BookSession::bookOpened, this, [this] {
        cache_.clear();
        applyBookSettings();
    });
    // Closing a book stops any running walk and drops the cache and the results, because their
    // indexes refer to the old catalog.
    connect(session, &BookSession::bookClosing, this, [this] {
        cancelSearch();
        cache_.clear();
        panel_->resultList()->clear();
        panel_->resultTree()->clear();
    });

    indexer_ = new SearchIndexer(parts_, hooks_.saveCatalog, this);
    split_ = new SplitPanel(parts_, hooks_.saveCatalog);
}

SearchArea::~SearchArea() {
    // Tells a full-text walk that is still in progress to stop.
    if (cancel_) *cancel_ = true;
}

// The mode is read from the item data, not from the row. An empty box has no current data and
// falls back to Name.
SearchMode SearchArea::currentMode() const {
    const QVariant v = panel_->modeBox()->currentData();
    return v.isValid() ? static_cast<SearchMode>(v.toInt()) : SearchMode::Name;
}

std::string SearchArea::queryGbk() const {
    return toGbk(panel_->query()->text());
}

// The settings record is read again on every call. With no folder or no settings file, the setting
// counts as off.
bool SearchArea::listSetting() const {
    const fs::path& folder = parts_.session->folder();
    std::error_code ec;
    if (folder.empty() || !fs::exists(displaySettingsFile(folder), ec)) return false;
    return readsoftinis(displaySettingsFile(folder)).bytes.at(kListSettingOffset) != 0;
}

bool SearchArea::literalPlus() const {
    const fs::path& folder = parts_.session->folder();
    std::error_code ec;
    if (folder.empty() || !fs::exists(displaySettingsFile(folder), ec)) return false;
    return readsoftinis(displaySettingsFile(folder)).bytes.at(kLiteralPlusOffset) != 0;
}

void SearchArea::applyBookSettings() {
    // "29.不在搜索选择项里显示文档属性" (on unless the book's record says otherwise) takes the four
    // attribute modes out of the box.
    bool noAttributes = true;
    const fs::path& folder = parts_.session->folder();
    std::error_code ec;
    // With no folder or no settings file, noAttributes stays true, so the attribute modes are
    // hidden.
    if (!folder.empty() && fs::exists(displaySettingsFile(folder), ec))
        noAttributes = readsoftinis(displaySettingsFile(folder)).bytes.at(kNoAttributesOffset) != 0;
    QComboBox* box = panel_->modeBox();
    // The mode is read before the box is cleared so that the selection survives the rebuild. If it
    // was an attribute mode that is now hidden, findData answers -1 and the first item is chosen.
    const SearchMode keep = currentMode();
    box->clear();
    const QStringList items = searchtexts::modes();
    for (int i = 0; i < items.size(); ++i) {
        const auto mode = static_cast<SearchMode>(i);
        const bool attribute = mode >= SearchMode::IssuingUnit && mode <= SearchMode::FileStatus;
        if (attribute && noAttributes) continue;
        // The item data is the mode's position in modes(), so a mode after FileStatus keeps its
        // own value even when the hidden rows shift its row number.
        box->addItem(items[i], i);
    }
    const int at = box->findData(static_cast<int>(keep));
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// With a reader session open, entry files are read through the reader's book; otherwise they come
// from the session's working folder.
std::unique_ptr<search::EntryFiles> SearchArea::entryFiles() const {
    if (ReaderSession* reader = parts_.session->reader())
        return std::make_unique<ReaderEntryFiles>(reader->book());
    return std::make_unique<search::LocalEntryFiles>(parts_.session->folder());
}

void SearchArea::Button1Click() {
    // A second search cannot start while a full-text walk is running.
    if (running_) return;
    const std::string raw = queryGbk();
    if (gbk::trim(raw).empty()) {
        parts_.notices->mymessage(searchtexts::emptyQuery());
        panel_->query()->setFocus();
        return;
    }
    // The network choice or the Network mode sends the raw query text to websearch instead of the
    // catalog.
    if (panel_->networkChoice()->isChecked() || currentMode() == SearchMode::Network) {
        websearch(panel_->query()->text());
        return;
    }
    catalog::CatalogBook* book = parts_.session->book();
    if (!book || book->tree.empty()) return;
    // Cleared so that a name search leaves no full-text marking behind; startSearch sets it again
    // for full text.
    markQuery_.clear();
    // useListView chooses the flat list or the tree from the catalog size and the book's list
    // setting.
    startSearch(search::useListView(book->tree.size(), listSetting()));
}

void SearchArea::startSearch(bool list) {
    catalog::CatalogBook* book = parts_.session->book();
    const std::string raw = queryGbk();
    const SearchMode mode = currentMode();
    const bool scope = panel_->scopeBox()->isChecked();
    const auto range = search::scanRange(book->tree, parts_.session->current(), scope);
    // With no range there is no search, and the views keep what they showed.
    if (!range) return;
    // The list view compares initials whatever the pinyin option says.
    const bool initials = search::initialsFlag(raw) && (list || panel_->pinyinBox()->isChecked());
    const std::string query = search::prepareQuery(raw);
    // lastMode_ gates htmlfindtxt, and markQuery_ is what openHit and findrich1 select. Only a
    // full-text search sets the latter.
    lastMode_ = mode;
    if (mode == SearchMode::FullText) markQuery_ = query;
    if (list) {
        panel_->showList();
        panel_->resultList()->clear();
    } else {
        panel_->showTree();
        panel_->resultTree()->clear();
    }

    // These are shared pointers because the background task keeps them alive after this method
    // returns. The text source is given cache_ as its cache.
    auto files = std::shared_ptr<search::EntryFiles>(entryFiles());
    auto texts = std::make_shared<search::FullTextSource>(*files, book->keys, &cache_);
    auto matcher = std::make_shared<search::EntryMatcher>(mode, query, initials, texts.get());
    const catalog::CatalogTree* tree = &book->tree;

    if (mode != SearchMode::FullText) {
        // Names and attributes take milliseconds even for the largest catalog.
        if (list) {
            auto r = search::listSearch(*tree, *range, *matcher);
            finishSearch(true, std::move(r.hits), {}, r.completed);
        } else {
            auto r = search::treeSearch(*tree, *range, *matcher);
            finishSearch(false, {}, std::move(r.roots), r.completed);
        }
        return;
    }

    // The full-text walk runs off the UI thread; the catalog and the content stay disabled so
    // nothing changes the book meanwhile.
    // The tree's order is made fresh here, so the worker only reads it.
    (void)tree->order();
    // Each walk gets a fresh flag. The finish callback resets cancel_ only while it still holds
    // this walk's flag.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    setBusy(true);
    QPointer<QLabel> progress = panel_->progressText();
    // Progress is posted at most once every 40 ms. lastPost starts at the clock's epoch, so the
    // first call always posts.
    auto lastPost = std::make_shared<std::chrono::steady_clock::time_point>();
    search::SearchControl control;
    control.cancelled = [cancel] { return cancel->load(); };
    // This runs on the worker thread. The label is updated by a queued call on the UI thread, and
    // the QPointer skips the update if the label is gone.
    control.progress = [progress, lastPost](std::size_t index, const catalog::CatalogNode& node) {
        const auto now = std::chrono::steady_clock::now();
        if (now - *lastPost < std::chrono::milliseconds(40)) return;
        *lastPost = now;
        const QString text = searchtexts::progress(static_cast<int>(index), fromGbk(node.name()));
        QMetaObject::invokeMethod(
            progress.data(),
            [progress, text] {
                if (progress) progress->setText(text);
            },
            Qt::QueuedConnection);
    };
    // Only the member chosen by list is filled.
    struct Outcome {
        search::ListResult list;
        search::TreeResult tree;
    };
    running_ = true;
    runInBackground<std::shared_ptr<Outcome>>(
        this,
        [tree, range = *range, matcher, texts, files, control, list] {
            auto out = std::make_shared<Outcome>();
            if (list)
                out->list = search::listSearch(*tree, range, *matcher, control);
            else
                out->tree = search::treeSearch(*tree, range, *matcher, control);
            return out;
        },
        [this, list, cancel](std::shared_ptr<Outcome>& out) {
            running_ = false;
            if (cancel == cancel_) cancel_.reset();
            setBusy(false);
            if (!out) return;
            if (list)
                finishSearch(true, std::move(out->list.hits), {}, out->list.completed);
            else
                finishSearch(false, {}, std::move(out->tree.roots), out->tree.completed);
        });
}

// The cancel button is not in this list, so it stays usable during a walk.
void SearchArea::setBusy(bool busy) {
    panel_->progressPanel()->setVisible(busy);
    if (busy) panel_->progressText()->setText(QString());
    for (QWidget* w :
         {static_cast<QWidget*>(parts_.content),
          static_cast<QWidget*>(parts_.catalog->catalogTree()),
          static_cast<QWidget*>(panel_->query()), static_cast<QWidget*>(panel_->searchButton()),
          static_cast<QWidget*>(panel_->modeBox()), static_cast<QWidget*>(panel_->resultList()),
          static_cast<QWidget*>(panel_->resultTree())})
        w->setEnabled(!busy);
    if (QMenuBar* bar = parts_.window->menuBar()) bar->setEnabled(!busy);
    if (busy)
        parts_.window->setCursor(Qt::BusyCursor);
    else
        parts_.window->unsetCursor();
}

void SearchArea::cancelSearch() {
    // Only raises the flag. The worker stops at its next check, and the finish callback then shows
    // the hits found so far with completed false.
    if (cancel_) *cancel_ = true;
    panel_->progressPanel()->hide();
}

// Hits whose index no longer has a node are skipped. Sorting is turned off so that the list keeps
// the scan order.
void SearchArea::finishSearch(bool list, std::vector<std::size_t> hits,
                              std::vector<std::unique_ptr<search::ResultNode>> roots,
                              bool completed) {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book) return;
    const std::string query = search::prepareQuery(queryGbk());
    bool empty = true;
    if (list) {
        QListWidget* box = panel_->resultList();
        box->setSortingEnabled(false);
        for (std::size_t i : hits) {
            const catalog::CatalogNode* node = book->tree.nodeAt(i);
            if (!node) continue;
            auto* item = new QListWidgetItem(fromGbk(node->name()), box);
            item->setData(Qt::UserRole, static_cast<int>(i));
        }
        empty = box->count() == 0;
        if (!empty) {
            box->setCurrentRow(0);
            getListBox1(static_cast<int>(hits.front()));
        }
    } else {
        fillTree(roots);
        // Recording the query here lets getListBox1 tell whether the query changed since these
        // results were made.
        lastQuery_ = query;
        empty = roots.empty();
    }
    // An empty result goes to the network search when the fallback box is checked. Otherwise the
    // "no record" notice appears only after a completed walk, so a cancelled walk that found
    // nothing stays silent.
    const bool fallback = panel_->networkFallbackBox()->isChecked();
    if (empty && fallback) {
        websearch(panel_->query()->text());
    } else if (empty && completed) {
        parts_.notices->mymessage(searchtexts::noRecord());
    }
    emit searchFinished();
}

// Walks depth-first with an explicit stack, pushing children in reverse so they pop in their
// original order. Example: roots A and B are pushed as B, A, so A pops first. Its children C and D
// are pushed as D, C, so C becomes A's first child before B is reached.
void SearchArea::fillTree(const std::vector<std::unique_ptr<search::ResultNode>>& roots) {
    QTreeWidget* view = panel_->resultTree();
    catalog::CatalogBook* book = parts_.session->book();
    // Top-level items are gathered and added in one call while repainting is off.
    view->setUpdatesEnabled(false);
    view->clear();
    // Iteratively, so a deep catalog cannot exhaust the stack.
    std::vector<std::pair<const search::ResultNode*, QTreeWidgetItem*>> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.emplace_back(it->get(), nullptr);
    std::vector<QTreeWidgetItem*> tops;
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        const catalog::CatalogNode* entry = book->tree.nodeAt(node->index);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
        if (!parent) tops.push_back(item);
        item->setText(0, entry ? fromGbk(entry->name()) : QString());
        item->setData(0, Qt::UserRole, static_cast<int>(node->index));
        if (entry) item->setIcon(0, CatalogIcons::instance().icon(entry->imageIndex));
        for (auto c = node->children.rbegin(); c != node->children.rend(); ++c)
            stack.emplace_back(c->get(), item);
    }
    view->addTopLevelItems(QList<QTreeWidgetItem*>(tops.begin(), tops.end()));
    view->expandAll();
    view->setUpdatesEnabled(true);
    if (QTreeWidgetItem* first = view->topLevelItem(0)) {
        view->setCurrentItem(first);
        // Set before openHit so that the page-load handler marks this hit.
        cameFromSearch_ = true;
        openHit(first->data(0, Qt::UserRole).toInt());
    }
}

// An entry that is already current is not selected again. If the selection fails, cameFromSearch_
// is cleared so that an unrelated later load is not marked. Rich text gets the full-text query
// selected after a delay; pages are marked when their load is reported.
void SearchArea::openHit(int index) {
    BookSession* session = parts_.session;
    if (session->current() != index && session->select(index) != BookSession::SelectResult::Shown) {
        cameFromSearch_ = false;
        return;
    }
    const catalog::CatalogNode* node = session->currentNode();
    if (node && isRichKind(node->record().contentKind()) && !markQuery_.empty())
        QTimer::singleShot(kTreeHitDelayMs, this, [this] { findrich1(); });
}

// The entry is selected only when the index or the prepared query differs from the last one;
// clicking the current hit again just selects the text again. A new selection clears the
// occurrence count left in the tooltip.
void SearchArea::getListBox1(int index) {
    const std::string query = search::prepareQuery(queryGbk());
    BookSession* session = parts_.session;
    if (index != session->current() || query != lastQuery_) {
        panel_->query()->setToolTip(QString());
        cameFromSearch_ = true;
        if (session->select(index) != BookSession::SelectResult::Shown) {
            cameFromSearch_ = false;
            return;
        }
    }
    const catalog::CatalogNode* node = session->currentNode();
    // Unlike openHit, this does not require a full-text query; findrich1 falls back to the query
    // box.
    if (node && isRichKind(node->record().contentKind())) findrich1();
    lastQuery_ = query;
}

void SearchArea::seTreeChange(QTreeWidgetItem* item) {
    // Clicks are ignored during a walk and on the entry that is already shown.
    if (!item || running_) return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index == parts_.session->current()) return;
    cameFromSearch_ = true;
    openHit(index);
}

// Uses the full-text query when one is set, otherwise the prepared text of the query box. The
// search starts at position 0 with QTextDocument's default flags. Returns false when the query is
// empty or not found.
bool SearchArea::findrich1() {
    const std::string& query = markQuery_.empty() ? search::prepareQuery(queryGbk()) : markQuery_;
    if (query.empty()) return false;
    QTextEdit* editor = parts_.content->textView()->editor();
    const QString text = fromGbk(query);
    QTextCursor found = editor->document()->find(text, 0);
    if (found.isNull()) return false;
    editor->setFocus();
    editor->setTextCursor(found);
    editor->ensureCursorVisible();
    return true;
}

void SearchArea::htmlfindtxt() {
    // Marks once per opened hit. cameFromSearch_ is cleared before the script runs, so later loads
    // in the same view are not marked.
    if (!cameFromSearch_) return;
    if (lastMode_ != SearchMode::FullText ||
        parts_.catalog->pageControl()->currentIndex() != kSearchTab ||
        panel_->query()->text().trimmed().isEmpty())
        return;
    cameFromSearch_ = false;
    // The terms come from getfindstr on the upper-cased query, with the literal-plus setting
    // passed through. They are embedded in the script as a compact JSON array, so quotes in a term
    // stay inside the string values.
    const std::string upper = toGbk(panel_->query()->text().toUpper());
    QJsonArray terms;
    for (const std::string& t : search::getfindstr(upper, literalPlus()))
        terms.append(fromGbk(t));
    const QString js =
        QString::fromUtf8(kMarkScript)
            .arg(QString::fromUtf8(QJsonDocument(terms).toJson(QJsonDocument::Compact)));
    // The script answers asynchronously, so these guards skip the callback if the query box or
    // this object has been destroyed by then.
    QPointer<QLineEdit> box = panel_->query();
    QPointer<SearchArea> self = this;
    parts_.content->pageView()->webView()->page()->runJavaScript(
        js, [box, self](const QVariant& v) {
            if (!box || !self) return;
            const int count = v.toInt();
            box->setToolTip(searchtexts::keywordCount(count));
            if (box->isVisible())
                QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box);
            emit self->pageMarked(count);
        });
}

// A reader's book folder address wins over the hook's server base. With neither, the base is
// empty.
std::string SearchArea::portal() const {
    std::string base = hooks_.serverBase ? hooks_.serverBase() : std::string();
    if (ReaderSession* reader = parts_.session->reader())
        base = reader->book().state().paths.bookFolderAddress();
    return search::portalSearchAddress(base);
}

void SearchArea::websearch(const QString& query) {
    std::string bookId = parts_.state->bookId;
    const std::string portal = this->portal();
    const std::string address =
        search::websearchAddress(toGbk(query), portal, bookId, parts_.state->userName);
    // Recorded before navigating; lastAddress() reports this value.
    lastAddress_ = QString::fromStdString(address);
    WebPageView* page = parts_.content->pageView();
    page->bringToFront();
    page->navigate(address);
}

// The trimmed text is written back into the bar, and design mode is switched off before navigating
// away.
void SearchArea::urlbClick() {
    QLineEdit* bar = panel_->addressBar();
    const QString text = bar->text().trimmed();
    bar->setText(text);
    if (text.isEmpty()) return;
    const std::string target = search::addressBarTarget(toGbk(text), portal());
    lastAddress_ = QString::fromStdString(target);
    WebPageView* page = parts_.content->pageView();
    if (page->designMode()) page->setDesignMode(false);
    page->bringToFront();
    page->navigate(target);
}

// The box is 1-based: in a 10-entry catalog, 1 selects index 0 and 10 selects index 9. 11, 0 and
// any non-number are ignored.
void SearchArea::jumpTo() {
    bool ok = false;
    const int number = panel_->jumpBox()->text().trimmed().toInt(&ok);
    catalog::CatalogBook* book = parts_.session->book();
    if (!ok || !book || number < 1 || static_cast<std::size_t>(number) > book->tree.size()) return;
    parts_.session->select(number - 1);
}

void SearchArea::tabShown() {
    catalog::CatalogBook* book = parts_.session->book();
    const std::size_t count = book ? book->tree.size() : 0;
    // Results are cleared when the catalog size changed while the tab was hidden, because their
    // stored indexes may now point at other entries. A running walk keeps its views.
    if (count != countWhenHidden_ && !running_) {
        panel_->resultList()->clear();
        panel_->resultTree()->clear();
    }
    panel_->query()->setFocus();
}

void SearchArea::tabHidden() {
    catalog::CatalogBook* book = parts_.session->book();
    countWhenHidden_ = book ? book->tree.size() : 0;
}

} // namespace qk::ui
