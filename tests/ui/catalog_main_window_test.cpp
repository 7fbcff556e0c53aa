// The catalog and property panel inside the program's main window: a small book built through
// the real actions with the content each new entry gets, and what "确定" in the property panel
// stores beyond the record (address page, linked file, program link, music, default icons).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/entry_extras_file.h"
#include "catalog/editing/tree_walk.h"
#include "import/entry_content.h"
#include "program_start_fixture.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/properties/property_panel_widget.h"
#include "ui_test_support.h"
#include "view/content_kind.h"

namespace fs = std::filesystem;

namespace {

using qk::catalog::CatalogNode;

// Catalog names are held as GBK bytes, so they are turned into UTF-8 here to compare them with the
// UTF-8 literals in these tests.
std::string u8(const CatalogNode* n) {
    return qk::gbk::toUtf8(n->name());
}

// The error_code overload reports a missing or unreadable file through ec instead of throwing, and
// 0 is returned then, so a size check such as EXPECT_GT(sizeOf(...), kPayloadOffset) fails plainly
// instead of ending the test with an exception.
std::uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// A file's modification time as the record keeps times ("yyyy-mm-dd hh:nn:ss", local).
std::string localTimeText(const fs::path& p) {
    // file_clock and system_clock need not share an epoch, so the write time goes through to_sys
    // before it becomes a time_t; the cast drops any precision finer than system_clock's tick.
    const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(p));
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    // localtime_r fills tm in place with local time, matching the local times the record keeps.
    std::tm tm{};
    localtime_r(&t, &tm);
    // The formatted text is 19 characters plus its terminator, well inside 32 bytes.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Each test gets a fresh temp environment, a one-entry book saved to disk and a running program
// opened on that folder; TearDown closes the window and waits for finished, so the catalog is
// written while the temp folder still exists.
class CatalogMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "smallbook";
        fs::create_directories(folder);
        // A book with one entry to start from.
        qk::catalog::CatalogBook book;
        qk::catalog::EntryRecord rec;
        // A fixed id gives the single starting entry a known identity; the tests themselves reach
        // it by its name "开始".
        rec.setEntryId("{start-entry}");
        book.tree.insert(nullptr, qk::catalog::Attach::Add, qk::gbk::fromUtf8("开始"), rec);
        book.markChanged();
        ASSERT_TRUE(uitest::saveBookFolder(book, folder));

