/*
 * Drives an ImportPanel against a test fixture that supplies, through its hooks, the book, the
 * current entry and import settings under a temporary folder, and that collects every outcome
 * reported at the end of an import. The tests cover three cases: a folder import with its progress
 * panel and cancel button, a folder import refused when no file type is checked, and a file import
 * under the current entry. Progress is watched by a zero-interval timer that fires during the
 * synchronous importFolder call, so the test relies on that call running the event loop.
 */
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/import/import_panel.h"
#include "ui/import/import_progress_panel.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
namespace cat = qk::catalog;
using qktest::writeBytes;

namespace {

// Member order matters: dir, book and window are built before the default initialisers of work and
// progress use &window. The panel is made last, in the constructor, once the hooks exist. Qt's
// parent ownership lets window delete work, progress and panel.
struct ImportWindow {
    qktest::TempDir dir;
    cat::CatalogBook book;
    QWidget window;
    QWidget* work = new QWidget(&window);
    qk::ui::ImportProgressPanel* progress = new qk::ui::ImportProgressPanel(&window);
    cat::CatalogNode* current = nullptr;
    std::vector<qk::import::ImportOutcome> finished;
    qk::ui::ImportPanel* panel;

    ImportWindow() {
        qk::ui::ImportPanel::Hooks h;
        h.book = [this] { return &book; };
        h.currentEntry = [this] { return current; };
        // Built anew on each call, with every path inside the temporary folder so nothing outside
        // it is touched.
        h.settings = [this] {
            qk::import::ImportSettings s;
            s.workingFolder = dir.path() / "book";
            s.tempWork = dir.path() / "tmp";
            s.tempData = dir.path() / "tmpdata";
            s.importLog = dir.path() / "home" / "dldata.txt";
            s.add.creator = "ui";
            return s;
        };
        h.onFinished = [this](const qk::import::ImportOutcome& o) { finished.push_back(o); };
        panel = new qk::ui::ImportPanel(h, progress, work, &window);
    }
    fs::path input() const { return dir.path() / "in"; }
    // Child names are stored as GBK and converted to UTF-8 here, in child order, for comparison
    // with string literals.
    std::vector<std::string> names(const cat::CatalogNode* parent) const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            out.push_back(qk::gbk::toUtf8(parent->child(i)->name()));
        return out;
    }
};

TEST(ImportPanelUi, FolderImportShowsProgressAndCancelStopsIt) {
    ImportWindow w;
    // Forty files, t100.txt to t139.txt, give the import enough steps to be cancelled halfway.
    for (int i = 0; i < 40; ++i)
        writeBytes(w.input() / "folder" / ("t" + std::to_string(100 + i) + ".txt"), "text");
    w.window.show();
    // A folder import needs at least one type checked, as the next test shows.
    w.panel->typeBox("CheckBox19")->setChecked(true);
    bool shown = false, workDisabled = false, cancelShown = false;
    int files = 0;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!w.progress->isVisible()) return;
        shown = true;
        workDisabled = !w.work->isEnabled();
        cancelShown = w.progress->cancelButton()->isVisible();
        // Short-circuiting means only ticks showing a .txt caption are counted. Ticks are counted
        // rather than distinct files, so cancel may come after fewer than five files.
        if (w.progress->caption().endsWith(".txt") && ++files == 5)
            w.progress->cancelButton()->click();
    });
    watcher.start();
    auto out = w.panel->importFolder(QString::fromStdString((w.input() / "folder").string()));
    watcher.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(workDisabled);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(w.progress->isVisible());
    EXPECT_TRUE(w.work->isEnabled());
    EXPECT_FALSE(w.panel->running());
    // A cancelled import still reports exactly one outcome.
    ASSERT_EQ(w.finished.size(), 1u);
    // The entries added before "取消" stay.
    ASSERT_EQ(w.book.tree.topLevelCount(), 1u);
    const auto* folder = w.book.tree.topLevel(0);
    EXPECT_EQ(qk::gbk::toUtf8(folder->name()), "folder");
    // Some entries were kept and not all forty, which shows the cancel took effect partway
    // through.
    EXPECT_GE(folder->childCount(), 4u);
    EXPECT_LT(folder->childCount(), 40u);
    EXPECT_EQ(w.names(folder).front(), "t100");
}

TEST(ImportPanelUi, FolderImportWithoutTypesOnlyTellsSo) {
    ImportWindow w;
    uitest::BoxAnswerer answerer;
    // With no type checked, Button28 only shows one message box and adds nothing to the book.
    w.panel->findChild<QPushButton*>("Button28")->click();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("至少要选择某一类型文件导入"));
    EXPECT_TRUE(w.book.tree.empty());
}

TEST(ImportPanelUi, FileImportUnderTheCurrentEntry) {
    ImportWindow w;
    w.current = w.book.tree.insert(nullptr, cat::Attach::Add, "top", cat::EntryRecord::makeNew({}));
    for (const char* n : {"c.txt", "a.txt", "b.txt"})
        writeBytes(w.input() / n, n);
    // Files imported with RadioButton10 checked go under w.current as its children.
    w.panel->findChild<QRadioButton*>("RadioButton10")->setChecked(true);
    auto out = w.panel->importFiles({QString::fromStdString((w.input() / "c.txt").string()),
                                     QString::fromStdString((w.input() / "a.txt").string()),
                                     QString::fromStdString((w.input() / "b.txt").string())});
    EXPECT_EQ(out.added, 3u);
    // Given in the order c, a, b, the entries come out sorted by name and without the extension.
    EXPECT_EQ(w.names(w.current), (std::vector<std::string>{"a", "b", "c"}));
    // File import does not show the cancel button.
    EXPECT_FALSE(w.progress->cancelButton()->isVisible());
}

} // namespace
