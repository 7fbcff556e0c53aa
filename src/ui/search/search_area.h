#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/catalog_search.h"
#include "search/full_text.h"
#include "ui/main/window_parts.h"

class QTreeWidgetItem;

namespace qk::ui {

class SearchPanel;
class SearchIndexer;
class SplitPanel;

// The search tab and what belongs to it: the catalog and full-text search (`Button1Click`,
// `softsearch`, `setreesearch`), opening hits (`getListBox1`, `seTreeChange`), marking the
// query in the opened entry (`findrich1`, `htmlfindtxt`), the network search and the address
// bar (`websearch`, `urlbClick`), the jump box, the search index commands and the document
// splitting panel. A full-text walk runs off the UI thread; the window stays responsive and
// "取消" ends it, keeping the hits found so far. Each entry's text is cached for the open book.
class SearchArea : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The server base of the book portal (author login or online book), empty when none.
        std::function<std::string()> serverBase;
        std::function<bool()> saveCatalog; // reports its own failure
    };

    SearchArea(WindowParts parts, Hooks hooks);
    ~SearchArea() override;

    SearchPanel* panel() const { return panel_; }
    SearchIndexer* indexer() const { return indexer_; }
    SplitPanel* splitPanel() const { return split_; }
    search::TextCache& textCache() { return cache_; }
    bool running() const { return running_; }
    // The address the last network search or address-bar entry went to (UTF-8).
    const QString& lastAddress() const { return lastAddress_; }

    void Button1Click();
    void websearch(const QString& query);
    void urlbClick();
    // Selects the query in the shown rich-text entry.
    bool findrich1();
    void cancelSearch();

signals:
    // A search ended (its results are shown).
    void searchFinished();
    // The marking of a page ended with `count` occurrences.
    void pageMarked(int count);

private:
    search::SearchMode currentMode() const;
    std::string queryGbk() const;
    bool listSetting() const;
    bool literalPlus() const;
    void applyBookSettings();
    void startSearch(bool list);
    void finishSearch(bool list, std::vector<std::size_t> hits,
                      std::vector<std::unique_ptr<search::ResultNode>> roots, bool completed);
    void fillTree(const std::vector<std::unique_ptr<search::ResultNode>>& roots);
    void setBusy(bool busy);
    void getListBox1(int index);
    void seTreeChange(QTreeWidgetItem* item);
    void openHit(int index);
    void htmlfindtxt();
    void jumpTo();
    void tabShown();
    void tabHidden();
    std::unique_ptr<search::EntryFiles> entryFiles() const;
    std::string portal() const;

    WindowParts parts_;
    Hooks hooks_;
    SearchPanel* panel_ = nullptr;
    SearchIndexer* indexer_ = nullptr;
    SplitPanel* split_ = nullptr;
    search::TextCache cache_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool running_ = false;
    bool cameFromSearch_ = false;
    std::string lastQuery_;
    std::string markQuery_;
    search::SearchMode lastMode_ = search::SearchMode::Name;
    std::size_t countWhenHidden_ = 0;
    QString lastAddress_;
};

} // namespace qk::ui
