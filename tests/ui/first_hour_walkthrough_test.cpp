// The first hour, whole, against the real local stack: a new author logs in, starts a book with
// "新建", makes the first entry a page, adds a rich-text document with a picture, links its text
// to the page and publishes; then a reader opens the published book with its guest account, sees
// the book's caption, the text with its picture, and follows the link to the page.
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTreeView>
#include <QTreeWidget>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>

#include "catalog/content_kinds.h"
#include "local_stack.h"
#include "page_book_fixture.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/links/text_link_controller.h"
#include "ui/links/text_link_editor.h"
#include "ui/login/login_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/reader/reader_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Whether the text view's document holds an image.
bool hasImage(const QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) return true;
    return false;
}

// A rich-text document as a word processor saves it: GBK text and a PNG picture.
fs::path writeRtfWithPicture(const fs::path& file) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    std::string text;
    char hex[8];
    for (unsigned char c : qk::gbk::fromUtf8("欢迎阅读。请看第二页的说明。")) {
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        text += hex;
    }
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0 " + text +
                      "\\par {\\pict\\pngblip\\picw40\\pich30\\picwgoal600\\pichgoal450 ";
    for (unsigned char c : png) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        rtf += hex;
    }
    rtf += "}\\par}";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << rtf;
    return file;
}

// Selects the first occurrence of `text` in `edit`.
bool selectText(QTextEdit* edit, const QString& text) {
    const QTextCursor found = edit->document()->find(text);
    if (found.isNull()) return false;
    edit->setTextCursor(found);
    return true;
}

