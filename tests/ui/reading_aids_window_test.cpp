// Attachments, entry passwords and the reading aids inside the program's main window.
#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QCursor>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/entry_extras_file.h"
#include "program_start_fixture.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/password/entry_password.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/attach/attachment_area.h"
#include "ui/browser/browser_window.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/links/link_follower.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/password/password_area.h"
#include "ui/reading/annotation_panel.h"
#include "ui/reading/bookmarks_tab.h"
#include "ui/reading/comments_area.h"
#include "ui/reading/media_panel.h"
#include "ui/reading/notes_panel.h"
#include "ui/reading/reading_aids_area.h"
#include "ui/session/book_session.h"
#include "ui_test_support.h"
#include "view/links/link_resolver.h"
#include "view/reading/annotation_store.h"

namespace fs = std::filesystem;

namespace {

// Receives the addresses the program hands to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Fixture giving each test a fresh temporary book of eight top-level entries with the program
// started on it. Message boxes are answered Yes and their texts are recorded. SetUp must finish
// before any test body can use main or aids, and TearDown ends the program.
class ReadingAidsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "aids";
        fs::create_directories(folder);
        qk::catalog::CatalogBook book;
        // The order of these names fixes the entry indices the tests use: "one" is 0, "two" is 1,
        // "three" is 2, and "wav" to "bad" are 3 to 7. The media cases and the expected bookmark
        // texts both depend on it.
        const char* names[] = {"one", "two", "three", "wav", "mp3", "mid", "rm", "bad"};
        for (const char* n : names) {
            qk::catalog::NewEntryOptions opt;
            // entriesBefore takes the tree size before each insertion, so it runs from 0 for "one"
            // up to 7 for "bad".
            opt.entriesBefore = book.tree.size();
            opt.richTextActive = true;
            book.tree.insert(nullptr, qk::catalog::Attach::Add, n,
                             qk::catalog::EntryRecord::makeNew(opt));
        }
        book.markChanged();
        // The book is written and given settings before the program starts, so the program opens a
        // book that already exists on disk.
        ASSERT_TRUE(uitest::saveBookFolder(book, folder));
        qk::catalog::BookFolder(folder).createSettings(0);
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        ASSERT_NE(main->book(), nullptr);
        // Created only after startup, so the boxes it answers and records are the ones the tests
        // raise. The tests read their texts back through seen().
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::Yes);
        // Looked up by type among the main window's children; the bookmarks, notes, annotations
        // and media panels are all reached through it.
        aids = main->findChild<qk::ui::ReadingAidsArea*>();
        ASSERT_NE(aids, nullptr);
    }
    void TearDown() override {
        // If SetUp stopped before the program was created, there is nothing to end or release.
        if (!app) return;
        // The program is ended while the box answerer still exists, so any box raised during
        // shutdown is still answered. Only then are the helpers released.
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }
    // Returns true only when the session reports Shown, so a refused password gives false. Events
    // are processed in both cases, so the panels have caught up before the caller asserts.
    bool select(int index) {
        const bool shown =
            main->session()->select(index) == qk::ui::BookSession::SelectResult::Shown;
        QApplication::processEvents();
        return shown;
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::ReadingAidsArea* aids = nullptr;
};

