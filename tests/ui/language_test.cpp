// The language file reaches the controls by objectName, as plain text.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/control_texts.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::appearance::ControlText;

namespace {

// These build ControlTexts whose text is GBK-encoded, as the language file holds it.
ControlText caption(const char* name, const char* text) {
    return {name, ControlText::Property::Caption, qk::gbk::fromUtf8(text)};
}
ControlText hint(const char* name, const char* text) {
    return {name, ControlText::Property::Hint, qk::gbk::fromUtf8(text)};
}

// Of the seven texts, five apply: the label, the button caption, the tab page, the action and the
// button hint. Panel3 is a plain QWidget with no caption to set, and Label99 names no control.
TEST(ControlTexts, AppliedByNameToFittingControlsOnly) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* label = new QLabel(&root);
    label->setObjectName("Label1");
    auto* button = new QPushButton(&root);
    button->setObjectName("Button1");
    auto* plain = new QWidget(&root);
    plain->setObjectName("Panel3");
    auto* tabs = new QTabWidget(&root);
    // The tab page has no parent until addTab, so it has to be found through the tab widget for
    // its caption to become the text of tab 1.
    auto* sheet = new QWidget;
    sheet->setObjectName("TabSheet2");
    tabs->addTab(new QWidget, "one");
    tabs->addTab(sheet, "two");
    auto* action = new QAction(&root);
    action->setObjectName("N142");
    // The action is not in the layout; it is reached only as a child of root.
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(button), plain,
                       static_cast<QWidget*>(tabs)})
        layout->addWidget(w);

    const int applied = qk::ui::applyControlTexts(
        &root,
        {caption("Label1", "<b>粗体</b>"), caption("Button1", "确定"),
         caption("TabSheet2", "Search"), caption("N142", "Play"), hint("Button1", "<i>hint</i>"),
         caption("Panel3", "not a caption holder"), caption("Label99", "nobody")});

    EXPECT_EQ(applied, 5);
    EXPECT_EQ(label->text(), QStringLiteral("<b>粗体</b>"));
    // Plain-text format makes the label show the markup literally instead of rendering it bold.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(button->text(), QStringLiteral("确定"));
    EXPECT_EQ(tabs->tabText(1), "Search");
    EXPECT_EQ(tabs->tabText(0), "one");
    EXPECT_EQ(action->text(), "Play");
    // The hint is escaped, so the tool tip shows the angle brackets instead of italics.
    EXPECT_TRUE(button->toolTip().contains("&lt;i&gt;hint&lt;/i&gt;"));
}

class LanguageFileTest : public ::testing::Test {
protected:
    // The language file is written in GBK to the temporary home, where the app looks for it at
    // start.
    void writeLanguageFile(const std::string& utf8Text) {
        qktest::writeBytes(env.home() / "slanguage.ini", qk::gbk::fromUtf8(utf8Text));
    }
    std::unique_ptr<qk::ui::QkbookApp> start() {
        qk::ui::QkbookApp::Options options;
        options.programFile = uitest::programPath().toStdString();
        auto app = std::make_unique<qk::ui::QkbookApp>(options);
        // The spy is attached before start so that end() can wait for the finished signal.
        finished = std::make_unique<QSignalSpy>(app.get(), &qk::ui::QkbookApp::finished);
        EXPECT_EQ(app->start(), qk::ui::QkbookApp::Start::Running);
        return app;
    }
    void end(qk::ui::QkbookApp& app) {
        app.mainWindow()->close();
        EXPECT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
        // The foreign-language run sets the display name for the whole process, so it is reset
        // here to keep later tests from seeing it.
        QGuiApplication::setApplicationDisplayName(QString());
    }

    qktest::TempEnv env;
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(LanguageFileTest, ForeignLanguageModeReplacesTabsMessagesAndCaption) {
    // Label99 in [LableCa] names no control and must change nothing.
    writeLanguageFile("[PageControl]\r\nTabSheet2=Search\r\nTabSheet3=<b>Favourites</b>\r\n"
                      "[USERTS]\r\nmstsarr25=Save failed|try again\r\n"
                      "[LableCa]\r\nLabel99=never\r\n");
    auto app = start();
    qk::ui::MainWindow* main = app->mainWindow();
    EXPECT_TRUE(main->state().foreignLanguage);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "QKDX");
    QTabWidget* tabs = main->catalogPane()->pageControl();
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("目录")); // missing key keeps the text
    EXPECT_EQ(tabs->tabText(1), "Search");
    // Tab captions are taken as plain text, so the bold markup is kept literally.
    EXPECT_EQ(tabs->tabText(2), "<b>Favourites</b>");

    uitest::BoxAnswerer answerer;
    // Message 25 is read from mstsarr25 in [USERTS]. Its '|' becomes a line break, and the box
    // caption becomes the display name plus the version.
    main->notices().postMessage(25);
    ASSERT_TRUE(uitest::waitUntil([&] { return !answerer.seen().empty(); }));
    EXPECT_EQ(answerer.seen()[0].text, "Save failed\ntry again");
    EXPECT_EQ(answerer.seen()[0].caption, "QKDX 2.4.3");
    end(*app);
}

TEST_F(LanguageFileTest, NoFileKeepsTheBuiltInTexts) {
    auto app = start();
    EXPECT_FALSE(app->mainWindow()->state().foreignLanguage);
    EXPECT_EQ(app->mainWindow()->catalogPane()->pageControl()->tabText(1), QStringLiteral("搜索"));
    // Without a language file, the built-in notice caption is kept.
    EXPECT_EQ(app->mainWindow()->notices().caption(), QStringLiteral("提示 2.4.3"));
    end(*app);
}

} // namespace