TEST(FirstHour, NewAuthorPublishesABookThatAReaderReadsBack) {
    qktest::LocalStack stack;
    ASSERT_TRUE(stack.running()) << stack.startError();
    qktest::TempEnv env;
    ASSERT_TRUE(qk::writeinifile(env.home() / "inifile.ini", "service", "address",
                                 stack.base() + "account/"));
    const std::string user = stack.cred("user"), password = stack.cred("password");
    const QString caption = U("我的第一本书");
    const fs::path pagesSrc = env.root() / "src";

    // --- The author -------------------------------------------------------------------
    {
        uitest::BoxAnswerer answerer(QMessageBox::Yes);
        qk::ui::QkbookApp::Options options;
        options.programFile = uitest::programPath().toStdString();
        options.login = true;
        qk::ui::QkbookApp app(options);
        QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
        ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
        qk::ui::MainWindow* main = app.mainWindow();
        qk::ui::LoginWindow* login = main->loginWindow();
        ASSERT_NE(login, nullptr);
        login->findChild<QLineEdit*>(QStringLiteral("Edit1"))
            ->setText(QString::fromStdString(user));
        login->findChild<QLineEdit*>(QStringLiteral("Edit2"))
            ->setText(QString::fromStdString(password));
        login->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        ASSERT_TRUE(uitest::waitUntil([&] { return main->isVisible(); }, 60000))
            << login->noticeText().toStdString();
        // A new author has no book yet.
        EXPECT_EQ(main->book(), nullptr);

        // "新建": the book starts with its first entry, which becomes a page.
        qk::ui::CatalogCommands* commands = main->catalogPane()->commands();
        commands->action(QStringLiteral("N14"))->trigger();
        ASSERT_NE(main->book(), nullptr);
        const fs::path folder = main->session()->folder();
        EXPECT_TRUE(fs::is_regular_file(folder / "db" / "upset" / "bookstart1"));
        qk::ui::ContentArea* content = main->contentArea();
        ASSERT_EQ(content->currentIndex(), 0);
        const fs::path page =
            pagetest::writePage(pagesSrc, "second", "<p id=\"t\">这是第二页的正文</p>");
        ASSERT_TRUE(content->storeFileAsContent(page, qk::catalog::kind::Html));

        // A second entry: a rich-text document with a picture.
        commands->action(QStringLiteral("N14"))->trigger();
        ASSERT_EQ(main->book()->tree.size(), 2u);
        ASSERT_EQ(content->currentIndex(), 1);
        ASSERT_TRUE(content->storeFileAsContent(writeRtfWithPicture(pagesSrc / "doc.rtf"),
                                                qk::catalog::kind::RichText));
        QTextEdit* edit = content->textView()->editor();
        ASSERT_TRUE(uitest::waitUntil([&] { return edit->toPlainText().contains(U("欢迎阅读")); }));
        ASSERT_TRUE(hasImage(*edit->document()));
        ASSERT_FALSE(edit->isReadOnly());

        // "第二页" becomes a link to the page entry.
        auto* links = content->textView()->findChild<qk::ui::TextLinkController*>();
        ASSERT_NE(links, nullptr);
        ASSERT_TRUE(selectText(edit, U("第二页")));
        ASSERT_TRUE(links->linkshow());
        auto* tree2 = uitest::named<QTreeWidget>(links->editor(), "TreeView2");
        ASSERT_EQ(tree2->topLevelItemCount(), 2);
        QTreeWidgetItem* pageItem = tree2->topLevelItem(0);
        tree2->scrollToItem(pageItem);
        QTest::mouseClick(tree2->viewport(), Qt::LeftButton, {},
                          tree2->visualItemRect(pageItem).center());
        QTest::mouseClick(uitest::named<QPushButton>(links->editor(), "ColorButton7"),
                          Qt::LeftButton);
        ASSERT_TRUE(content->savedata());

        // The book's caption and its guest account, as the book settings store them.
        const fs::path txt = qk::settingsfiles::txtinifile(folder);
        ASSERT_TRUE(
            qk::writeinifile(txt, "txt", "bttxt", qk::gbk::fromUtf8(caption.toStdString())));
        ASSERT_TRUE(qk::writeinifile(txt, "txt", "loginname", "guest1"));
        ASSERT_TRUE(qk::writeinifile(txt, "txt", "loginpass", "guest-pass-1"));

        // "保存并上传数据" to the account's server.
        QSignalSpy published(main, &qk::ui::MainWindow::publishFinished);
        main->findChild<QAction*>(QStringLiteral("UploadAll"))->trigger();
        ASSERT_TRUE(uitest::waitUntil([&] { return published.count() > 0; }, 120000));
        ASSERT_TRUE(main->lastPublishReport().status) << main->lastPublishReport().status.message();
        EXPECT_EQ(main->lastPublishReport().entriesSent, 2u);
        main->close();
        ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
    }
    // The guest account exists on the server (the author's site tools make readers).
    std::string out;
    ASSERT_EQ(stack.accountTool({"reader", "add", "--book", stack.book().string(), "--user",
                                 "guest1", "--password-stdin"},
                                "guest-pass-1\n", &out),
              0)
        << out;

    // --- The reader -------------------------------------------------------------------
    qk::ui::QkbookApp::Options options;
    options.programFile = uitest::programPath().toStdString();
    options.arguments = {QStringLiteral("linkbook") + QString::fromStdString(stack.bookAddress()) +
                         QStringLiteral("bendb")};
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    // The login window comes with the guest account filled in.
    ASSERT_TRUE(uitest::waitUntil([&] { return main->readerLoginWindow() != nullptr; }, 60000));
    qk::ui::LoginWindow* login = main->readerLoginWindow();
    EXPECT_EQ(login->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
              QStringLiteral("guest1"));
    EXPECT_EQ(login->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("guest-pass-1"));
    login->Button1Click();
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return main->readerSession() && main->state().catalogLoaded &&
                   main->catalogPane()->catalogTree()->model()->rowCount() == 2;
        },
        60000));
    // The book's caption (its settings as published).
    EXPECT_EQ(main->windowTitle(), caption);

    // The text with its picture, and its link to the page.
    qk::ui::ContentArea* content = main->contentArea();
    QTreeView* tree = main->catalogPane()->catalogTree();
    tree->setCurrentIndex(tree->model()->index(1, 0));
    ASSERT_TRUE(uitest::waitUntil([&] { return content->currentIndex() == 1; }));
    QTextEdit* edit = content->textView()->editor();
    ASSERT_TRUE(uitest::waitUntil([&] { return edit->toPlainText().contains(U("欢迎阅读")); }));
    EXPECT_TRUE(hasImage(*edit->document()));
    auto* links = content->textView()->findChild<qk::ui::TextLinkController*>();
    ASSERT_NE(links, nullptr);
    const QTextCursor word = edit->document()->find(U("第二页"));
    ASSERT_FALSE(word.isNull());
    ASSERT_TRUE(links->follow(word.selectionStart() + 1));
    ASSERT_TRUE(uitest::waitUntil([&] { return content->currentIndex() == 0; }));
    EXPECT_TRUE(pagetest::waitForPageText(content->pageView()->webView(), U("这是第二页的正文")));

    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

} // namespace