        qk::ui::QkbookApp::Options options;
        options.programFile = fs::path(uitest::programPath().toStdString());
        options.bookFolder = QString::fromStdString(folder.string());
        app = std::make_unique<qk::ui::QkbookApp>(options);
        // The spy is made before start() so no emission of finished can be missed.
        finished = std::make_unique<QSignalSpy>(app.get(), &qk::ui::QkbookApp::finished);
        ASSERT_EQ(app->start(), qk::ui::QkbookApp::Start::Running);
        main = app->mainWindow();
        ASSERT_NE(main->book(), nullptr);
        commands = main->catalogPane()->commands();
        // Every notice text is collected in `shown` as it is about to appear, so tests can check
        // the latest message, such as the missing-file or refused-address notices.
        QObject::connect(
            &main->notices(), &qk::ui::Notices::aboutToShow,
            [this](const QString&, const QString& text) { shown.push_back(text.toStdString()); });
        // Kept alive until after the close in TearDown, so it is still in place for anything
        // raised while the program ends.
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::No);
    }

    void TearDown() override {
        // app is null when SetUp failed before making it, or when a test has already closed and
        // reset the program itself; TearDown then has nothing to close.
        if (!app) return;
        main->close();
        // The wait gives the program time to save and finish before the spy and the app are
        // destroyed.
        uitest::waitUntil([&] { return finished->count() > 0; });
        // The spy goes before the app it watches.
        boxes.reset();
        finished.reset();
        app.reset();
    }

    qk::catalog::CatalogBook& book() { return *main->book(); }

    void trigger(const char* name) {
        QAction* a = commands->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        // Letting queued events run means view updates and any in-place editor the action opens
        // are in place before the test looks.
        QApplication::processEvents();
    }

    // Ends the in-place editor a new entry opens with `name`.
    void typeName(const char* name) {
        // Only a visible line edit in the viewport counts, since hidden editors can remain
        // children; the last visible one found is taken.
        QTreeView* view = main->catalogPane()->catalogTree();
        QLineEdit* editor = nullptr;
        for (auto* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(name));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Flushing deferred deletions removes the closed editor now, so a later typeName finds
        // only the editor of the next new entry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Walks the whole tree in forEachNode order and keeps the first node whose name matches;
    // nullptr when none does, which the tests use to check that an entry was deleted.
    CatalogNode* find(const char* utf8) {
        CatalogNode* found = nullptr;
        qk::catalog::forEachNode(book().tree, [&](CatalogNode* n) {
            if (!found && u8(n) == utf8) found = n;
        });
        return found;
    }

    void select(const char* utf8) {
        CatalogNode* n = find(utf8);
        ASSERT_NE(n, nullptr) << utf8;
        // Setting the view's current index is the same path a click takes, so the commands and the
        // content area follow the selection.
        commands->view()->setCurrentIndex(commands->model()->indexOf(n));
        QApplication::processEvents();
    }

    // An empty path comes back when dataFilePath gives no file for the record, and sizeOf of it is
    // then 0.
    fs::path dataFile(const CatalogNode* n) const {
        const auto p = qk::store::dataFilePath(folder, n->record());
        return p ? *p : fs::path();
    }

    // Two spaces per level give an indented outline: a top-level entry at level 0 prints as
    // "第一章\n", its child at level 1 as "  第一节\n".
    static std::string shape(const qk::catalog::CatalogTree& tree) {
        std::string out;
        qk::catalog::forEachNode(tree, [&](CatalogNode* n) {
            out += std::string(static_cast<std::size_t>(n->level()) * 2, ' ') + u8(n) + "\n";
        });
        return out;
    }

    qk::ui::PropertyPanelWidget* openProperties() {
        // The panel must be visible before its controls are edited, which the expectation below
        // checks.
        trigger("S1");
        qk::ui::PropertyPanelWidget* panel = main->propertyPanel();
        EXPECT_TRUE(panel->isVisible());
        return panel;
    }

    template <class W> W* control(const char* name) {
        // Controls are found by object name; a wrong name is reported with that name in the
        // failure message.
        auto* w = main->propertyPanel()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void applyProperties() {
        // Clicking Button33 applies what was typed into the panel to the selected entry.
        control<QPushButton>("Button33")->click();
        QApplication::processEvents();
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::CatalogCommands* commands = nullptr;
    // Notice texts in the order they were shown.
    std::vector<std::string> shown;
};

TEST_F(CatalogMainWindowTest, SmallBookThroughTheActionsKeepsEveryNewEntrysContent) {
    // The new-entry template in the temp work folder becomes the content of entries added
    // after the selected one.
    const fs::path templ = main->folders().tempWork / "mlmodefile.txt";
    // Written as GBK bytes, so the text view's content can be searched for the GBK form of the
    // first line.
    const std::string templText = qk::gbk::fromUtf8("模板的第一行\r\n第二行");
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(templ, templText));

    select("开始");
    trigger("N14");
    typeName("第一章");
    CatalogNode* one = find("第一章");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->record().contentKind(), qk::view::getistxt("mlmodefile.txt"));
    // A data length above the empty mark and a data file longer than the payload offset show that
    // the template's bytes were stored, not only an empty header.
    EXPECT_GT(one->record().dataLength(), qk::store::kEmptyDataLength);
    EXPECT_GT(sizeOf(dataFile(one)), qk::store::kPayloadOffset);
    // The new entry is shown with what it holds, and the template stays for the next one.
    EXPECT_EQ(main->contentArea()->currentIndex(), static_cast<int>(book().tree.indexOf(one)));
    EXPECT_NE(main->contentArea()->textView()->plainText().find(qk::gbk::fromUtf8("模板的第一行")),
              std::string::npos);
    EXPECT_TRUE(fs::exists(templ));

    // A child and an entry inserted before take no template; nor does an entry added once the
    // template is gone. Each holds an empty text (or nothing) of its own.
    trigger("N15");
    typeName("第一节");
    select("第一章");
    trigger("N16");
    typeName("序言");
    // The template goes before the third add, so 第二章 is added after the selected entry like 第一章
    // was and lacks the template only because the file is gone.
    fs::remove(templ);
    select("第一章");
    trigger("N14");
    typeName("第二章");
    // Selecting each entry in turn must switch the content area to it and show an empty text.
    for (const char* name : {"第一节", "序言", "第二章"}) {
        CatalogNode* n = find(name);
        ASSERT_NE(n, nullptr) << name;
        select(name);
        EXPECT_EQ(main->contentArea()->currentIndex(), static_cast<int>(book().tree.indexOf(n)));
        EXPECT_TRUE(main->contentArea()->textView()->plainText().empty()) << name;
        EXPECT_NE(n->record().contentKind(), qk::view::getistxt("mlmodefile.txt")) << name;
    }

    // Deleting the shown entry shows the one that takes its place, then back from the bin.
    select("序言");
    // 序言 is the shown entry, so its removal moves the selection and the content area to 第一章, whose
    // template text is shown again.
    trigger("N19");
    EXPECT_EQ(find("序言"), nullptr);
    EXPECT_EQ(commands->currentNode(), one);
    EXPECT_EQ(main->contentArea()->currentIndex(), static_cast<int>(book().tree.indexOf(one)));
    EXPECT_NE(main->contentArea()->textView()->plainText().find(qk::gbk::fromUtf8("模板的第一行")),
              std::string::npos);
    // restoreFromBin puts 序言 back at its old place, second in the outline checked below.
    commands->restoreFromBin();
    QApplication::processEvents();
    EXPECT_NE(find("序言"), nullptr);
    select("第二章");
    trigger("SpeedButton35"); // up: before 第一章
    // Before the move the outline is 开始, 序言, 第一章 with its child 第一节, then 第二章; one step up puts
    // 第二章 in front of 第一章.
    EXPECT_EQ(shape(book().tree), "开始\n序言\n第二章\n第一章\n  第一节\n");
    EXPECT_TRUE(book().catalogChanged);

    // Everything reaches the disk: the catalog at close, the template entry's data before.
    const std::string oneId = one->record().entryId();
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
    // With app reset here, TearDown returns at once.
    app.reset();
    const qk::catalog::OpenedBook again = qk::catalog::BookFolder(folder).open();
    ASSERT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(shape(again.book->tree), "开始\n序言\n第二章\n第一章\n  第一节\n");
    CatalogNode* reread = nullptr;
    qk::catalog::forEachNode(again.book->tree, [&](CatalogNode* n) {
        if (n->record().entryId() == oneId) reread = n;
    });
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->record().contentKind(), qk::view::getistxt("mlmodefile.txt"));
    EXPECT_GT(reread->record().dataLength(), qk::store::kEmptyDataLength);
}

