#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <string>

#include "content_book_fixture.h"
#include "ui/content/content_area.h"
#include "ui/links/page_commands.h"
#include <memory>
#include <vector>

class QWebEngineView;

// Pages made for the page tests, and a content area that shows them in the real web engine.
namespace pagetest {

// A GBK page "<folder>/<name>.htm" with `bodyUtf8` as its body (and `headUtf8` in its head).
std::filesystem::path writePage(const std::filesystem::path& folder, const std::string& name,
                                const std::string& bodyUtf8, const std::string& headUtf8 = {});

// Runs a script in the shown page and waits for its result.
QVariant runJs(QWebEngineView* view, const QString& js);

// The centre of the element with `id` in view coordinates (nullopt-like (-1,-1) when missing).
QPoint elementCentre(QWebEngineView* view, const QString& id);

// A real left click on the element with `id` (through the engine's input widget).
bool clickElement(QWebEngineView* view, const QString& id);

// Waits until the page with `text` in its body is loaded and its load report handled.
bool waitForPageText(QWebEngineView* view, const QString& text, int timeoutMs = 30000);

// The content area of the tests, shown at a fixed size.
struct PageArea {
    explicit PageArea(contenttest::TestBook& b);
    void open(qk::ui::ContentBook cb);
    // treeChange and wait until the display is done.
    bool show(int index);
    QWebEngineView* web() const;

    contenttest::TestBook& book;
    contenttest::ScriptedAsker asker;
    qk::ui::ContentArea area;
};

// A content area with the page commands wired to the test book (as the main window wires
// them, with the catalog saves and displays recorded).
struct PageRig {
    explicit PageRig(contenttest::TestBook& b);
    contenttest::TestBook& book;
    PageArea a;
    std::unique_ptr<qk::ui::PageCommands> commands;
    int catalogSaves = 0;
    std::vector<int> shown;
    std::vector<QString> messages;
};

} // namespace pagetest
