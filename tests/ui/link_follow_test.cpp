// Links that are clicked in the window: navigation words in the text view move from the shown
// entry, and file, web, annotation and other-book links reach the desktop (a recorder stands
// in for the opener and for the program started again).
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/content/content_area.h"
#include "ui/content/desktop_launcher.h"
#include "ui/content/text_view.h"
#include "ui/links/annotation_links.h"
#include "ui/links/link_follower.h"
#include "ui/links/text_link_controller.h"
#include "ui/main/main_window.h"
#include "ui/main/window_parts.h"
#include "ui_test_support.h"
#include "view/links/link_table.h"

namespace {

namespace fs = std::filesystem;
using contenttest::TestBook;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// RTF with `before`, then `word` in the colour of `kind`, then " ." (GBK as \'xx).
std::string rtfWithLink(const char* before, const char* word, qk::view::LinkKind kind) {
    auto esc = [](const char* utf8) {
        std::string out;
        char buf[8];
        for (unsigned char c : qk::gbk::fromUtf8(utf8)) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buf, sizeof buf, "\\'%02x", c);
                out += buf;
            }
        }
        return out;
    };
    // Windows colour values: 0x00BBGGRR.
    const std::uint32_t bgr = qk::view::colourOfLinkKind(kind);
    return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red" +
           std::to_string(bgr & 0xFF) + "\\green" + std::to_string((bgr >> 8) & 0xFF) + "\\blue" +
           std::to_string((bgr >> 16) & 0xFF) + ";}\\f0 " + esc(before) + " \\cf1 " + esc(word) +
           "\\cf0  .\\par}";
}

// Clicks (follows) the first occurrence of `word` in the text view.
bool followWord(QTextEdit* edit, qk::ui::TextLinkController* links, const char* word) {
    const QTextCursor found = edit->document()->find(U(word));
    if (found.isNull()) return false;
    return links->follow(found.selectionStart() + 1);
}

TEST(LinkFollow, NavigationWordsInTheTextViewMoveFromTheShownEntry) {
    qktest::TempEnv env;
    TestBook book;
    using K = qk::view::LinkKind;
    const int first = book.addRichText("甲", rtfWithLink("甲的正文", "后一页", K::Catalog));
    const int second = book.addRichText("乙", rtfWithLink("乙的正文", "前一页", K::Catalog));
    const int third = book.addRichText("丙", rtfWithLink("丙的正文", "首页", K::Catalog));
    qk::ui::MainWindow window(nullptr);
    qk::ui::ContentArea* area = window.contentArea();
    contenttest::ScriptedAsker asker;
    area->setAsker(&asker);
    area->openBook(book.contentBook());
    auto* links = area->textView()->findChild<qk::ui::TextLinkController*>();
    ASSERT_NE(links, nullptr);
    QTextEdit* edit = area->textView()->editor();

    struct Case {
        int from;
        const char* word;
        int to;
    };
    for (const Case& c : {Case{first, "后一页", second}, Case{second, "前一页", first},
                          Case{third, "首页", first}}) {
        ASSERT_EQ(area->treeChange(c.from), qk::ui::ContentArea::SwitchResult::Shown);
        ASSERT_TRUE(followWord(edit, links, c.word)) << c.word;
        EXPECT_EQ(area->currentIndex(), c.to) << c.word;
    }
    EXPECT_TRUE(asker.questions.empty());
}

class RecordingAnnotations : public qk::ui::AnnotationLinks {
public:
    bool showAnnotation(const std::string& key) override {
        keys.push_back(key);
        return true;
    }
    std::string annotationStore() const override { return {}; }
    std::vector<std::string> keys;
};

// A script that appends its arguments, one line each, to `log`.
fs::path recorder(const fs::path& folder, const fs::path& log) {
    const fs::path script = folder / "recorder.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << log.string()
                          << "'; done\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(LinkFollow, FileWebAnnotationAndBookLinksLeaveTheWindow) {
    qktest::TempEnv env;
    TestBook book;
    using K = qk::view::LinkKind;
    const int web = book.addRichText("网", rtfWithLink("见", "example.org/a", K::Web));
    const int note = book.addRichText("注", rtfWithLink("见", "注释甲", K::Annotation));
    const int file = book.addRichText("文", rtfWithLink("见", "music.mp3##3", K::File));

    // The window's pieces for a follower of its own.
    qk::ui::ContentArea area(nullptr, nullptr);
    contenttest::ScriptedAsker asker;
    area.setAsker(&asker);
    area.openBook(book.contentBook());
    qk::ui::TextLinkController links(area.textView()->editor());
    qk::FolderSet folders;
    folders.home = env.home();
    const fs::path log = book.root() / "opened.txt";
    folders.programFile = recorder(book.root(), log);
    qk::ui::WindowParts parts;
    parts.session = area.session();
    parts.content = &area;
    parts.folders = &folders;
    qk::ui::LinkFollower follower(parts, &links);
    follower.launcher().setOpener(folders.programFile.string());
    RecordingAnnotations notes;
    follower.setAnnotations(&notes);
    fs::create_directories(env.home() / "data");
    std::ofstream(env.home() / "data" / "film.avi") << "avi";
    std::ofstream(env.home() / "data" / "music.mp3") << "mp3";
    auto waitForLines = [&](std::size_t n) {
        return uitest::waitUntil([&] { return lines(log).size() >= n; }, 10000);
    };

    // A page's file address: the file is found in the program folder's "data" and opened.
    follower.followAddress("http://vi-film.avi##3");
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(lines(log)[0], (env.home() / "data" / "film.avi").string());
    // A file that is not there says so.
    follower.followAddress("http://vi-nothere.doc");
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_TRUE(asker.notices[0].startsWith(U("不存在文件 "))) << asker.notices[0].toStdString();
    EXPECT_TRUE(asker.notices[0].endsWith(U("nothere.doc\r或不存在打开程序")));

    // Text links: a web address goes to the browser, a media file link is played.
    ASSERT_EQ(area.treeChange(web), qk::ui::ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(followWord(area.textView()->editor(), &links, "example.org/a"));
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(lines(log)[1], "http://example.org/a");
    ASSERT_EQ(area.treeChange(file), qk::ui::ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(followWord(area.textView()->editor(), &links, "music.mp3"));
    ASSERT_TRUE(waitForLines(3));
    EXPECT_EQ(lines(log)[2], (env.home() / "data" / "music.mp3").string());

    // Annotations go to the annotation store, by the link text or the address's key.
    ASSERT_EQ(area.treeChange(note), qk::ui::ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(followWord(area.textView()->editor(), &links, "注释甲"));
    follower.followAddress("http://zs-key7");
    ASSERT_EQ(notes.keys.size(), 2u);
    EXPECT_EQ(notes.keys[0], qk::gbk::fromUtf8("注释甲"));
    EXPECT_EQ(notes.keys[1], "key7");

    // Another book: the program starts again with "linkbook" + key, no shell between.
    follower.followAddress("http://linebook-books/a;b/bend");
    ASSERT_TRUE(waitForLines(4));
    EXPECT_EQ(lines(log)[3], "linkbookbooks/a;b/");
    EXPECT_EQ(asker.notices.size(), 1u);
}

} // namespace