TEST_F(CatalogMainWindowTest, PageTemplateKeepsItsPicturesUnderTheNewEntry) {
    const fs::path tempWork = main->folders().tempWork;
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(
        tempWork / "mlmodefile.htm", "<html><head><title>t</title></head><body><p>page template</p>"
                                     "<img src=\"mlmodefile.files/pic.png\"></body></html>"));
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(tempWork / "mlmodefile.files" / "pic.png",
                                              std::string("\x89PNG\r\n\x1a\n", 8)));
    select("开始");
    trigger("N14");
    typeName("网页");
    CatalogNode* entry = find("网页");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->record().contentKind(), qk::view::kind::Html);
    EXPECT_GT(entry->record().dataLength(), qk::store::kEmptyDataLength);
    // Shown at once from the entry's own working file, with the picture beside it.
    const fs::path shownPage = main->contentArea()->dispatcher().displayedFile();
    ASSERT_FALSE(shownPage.empty());
    // The page shown is the entry's own working file, whose name carries the entry id.
    EXPECT_NE(shownPage.filename().string().find(entry->record().entryId()), std::string::npos);
    std::string text;
    ASSERT_TRUE(qk::fileutil::readFile(shownPage, text));
    EXPECT_NE(text.find("page template"), std::string::npos);
    // The page's picture travelled with it (the display may add files of its own there).
    std::size_t pictures = 0;
    std::error_code ec;
    // The picture folder sits beside the page with the page's stem and ".files", as
    // mlmodefile.files sits beside mlmodefile.htm.
    fs::path folder = shownPage;
    folder.replace_extension(".files");
    for (const auto& e : fs::directory_iterator(folder, ec))
        pictures += e.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(pictures, 1u) << folder;
    // The template and its folder stay; the scratch copy is gone.
    EXPECT_TRUE(fs::exists(tempWork / "mlmodefile.files" / "pic.png"));
    // The scratch copy named after the entry id in tmp/lc must be gone once the entry holds its
    // data.
    EXPECT_FALSE(fs::exists(tempWork / "tmp" / "lc" / (entry->record().entryId() + ".htm")));
}