TEST_F(ReadingAidsWindowTest, AttachmentsAreImportedSavedAndOpened) {
    auto* area = main->findChild<qk::ui::AttachmentArea*>();
    ASSERT_NE(area, nullptr);
    const fs::path src = env.root() / "src";
    qktest::writeBytes(src / "b.txt", "second");
    qktest::writeBytes(src / "a.pdf", "%PDF-1.4 first");
    const fs::path saved = env.root() / "saved.txt";
    fs::path opened;
    bool inPage = false;
    // Files are chosen in the order b.txt, a.pdf, yet row 0 later shows a.pdf, so the list order
    // is not the import order. The save chooser ignores its argument, so every save lands in the
    // same file.
    area->setFileChooser(
        [&] {
            return std::vector<fs::path>{src / "b.txt", src / "a.pdf"};
        },
        [&](const QString&) { return saved; });
    // The opener only records the path and the in-page flag, so no outside program is launched
    // during the test.
    area->setOpener([&](const fs::path& f, bool page) {
        opened = f;
        inPage = page;
    });
    ASSERT_TRUE(select(1));
    area->showAction()->trigger();
    EXPECT_TRUE(area->panel()->isVisible());
    EXPECT_GE(area->panel()->widget()->minimumHeight(), 80);
    // Imports both chosen files into entry 1. Row 1 then holds b.txt, whose column 3 reads "1".
    area->Button21Click();
    ASSERT_EQ(area->list()->topLevelItemCount(), 2);
    EXPECT_EQ(area->list()->topLevelItem(0)->text(1), QStringLiteral("a.pdf"));
    EXPECT_EQ(area->list()->topLevelItem(1)->text(3), QStringLiteral("1"));

    // Screenshots are taken only when the variable is set, so normal runs write nothing outside
    // the temporary folder.
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        aids->bookmarks()->A1Click();
        main->catalogPane()->pageControl()->setCurrentIndex(2);
        EXPECT_TRUE(main->grab().save(QString::fromLocal8Bit(dir) + "/attachments.png"));
    }
    area->list()->setCurrentItem(area->list()->topLevelItem(1));
    // Saves the selected row, b.txt, to the chooser's path; its bytes come back unchanged as
    // "second".
    area->Button20Click();
    EXPECT_EQ(qktest::readBytes(saved), "second");
    // The text attachment opens inside the page (inPage true), while the PDF below opens outside
    // (inPage false).
    area->openSelected();
    EXPECT_TRUE(inPage);
    EXPECT_EQ(qktest::readBytes(opened), "second");

    // The PDF opens outside; edited there, it is taken back when the window is active again.
    area->list()->setCurrentItem(area->list()->topLevelItem(0));
    area->openSelected();
    EXPECT_FALSE(inPage);
    qktest::writeBytes(opened, "%PDF-1.4 edited outside");
    // The modification time is pushed 5 seconds ahead so the rewritten copy counts as newer even
    // if the write lands within the same timestamp step.
    fs::last_write_time(opened, fs::last_write_time(opened) + std::chrono::seconds(5));
    area->takeBackOutsideEdit();
    // Taking the edit back replaces the stored a.pdf rather than adding a row, so the count stays
    // at 2.
    ASSERT_EQ(area->list()->topLevelItemCount(), 2);
    EXPECT_EQ(area->list()->topLevelItem(0)->text(1), QStringLiteral("a.pdf"));
    area->list()->setCurrentItem(area->list()->topLevelItem(0));
    area->Button20Click();
    EXPECT_EQ(qktest::readBytes(saved), "%PDF-1.4 edited outside");

    // The list follows the current entry.
    ASSERT_TRUE(select(0));
    // Entry 0 has no attachments, so the list empties; going back to entry 1 shows both rows
    // again.
    EXPECT_EQ(area->list()->topLevelItemCount(), 0);
    ASSERT_TRUE(select(1));
    EXPECT_EQ(area->list()->topLevelItemCount(), 2);
}

