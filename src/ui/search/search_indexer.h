#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/main/window_parts.h"

class QAction;
class QWebEnginePage;

namespace qk::ui {

// Search text files from the window: "生成网页全文搜索索引" (`N149Click`) loads each page that
// lacks one, frames stripped, into a hidden browser and writes the text of its body when the
// page has loaded or a second has passed, whichever comes first (`createsearchindex`), then
// asks whether to upload the search data (`Completesearchindex`). "生成当前及子目录word搜索索引"
// indexes the Word documents of the selected branch through LibreOffice. Confirming the edit
// of a page ("确认修改") writes its search text again.
class SearchIndexer : public QObject {
    Q_OBJECT
public:
    SearchIndexer(WindowParts parts, std::function<bool()> saveCatalog, QObject* parent);
    ~SearchIndexer() override;

    void N149Click();
    void createsearchindex();
    void Completesearchindex();
    void wordIndexClick();
    // The entry being indexed, -1 when no indexing runs.
    int current() const { return current_; }
    int written() const { return written_; }

signals:
    void finished(int written);
    // The author said Yes to uploading the search data.
    void uploadRequested();

private:
    void update();
    bool walkFrom(std::size_t start);
    void finishEntry(const QString& text);
    void rebuildShownPage();

    WindowParts parts_;
    std::function<bool()> saveCatalog_;
    std::unique_ptr<QWebEnginePage> page_;
    QTimer timer_;
    QAction* action_ = nullptr;
    QAction* wordAction_ = nullptr;
    int current_ = -1;
    int written_ = 0;
    bool waiting_ = false;
    std::filesystem::path pageFolder_;
};

} // namespace qk::ui