TEST_F(CatalogMainWindowTest, AddedFileIsStoredAndShownAndAMissingOneIsReported) {
    const fs::path picture = fs::path(QKBOOK_TEST_DATA_DIR) / "catalog" / "picture.png";
    select("开始");
    // Adding by path names the entry after the file's stem, so the picture becomes a child of 开始
    // called "picture".
    commands->addEntry(qk::catalog::AddMode::child, qk::gbk::fromUtf8(picture.string()));
    QApplication::processEvents();
    CatalogNode* entry = find("picture");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parent(), find("开始"));
    EXPECT_EQ(entry->record().contentKind(), qk::view::getistxt("picture.png"));
    EXPECT_GT(entry->record().dataLength(), qk::store::kEmptyDataLength);
    EXPECT_EQ(main->contentArea()->currentIndex(), static_cast<int>(book().tree.indexOf(entry)));
    // A picture entry is shown on the page widget named "Panelpic".
    EXPECT_EQ(main->contentArea()->activePageWidget()->objectName(), QStringLiteral("Panelpic"));
    EXPECT_TRUE(fs::exists(picture)); // only read

    // A file that went away leaves an empty entry and says which file failed.
    const fs::path gone = env.root() / "gone.png";
    // gone.png never existed, so this add cannot read its data.
    commands->addEntry(qk::catalog::AddMode::after, qk::gbk::fromUtf8(gone.string()));
    QApplication::processEvents();
    CatalogNode* empty = find("gone");
    ASSERT_NE(empty, nullptr);
    // At most 0 accepts either a zero or a negative length for an entry that got no data.
    EXPECT_LE(empty->record().dataLength(), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("gone.png"), std::string::npos);
}

TEST_F(CatalogMainWindowTest, DirectWebAddressIsStoredShownAndShownAgainInThePanel) {
    // The book's first entry has no content yet, so it takes an address.
    select("开始");
    CatalogNode* entry = find("开始");
    // The address is only accepted by an entry with no data yet, so this precondition is checked
    // first.
    ASSERT_EQ(entry->record().dataLength(), 0);

    openProperties();
    control<QLineEdit>("EditWebAddress")->setText(QStringLiteral("127.0.0.1:9/page.htm"));
    applyProperties();
    EXPECT_FALSE(main->propertyPanel()->isVisible());
    // An address link gives link kind 2 here, where the linked file in the next test gives 1.
    EXPECT_EQ(entry->record().linkKind(), 2);
    EXPECT_EQ(entry->record().contentKind(), qk::view::kind::Html);
    EXPECT_GT(entry->record().dataLength(), qk::store::kEmptyDataLength);
    EXPECT_GT(sizeOf(dataFile(entry)), qk::store::kPayloadOffset);
    // Shown in the page view at once.
    EXPECT_NE(main->contentArea()->activeView(), main->contentArea()->textView());
    // The address is kept in the entry extras file under the entry id, not in the catalog record.
    EXPECT_EQ(qk::catalog::readEntryExtras(qk::catalog::entryExtrasFile(folder),
                                           entry->record().entryId())
                  .webAddress,
              "127.0.0.1:9/page.htm");

    // The panel shows the address again.
    openProperties();
    EXPECT_EQ(control<QLineEdit>("EditWebAddress")->text(), QStringLiteral("127.0.0.1:9/page.htm"));
    control<QPushButton>("Button34")->click();

    // An entry that got the template's content refuses an address.
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(main->folders().tempWork / "mlmodefile.txt",
                                              qk::gbk::fromUtf8("模板")));
    trigger("N14");
    typeName("有内容");
    CatalogNode* full = find("有内容");
    ASSERT_NE(full, nullptr);
    ASSERT_GT(full->record().dataLength(), 0);
    openProperties();
    control<QLineEdit>("EditWebAddress")->setText(QStringLiteral("http://127.0.0.1/x.htm"));
    applyProperties();
    ASSERT_FALSE(shown.empty());
    // After the refusal the panel stays open and the entry's link kind stays 0.
    EXPECT_EQ(shown.back(), "数据文件为空才能设置链接，新建一网页格式空目录后再设置!");
    EXPECT_TRUE(main->propertyPanel()->isVisible());
    EXPECT_EQ(full->record().linkKind(), 0);
    control<QPushButton>("Button34")->click();
}