TEST_F(ReadingAidsWindowTest, AProtectedEntryAsksAndKeepsThePreviousSelection) {
    auto* area = main->findChild<qk::ui::PasswordArea*>();
    ASSERT_NE(area, nullptr);
    // "设置目录密码" on entry 2: a mismatch keeps the panel open, then the password is set.
    ASSERT_TRUE(select(2));
    qk::ui::PasswordDialog* dialog = nullptr;
    // setAction only opens the dialog, so the panelOpened signal is the way to get hold of it.
    QObject::connect(area, &qk::ui::PasswordArea::panelOpened,
                     [&](qk::ui::PasswordDialog* d) { dialog = d; });
    area->setAction()->trigger();
    ASSERT_NE(dialog, nullptr);
    dialog->newPassword()->setText(QStringLiteral("pw"));
    dialog->confirmation()->setText(QStringLiteral("px"));
    // With "pw" against "px" the click returns false and the entry stays unprotected; only the
    // matching pair sets the password and marks the catalog changed.
    EXPECT_FALSE(area->ColorButton20Click(*dialog));
    EXPECT_FALSE(qk::store::showmlmm(*main->book()->tree.nodeAt(2)));
    dialog->confirmation()->setText(QStringLiteral("pw"));
    EXPECT_TRUE(area->ColorButton20Click(*dialog));
    dialog->close();
    EXPECT_TRUE(qk::store::showmlmm(*main->book()->tree.nodeAt(2)));
    EXPECT_TRUE(main->book()->catalogChanged);
    int asked = 0;
    QString answer = QStringLiteral("wrong");
    // The lambda reads answer at call time, so changing answer later changes the reply without
    // installing a new prompt. asked counts the prompts.
    area->setPrompt([&](const QString&) {
        ++asked;
        return qk::ui::PasswordArea::Answer{answer, false};
    });
    ASSERT_TRUE(select(0));
    // A wrong answer refuses the selection after one prompt, and entry 0 stays current.
    EXPECT_FALSE(select(2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(main->session()->current(), 0);
    answer = QStringLiteral("pw");
    EXPECT_TRUE(select(2));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(main->session()->current(), 2);
    // Leaving the protected entry does not prompt, so asked stays at 2.
    EXPECT_TRUE(select(0));
    EXPECT_EQ(asked, 2);
}

TEST_F(ReadingAidsWindowTest, BookmarksAndNotes) {
    qk::ui::BookmarksTab* marks = aids->bookmarks();
    ASSERT_TRUE(select(1));
    // Clicking twice on the same entry leaves one favourite, and the same holds for the catalog
    // marks below: a repeat is not added twice.
    marks->A1Click();
    marks->A1Click();
    EXPECT_EQ(marks->favourites()->topLevelItemCount(), 1);
    marks->A2Click();
    marks->A2Click();
    EXPECT_EQ(marks->catalogMarks()->count(), 1);
    // The catalog bookmarks come back with the book.
    ASSERT_TRUE(select(3));
    marks->A2Click();
    // Reloading puts the marks for entry 1 ("two") and entry 3 ("wav") back in that order.
    marks->bookOpened();
    ASSERT_EQ(marks->catalogMarks()->count(), 2);
    EXPECT_EQ(marks->catalogMarks()->item(0)->text(), QStringLiteral("two"));
    EXPECT_EQ(marks->catalogMarks()->item(1)->text(), QStringLiteral("wav"));
    ASSERT_TRUE(select(1));

    // The favourites page makes the editors read-only, also for an entry opened from it; the
    // catalog page gives the entry's own state back.
    QTabWidget* pages = main->catalogPane()->pageControl();
    QTextEdit* text = main->contentArea()->textView()->editor();
    ASSERT_FALSE(text->isReadOnly());
    // Page 2 is the favourites page; switching to it makes the editor read-only and turns off
    // in-place editing of the catalog tree.
    pages->setCurrentIndex(2);
    EXPECT_EQ(pages->tabText(2), QString::fromUtf8("收藏"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(main->catalogPane()->catalogTree()->editTriggers(),
              QAbstractItemView::NoEditTriggers);
    // An entry selected while the favourites page is showing stays read-only; only going back to
    // page 0 gives the editor back.
    ASSERT_TRUE(select(0));
    EXPECT_TRUE(text->isReadOnly());
    pages->setCurrentIndex(0);
    EXPECT_FALSE(text->isReadOnly());
    EXPECT_NE(main->catalogPane()->catalogTree()->editTriggers(),
              QAbstractItemView::NoEditTriggers);
    ASSERT_TRUE(select(1));

    // In-page bookmarks in the text view: caret offsets.
    main->contentArea()->textView()->show();
    QTextEdit* edit = main->contentArea()->textView()->editor();
    edit->setPlainText(QStringLiteral("a line of text for the bookmark"));
    QTextCursor c = edit->textCursor();
    // Offset 7 becomes the in-page bookmark's caret position for entry 1.
    c.setPosition(7);
    edit->setTextCursor(c);
    marks->addPageBookmark();
    ASSERT_TRUE(select(0));
    main->contentArea()->textView()->show();
    marks->addPageBookmark();
    ASSERT_EQ(marks->pageMarks()->count(), 2);
    // The number in a bookmark's text follows its row. After row 0 is deleted, the bookmark for
    // "one" moves up and reads "1-one" instead of "2-one".
    EXPECT_EQ(marks->pageMarks()->item(1)->text(), QString::fromUtf8("页内书签 2-one"));
    marks->pageMarks()->setCurrentRow(0);
    marks->ColorButton4Click();
    ASSERT_EQ(marks->pageMarks()->count(), 1);
    EXPECT_EQ(marks->pageMarks()->item(0)->text(), QString::fromUtf8("页内书签 1-one"));

    // The favourite opens its entry.
    marks->openFavourite(0);
    QApplication::processEvents();
    EXPECT_EQ(main->session()->current(), 1);

    // Reading notes.
    aids->SpeedButton21Click();
    qk::ui::NotesPanel* notes = aids->notes();
    ASSERT_TRUE(notes->isVisible());
    notes->memo()->setPlainText(QString::fromUtf8("笔记 one"));
    // Saving hides the panel and writes the memo to its file as GBK bytes. Reopening reloads that
    // file, which replaces the cleared memo.
    notes->ColorButton17Click();
    EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(qktest::readBytes(notes->file()), qk::gbk::fromUtf8("笔记 one"));
    notes->memo()->clear();
    aids->SpeedButton21Click();
    EXPECT_EQ(notes->memo()->toPlainText(), QString::fromUtf8("笔记 one"));
    const fs::path exported = env.root() / "notes.txt";
    notes->setExportChooser([&] { return exported; });
    // The export goes to the chooser's path, in the same GBK encoding as the notes file.
    notes->ColorButton27Click();
    EXPECT_EQ(qktest::readBytes(exported), qk::gbk::fromUtf8("笔记 one"));
    notes->ColorButton18Click();
    EXPECT_FALSE(notes->isVisible());
}

TEST_F(ReadingAidsWindowTest, AnAnnotationIsAddedAndShownThroughItsLink) {
    ASSERT_TRUE(select(0));
    main->contentArea()->textView()->show();
    QTextEdit* edit = main->contentArea()->textView()->editor();
    edit->setReadOnly(false);
    // The annotated word is also an entry's name: the click shows the note, not the entry.
    edit->setPlainText(QStringLiteral("see the two here"));
    QTextCursor c = edit->textCursor();
    // Offsets 8 to 11 of "see the two here" select exactly "two", which becomes the proposed
    // annotation name.
    c.setPosition(8);
    c.setPosition(11, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    qk::ui::AnnotationPanel* panel = aids->annotations();
    panel->Z2Click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->nameBox()->text(), QStringLiteral("two"));
    panel->textBox()->setPlainText(QStringLiteral("a note"));
    EXPECT_TRUE(panel->ColorButton13Click());
    // Offset 9 falls inside the annotated word and returns the note; offset 2, inside "see", has
    // none.
    EXPECT_EQ(panel->annotationAt(9), std::optional<std::string>("a note"));
    EXPECT_FALSE(panel->annotationAt(2));
    // A click on the coloured word shows the text in the tooltip panel.
    QTextCursor at(edit->document());
    at.setPosition(9);
    const QPoint p = edit->cursorRect(at).center();
    // The global cursor is moved to the point the synthetic clicks carry, so both places agree.
    QCursor::setPos(edit->viewport()->mapToGlobal(p));
    // A press and then a release go straight to the viewport. The press lists LeftButton among the
    // held buttons; the release lists none.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, p, edit->viewport()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &click);
    }
    QApplication::processEvents();
    auto* tip = uitest::named<QFrame>(main, "Panel40");
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(uitest::named<QLabel>(tip, "Label47")->text(), QStringLiteral("a note"));
    // The word is also entry 1's name, yet the session stays on entry 0, so the click showed the
    // note instead of following the name.
    EXPECT_EQ(main->session()->current(), 0);
    // The tip frame is 11 pixels taller than its label.
    EXPECT_EQ(tip->height(), uitest::named<QLabel>(tip, "Label47")->height() + 11);
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(main->grab().save(QString::fromLocal8Bit(dir) + "/annotation.png"));
    }
    // Any key pressed in the editor hides the tip.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(edit, &key);
    EXPECT_FALSE(tip->isVisible());
    // A page's "zs-" link goes the same way; an unknown key shows nothing.
    auto* follower = main->findChild<qk::ui::LinkFollower*>(QStringLiteral("LinkFollower"));
    ASSERT_NE(follower, nullptr);
    follower->followAddress("http://zs-two/");
    EXPECT_TRUE(tip->isVisible());
    tip->hide();
    follower->followAddress("http://zs-nothing/");
    EXPECT_FALSE(tip->isVisible());
    // "帮助" opens the help book at the topic.
    UrlCatcher urls;
    // The handlers point at a stack object, so they are removed right after the click; otherwise
    // later calls would reach a destroyed catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    uitest::named<QPushButton>(panel, "ColorButton16")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(urls.opened.size(), 1);
    // The help address carries the topic as its fragment, and exactly one address is opened.
    EXPECT_EQ(urls.opened[0].fragment(), QString::fromUtf8("添加注释"));
    // Empty fields are refused.
    panel->nameBox()->clear();
    // With the name cleared, saving returns false.
    EXPECT_FALSE(panel->ColorButton13Click());
}

TEST_F(ReadingAidsWindowTest, CommentsOpenFromTheButtonAndFromPkebookLinks) {
    // An unpublished book has no comments page.
    auto* area = main->findChild<qk::ui::CommentsArea*>();
    ASSERT_NE(area, nullptr);
    // A book with no server address gets no browser window: the call returns nullptr and shows the
    // message instead.
    EXPECT_EQ(area->SpeedButton79Click(), nullptr);
    ASSERT_FALSE(boxes->seen().empty());
    EXPECT_EQ(boxes->seen().back().text, QString::fromUtf8("文书上传到服务器后才有评论页"));

    // On a server that does not answer, the window shows its note instead of an error page.
    qk::ui::CommentsArea published(
        [&] {
            qk::ui::WindowParts parts;
            parts.window = main;
            parts.session = main->session();
            parts.content = main->contentArea();
            // Each menu is parented to the main window, so the window frees it.
            parts.menu = [&](const QString&, const QString&) { return new QMenu(main); };
            return parts;
        }(),
        [] { return std::string("http://127.0.0.1:9/book/"); });
    ASSERT_TRUE(select(0));
    qk::view::LinkAction pkebook;
    pkebook.kind = qk::view::LinkAction::Kind::OpenComments;
    // A link action of kind OpenComments goes through the content area, which opens the comments
    // window for the published area built above.
    EXPECT_TRUE(main->contentArea()->followLinkAction(pkebook));
    auto* window = main->findChild<qk::ui::BrowserWindow*>(QStringLiteral("TbookplF"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("评论"));
    // The address is the base from the lambda with "bookcount/pl.asp" appended.
    EXPECT_EQ(window->address(), QUrl(QStringLiteral("http://127.0.0.1:9/book/bookcount/pl.asp")));
    // Waits up to 20000 ms for the window to switch to its note.
    EXPECT_TRUE(uitest::waitUntil([&] { return window->showsNote(); }, 20000));
    window->close();
}

// A MIDI file of one note, written byte by byte.
void writeTinyMidi(const fs::path& file) {
    const unsigned char track[] = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C,
                                   0x40, 0x00, 0x90, 0x40, 0x64, 0x83, 0x60, 0x80,
                                   0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    // The explicit length of 21 is needed because the literal contains '\0' bytes; without it the
    // string would stop at the first one.
    std::string bytes("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0", 21);
    // The track size goes into a single byte, which holds here because the track array is 22 bytes
    // long.
    bytes.push_back(static_cast<char>(sizeof track));
    bytes.append(reinterpret_cast<const char*>(track), sizeof track);
    qktest::writeBytes(file, bytes);
}

// A short RealMedia file made with the GStreamer tools; false when they cannot make one.
bool makeRealMedia(const fs::path& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    // Without the tool on the search path no file is made, and the caller reports that case.
    if (tool.isEmpty()) return false;
    QProcess p;
    p.start(tool,
            {QStringLiteral("-q"), QStringLiteral("audiotestsrc"),
             QStringLiteral("num-buffers=400"), QStringLiteral("!"), QStringLiteral("audioconvert"),
             QStringLiteral("!"), QStringLiteral("audioresample"), QStringLiteral("!"),
             QStringLiteral("audio/x-raw,rate=44100,channels=2"), QStringLiteral("!"),
             QStringLiteral("avenc_ac3"), QStringLiteral("!"), QStringLiteral("avmux_rm"),
             QStringLiteral("!"), QStringLiteral("filesink"),
             QStringLiteral("location=") + QString::fromStdString(file.string())});
    // True only when the process finishes within 30000 ms, exits with 0, and left a non-empty
    // file.
    return p.waitForFinished(30000) && p.exitCode() == 0 && fs::file_size(file) > 0;
}

TEST_F(ReadingAidsWindowTest, MediaPlaysForWavMp3MidiAndRealMediaEntries) {
    const fs::path data = fs::path(QKBOOK_TEST_DATA_DIR) / "reading";
    const fs::path made = env.root() / "media";
    fs::create_directories(made);
    writeTinyMidi(made / "tune.mid");
    const bool haveRm = makeRealMedia(made / "clip.rm");
    // A file made of one repeated byte, which the media test expects no decoder to play.
    qktest::writeBytes(made / "broken.wma", std::string(4096, '\x5a'));
    // Each case stores its file as the musicFile of the entry at that index, keyed by the entry's
    // id in the extras file.
    const fs::path extras = qk::catalog::entryExtrasFile(folder);
    struct {
        int index;
        fs::path file;
    } cases[] = {{3, data / "tone.wav"},
                 {4, data / "tone.mp3"},
                 {5, made / "tune.mid"},
                 {6, made / "clip.rm"},
                 {7, made / "broken.wma"}};
    for (const auto& c : cases) {
        qk::catalog::EntryExtras e;
        e.musicFile = c.file.string();
        ASSERT_TRUE(qk::catalog::writeEntryExtras(
            extras,
            main->book()->tree.nodeAt(static_cast<std::size_t>(c.index))->record().entryId(), e));
    }
    qk::ui::MediaPanel* media = aids->media();
    media->player()->audioOutput()->setMuted(true);
    for (const auto& c : cases) {
        // Entry 7's unplayable file is checked after the loop, where the expected message box is
        // counted.
        if (c.index == 7) break;
        // A missing RealMedia file is reported as a failure but does not stop the remaining cases.
        if (c.index == 6 && !haveRm) {
            ADD_FAILURE() << "no RealMedia file could be made (gst-launch-1.0, gstreamer1.0-libav)";
            continue;
        }
        ASSERT_TRUE(select(c.index));
        // If playback is still on, it is switched off first, so the next click always turns it on
        // for this entry.
        if (media->isOn()) media->musicClick();
        media->musicClick();
        ASSERT_TRUE(media->isOn()) << c.file;
        QApplication::processEvents();
        auto* bar = uitest::named<QToolBar>(main, "ToolBarMusic");
        EXPECT_TRUE(bar->isVisibleTo(main));
        // While playing, the music toolbar shows SpeedButton67 and hides SpeedButton66, and the
        // switch action's text reads as the "off" command.
        EXPECT_TRUE(uitest::named<QToolButton>(main, "SpeedButton67")->isVisibleTo(bar));
        EXPECT_FALSE(uitest::named<QToolButton>(main, "SpeedButton66")->isVisibleTo(bar));
        EXPECT_EQ(media->switchAction()->text(), QString::fromUtf8("视频、音乐关(&B)"));
        EXPECT_EQ(media->currentMedia(), c.file);
        // Waits up to 15000 ms for the position to move past 0; on failure the message includes
        // the player's error string.
        EXPECT_TRUE(uitest::waitUntil([&] { return media->player()->position() > 0; }, 15000))
            << c.file << " error: " << media->player()->errorString().toStdString();
        media->musicClick();
        EXPECT_FALSE(media->isOn());
    }
    // A file the decoders cannot play gives the message instead of a silent panel.
    const std::size_t before = boxes->seen().size();
    ASSERT_TRUE(select(7));
    if (media->isOn()) media->musicClick();
    media->musicClick();
    // The broken file switches playback off by itself; the message box is counted and the media
    // panel stays hidden.
    EXPECT_TRUE(uitest::waitUntil([&] { return !media->isOn(); }, 15000));
    ASSERT_GT(boxes->seen().size(), before);
    EXPECT_EQ(boxes->seen().back().text, QString::fromUtf8("该目录没有视频或音乐文件!"));
    EXPECT_FALSE(media->panel()->isVisible());
    // An entry without media says so.
    ASSERT_TRUE(select(0));
    // Entry 0 has no media, so the click leaves playback off.
    media->musicClick();
    EXPECT_FALSE(media->isOn());
}

} // namespace

#include "reading_aids_window_test.moc"
