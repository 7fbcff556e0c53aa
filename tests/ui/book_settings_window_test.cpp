// A book's settings take effect in the window when the author opens it (`loadiniset`).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <gtest/gtest.h>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "content_book_fixture.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/session/book_settings_applier.h"
#include "ui/text/text_format_tools.h"
#include "ui/text/text_tools_area.h"
#include "ui_test_support.h"
#include "view/text_format_record.h"

namespace fs = std::filesystem;
using qk::gbk::fromUtf8;

namespace {

// A book of two chapters with a section each, and the settings an author chose.
void makeBook(const fs::path& folder, const qk::StartSettings& start) {
    // Builds two chapters, each with one child section. The one record is reused, and its entry id
    // is changed before each insert, giving ids c1, s1, c2 and s2.
    fs::create_directories(folder);
    qk::catalog::CatalogBook book;
    int n = 0;
    for (const char* chapter : {"一", "二"}) {
        qk::catalog::EntryRecord rec;
        rec.setEntryId("c" + std::to_string(++n));
        auto* node = book.tree.insert(nullptr, qk::catalog::Attach::Add, fromUtf8(chapter), rec);
        rec.setEntryId("s" + std::to_string(n));
        book.tree.insert(node, qk::catalog::Attach::AddChild, fromUtf8("节"), rec);
    }
    book.markChanged();
    qk::catalog::CatalogLocation where;
    where.workingFolder = folder;
    where.backupFolder = folder.string() + "bak";
    ASSERT_TRUE(qk::catalog::savemldata(book, where, 0));

    qk::DisplaySettings d;
    d.catalogFontName = fromUtf8("DejaVu Serif");
    d.catalogFontSize = 15;
    // The colour is stored as a signed 32-bit value; the catalog text colour checked after opening
    // must come back as (200, 0, 0).
    d.catalogFontColor = static_cast<std::int32_t>(qk::winRgb(200, 0, 0));
    d.listBackground = qk::winRgb(10, 20, 30);
    d.autoExpandCatalog = true;
    d.saveWithoutAsking = true;
    d.transitionMode = 3;
    d.transitionNumber = 12;
    d.fixedBackground = true;
    // Saved display settings, checked one by one once the window is open.
    ASSERT_TRUE(qk::savesoftinis(d, folder));
    ASSERT_TRUE(qk::fileutil::writeFileAtomic(qk::startSettingsFile(folder), start.bytes));
    const fs::path txt = qk::settingsfiles::txtinifile(folder);
    // bttxt becomes the window caption and tstxt the notice line, both checked after startup.
    qk::writeinifile(txt, "txt", "bttxt", fromUtf8("作者的书"));
    qk::writeinifile(txt, "txt", "tstxt", fromUtf8("请先阅读说明"));
    const fs::path about = qk::settingsfiles::inipzs(folder);
    qk::writeinifile(about, "wsabout", "bookname", fromUtf8("作者的书"));
    qk::writeinifile(about, "wsabout", "telqq", "QQ 777");
}

TEST(BookSettingsWindow, TheBooksSettingsTakeEffectWhenItOpens) {
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "mybook";
    qk::StartSettings start = qk::newBookStartSettings(46000);
    // Writes fields at their fixed offsets into start.bytes; makeBook then stores these bytes
    // atomically as the book's start settings file.
    qk::RecordWriter w(start.bytes);
    w.i32(qk::StartSettings::Offsets::windowLeft, 40);
    w.i32(qk::StartSettings::Offsets::windowTop, 30);
    w.i32(qk::StartSettings::Offsets::windowWidth, 700);
    w.i32(qk::StartSettings::Offsets::windowHeight, 560);
    w.u8(qk::StartSettings::Offsets::pictureFitMode, 6);
    w.u8(qk::StartSettings::Offsets::hideZoomButtons, 1);
    // The scroll interval of 60 must reappear as the display's stored script interval.
    w.u8(qk::StartSettings::Offsets::scrollInterval, 60);
    makeBook(folder, start);

    qk::ui::QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    ASSERT_NE(main->book(), nullptr);
    main->show();

    // Caption, notice line, the "关于" button and the support address.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("作者的书"));
    auto* notice = main->findChild<QLabel*>(QStringLiteral("NoticeLine"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("请先阅读说明"));
    EXPECT_TRUE(notice->isVisibleTo(main));
    auto* about = main->findChild<QAction*>(QStringLiteral("SpeedButton78"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(main->notices().supportAddress(), "QQ 777");
    // The window where the author left it, the book's own GUID.
    EXPECT_EQ(main->geometry().width(), 700);
    EXPECT_EQ(main->geometry().height(), 560);
    auto* applier = main->findChild<qk::ui::BookSettingsApplier*>();
    ASSERT_NE(applier, nullptr);
    EXPECT_EQ(applier->options().window.bookGuid, start.bookGuid);

    // The catalog's font and colours.
    QTreeView* tree = main->catalogPane()->catalogTree();
    EXPECT_EQ(tree->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(tree->font().pointSize(), 15);
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(200, 0, 0));

    // The display takes the book's options.
    const qk::view::DisplayOptions& d = main->contentArea()->dispatcher().settings();
    EXPECT_EQ(d.transitionMode, 3);
    EXPECT_EQ(d.transitionNumber, 12);
    EXPECT_TRUE(d.fixedBackground);
    EXPECT_EQ(d.pictureFitMode, 6);
    EXPECT_TRUE(d.hideZoomButtons);
    EXPECT_EQ(d.scripts.storedInterval, 60);
    EXPECT_FALSE(d.browseOnly);

    // Only the way to the selected entry stays open ("48.未阅读的目录自动收起").
    const QModelIndex first = tree->model()->index(0, 0);
    const QModelIndex second = tree->model()->index(1, 0);
    tree->expand(first);
    tree->setCurrentIndex(tree->model()->index(0, 0, second));
    ASSERT_TRUE(uitest::waitUntil([&] { return !tree->isExpanded(first); }));
    EXPECT_TRUE(tree->isExpanded(second));

    // "41.": an edited entry is saved without a question when it is left.
    contenttest::ScriptedAsker asker;
    // The asker would answer No, but saveWithoutAsking means it must never be asked.
    asker.answer = qk::ui::Answer::No;
    main->contentArea()->setAsker(&asker);
    tree->setCurrentIndex(first);
    ASSERT_EQ(main->session()->current(), 0);
    QTextEdit* edit = main->contentArea()->textView()->editor();
    ASSERT_FALSE(edit->isReadOnly());
    QTextCursor c(edit->document());
    c.insertText(QStringLiteral("新写的内容"));
    tree->setCurrentIndex(second);
    EXPECT_NE(main->session()->current(), 0);
    EXPECT_TRUE(asker.questions.empty());
    // A nonzero data length on entry 0's record shows the edit was saved when the selection moved
    // away.
    EXPECT_GT(main->book()->tree.nodeAt(0)->record().dataLength(), 0);

    // "设成默认值" stores the paragraph values; texts read from now on take them (`rich1ini1`).
    auto* textArea = main->findChild<qk::ui::TextToolsArea*>();
    ASSERT_NE(textArea, nullptr);
    qk::ui::ParagraphChoice choice;
    // A 20 first-line indent is stored as offset -20, the 12 before as spaceBefore 12, and the
    // line spacing of 2 as given.
    choice.fields.firstLine = 20;
    choice.fields.before = 12;
    choice.lineSpacing = 2;
    textArea->tools()->setParagraphDefaults(choice);
    const qk::view::TextFormatRecord stored =
        qk::view::textFormatOf(qk::readsoftinis(qk::displaySettingsFile(folder)));
    ASSERT_TRUE(stored.paragraphStored);
    EXPECT_EQ(stored.paragraph.offset, -20);
    EXPECT_EQ(stored.paragraph.spaceBefore, 12);
    EXPECT_DOUBLE_EQ(stored.lineSpacing, 2);
    qk::ui::RichTextView* text = main->contentArea()->textView();
    text->editor()->setPlainText(QStringLiteral("第一段\n第二段"));
    // Text read after the defaults were set must get a positive first-line indent and top margin
    // in its first paragraph.
    text->applyReadingFormat();
    const QTextBlockFormat f = text->editor()->document()->firstBlock().blockFormat();
    EXPECT_GT(f.textIndent(), 0);
    EXPECT_GT(f.topMargin(), 0);

    main->close();
    // Closing the main window ends the program, and the wait sees finished emitted.
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

} // namespace