TEST_F(CatalogMainWindowTest, LinkedFileProgramLinkAndMusicAreKeptForTheEntry) {
    select("开始");
    CatalogNode* entry = find("开始");
    ASSERT_EQ(entry->record().dataLength(), 0);
    // The linked file lies outside the book folder, so the entry refers to it by full path.
    const fs::path outside = env.root() / "outside" / "notes.txt";
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(outside, qk::gbk::fromUtf8("外部的文字")));
    const fs::path music = env.root() / "outside" / "Song.MID";
    // The upper-case extension shows the stored music path being lower-cased, as checked further
    // down.
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(music, "MThd"));

    openProperties();
    control<QLineEdit>("EditEntryFilePath")->setText(QString::fromStdString(outside.string()));
    control<QLineEdit>("EditProgramLink")->setText(QStringLiteral("/usr/bin/true"));
    control<QCheckBox>("CheckMusic")->setChecked(true);
    control<QLineEdit>("EditMusicFile")->setText(QString::fromStdString(music.string()));
    applyProperties();

    EXPECT_EQ(entry->record().linkKind(), 1);
    EXPECT_EQ(entry->record().contentKind(), qk::view::kind::PlainText);
    const fs::path link = qk::import::linkFileOf(dataFile(entry));
    std::string linkText;
    ASSERT_TRUE(qk::fileutil::readFile(link, linkText));
    // The link file beside the entry's data holds the outside path followed by CRLF.
    EXPECT_EQ(linkText, outside.string() + "\r\n");
    EXPECT_EQ(qk::import::linkedFileOf(folder, entry->record()), outside.string());
    // Publishing sends the outside file only while the record's time is the link file's.
    EXPECT_EQ(entry->record().modified(), localTimeText(link));
    // The entry shows the file's text.
    EXPECT_NE(main->contentArea()->textView()->plainText().find(qk::gbk::fromUtf8("外部的文字")),
              std::string::npos);

    const qk::catalog::EntryExtras kept = qk::catalog::readEntryExtras(
        qk::catalog::entryExtrasFile(folder), entry->record().entryId());
    EXPECT_EQ(kept.programLink, "/usr/bin/true");
    EXPECT_EQ(kept.musicFile, qk::gbk::lower(music.string()));

    // Shown again when the panel opens; unticking the music removes it.
    openProperties();
    EXPECT_EQ(control<QLineEdit>("EditEntryFilePath")->text(),
              QString::fromStdString(outside.string()));
    EXPECT_EQ(control<QLineEdit>("EditProgramLink")->text(), QStringLiteral("/usr/bin/true"));
    EXPECT_TRUE(control<QCheckBox>("CheckMusic")->isChecked());
    // Unticking music and clearing the program link, then applying, must empty both fields in the
    // extras file.
    control<QCheckBox>("CheckMusic")->setChecked(false);
    control<QLineEdit>("EditProgramLink")->clear();
    applyProperties();
    const qk::catalog::EntryExtras after = qk::catalog::readEntryExtras(
        qk::catalog::entryExtrasFile(folder), entry->record().entryId());
    EXPECT_TRUE(after.musicFile.empty());
    EXPECT_TRUE(after.programLink.empty());
}

TEST_F(CatalogMainWindowTest, DefaultIconsGoToTheBookAndToNewEntries) {
    select("开始");
    openProperties();
    control<QLineEdit>("EditDisplayIcon")->setText(QStringLiteral("15"));
    // Each Default button stores the value just typed as the book's default for that icon.
    control<QPushButton>("ButtonDefaultDisplayIcon")->click();
    control<QLineEdit>("EditSelectedIcon")->setText(QStringLiteral("4"));
    control<QPushButton>("ButtonDefaultSelectedIcon")->click();
    control<QPushButton>("Button34")->click();

    // Stored as n up to 10 and n + 9 above, at 713 and 1008 of the book's record.
    const qk::DisplaySettings stored = qk::readsoftinis(qk::displaySettingsFile(folder));
    EXPECT_EQ(static_cast<std::uint8_t>(stored.bytes[713]), 24);
    EXPECT_EQ(static_cast<std::uint8_t>(stored.bytes[1008]), 4);

    // A new entry takes them: icon 15 is image 26, selected icon 4 is image 6.
    trigger("N14");
    // The new entry is added while the panel is closed and takes the book defaults, which the
    // panel then shows as 15 and 4.
    typeName("新目录");
    CatalogNode* added = find("新目录");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->record().imageIndex(), 26);
    EXPECT_EQ(added->record().selectedImageIndex(), 6);
    openProperties();
    EXPECT_EQ(control<QLineEdit>("EditDisplayIcon")->text(), QStringLiteral("15"));
    EXPECT_EQ(control<QLineEdit>("EditSelectedIcon")->text(), QStringLiteral("4"));
    control<QPushButton>("Button34")->click();
}

} // namespace
