// Text links in the text view: made with the link editor (`Panel3`), kept in the link table
// through the RTF file, and followed by a click.
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/links/text_link_controller.h"
#include "ui/links/text_link_editor.h"
#include "ui/links/text_link_scan.h"
#include "ui/text/rich_text_document.h"
#include "ui_test_support.h"
#include "view/rtf/text_content.h"

using qk::ui::TextLinkController;
using qk::view::LinkAction;
using qk::view::LinkKind;
using qk::view::TextLinkTarget;

namespace {

// G gives the GBK bytes that the catalog and the link table store, and U gives the QString that
// the widgets show.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A book of three entries: a cover with two chapters under it.
class FakeCatalog : public qk::view::LinkCatalog {
public:
    // parent holds an index into entries, or is empty for a top-level entry.
    struct Entry {
        std::string id, name;
        std::optional<int> parent;
    };
    std::vector<Entry> entries = {
        {"{0A1B2C3D-0000-4000-8000-00000000000A}", G("封面"), std::nullopt},
        {"{0A1B2C3D-0000-4000-8000-00000000000B}", G("第一章"), 0},
        {"{0A1B2C3D-0000-4000-8000-00000000000C}", G("第二章"), 0},
    };
    int count() const override { return static_cast<int>(entries.size()); }
    std::string baseName(int i) const override { return entries[i].id; }
    std::string name(int i) const override { return entries[i].name; }
    int readingLevel(int) const override { return 0; }
    std::optional<int> parent(int i) const override { return entries[i].parent; }
    // Entries 1 and 2 are each other's only siblings. The navigation test relies on this, with
    // entry 1 as the current one.
    std::optional<int> previousSibling(int i) const override {
        if (i == 2) return 1;
        return std::nullopt;
    }
    std::optional<int> nextSibling(int i) const override {
        if (i == 1) return 2;
        return std::nullopt;
    }
};

// A text view with its link controller, and what its clicks reported.
struct LinkView {
    explicit LinkView(const FakeCatalog& catalog, int current = 1) {
        edit.resize(600, 300);
        edit.show();
        // The controller is attached to the shown editor. Showing it gives cursorRect and the
        // simulated mouse clicks real geometry.
        links = std::make_unique<TextLinkController>(&edit);
        links->setCatalog(&catalog);
        // The current entry is captured by value. The state is rebuilt on each request, always
        // with the same annotation text.
        links->setStateProvider([current] {
            qk::view::LinkState s;
            s.current = current;
            s.annotations = G("..注释::这是说明文字ab....");
            return s;
        });
        QObject::connect(links.get(), &TextLinkController::textLinkFollowed,
                         [this](const TextLinkTarget& t) { followed.push_back(t); });
        QObject::connect(
            links.get(), &TextLinkController::linkActionResolved,
            [this](const LinkAction& a, const TextLinkTarget&) { actions.push_back(a); });
    }
    // The anchor is set at from and the cursor at to, so the selection covers characters from to
    // to−1.
    void select(int from, int to) {
        QTextCursor c(edit.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    // Clicks the middle of the character at `pos` and lets the click be followed.
    void clickCharacter(int pos) {
        // The x coordinate is the midpoint between the caret positions before and after the
        // character, and the assert checks that characterAt maps it back. The wait ends quietly
        // after two seconds, so a click that follows nothing costs that long and does not fail
        // here.
        QTextCursor a(edit.document()), b(edit.document());
        a.setPosition(pos);
        b.setPosition(pos + 1);
        const QRect ra = edit.cursorRect(a), rb = edit.cursorRect(b);
        const QPoint at((ra.left() + rb.left()) / 2, ra.center().y());
        ASSERT_EQ(qk::ui::characterAt(edit, at), pos);
        const std::size_t before = followed.size();
        QTest::mouseMove(edit.viewport(), at);
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, at);
        uitest::waitUntil([&] { return followed.size() > before; }, 2000);
    }
    // Plain, unlinked text reads as colour 0 in these tests.
    std::uint32_t colour(int pos) const { return qk::ui::colourAt(*edit.document(), pos); }
    QTextCharFormat charAt(int pos) const {
        QTextCursor c(edit.document());
        // QTextCursor::charFormat returns the format of the character before the cursor, so pos+1
        // gives the format of the character at pos.
        c.setPosition(pos + 1);
        return c.charFormat();
    }
    std::string table() const { return qk::ui::linkTableOf(*edit.document()).text(); }

    QTextEdit edit;
    std::unique_ptr<TextLinkController> links;
    std::vector<TextLinkTarget> followed;
    std::vector<LinkAction> actions;
};

// Exactly one item must match the name, searched through the whole tree. It is scrolled into view
// first so that its rect is clickable.
void clickTreeItem(QTreeWidget* tree, const QString& name) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    tree->scrollToItem(found[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(found[0]).center());
}

} // namespace

TEST(LinkEditorTextLinks, CatalogLinkSurvivesTheFileAndIsFollowed) {
    FakeCatalog catalog;
    LinkView v(catalog);
    v.edit.setPlainText(U("见第二章内容"));
    // Positions 1 to 4 select the three characters of 第二章 inside 见第二章内容.
    v.select(1, 4);
    ASSERT_TRUE(v.links->linkshow());
    qk::ui::TextLinkEditor* e = v.links->editor();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), U("第二章"))
        << "without a record the target shows the text";
    // The tree has one top-level item, the cover, with both chapters under it.
    EXPECT_EQ(uitest::named<QTreeWidget>(e, "TreeView2")->topLevelItemCount(), 1);

    clickTreeItem(uitest::named<QTreeWidget>(e, "TreeView2"), U("第二章"));
    EXPECT_TRUE(uitest::named<QRadioButton>(e, "RadioButton1")->isChecked());
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), U("第二章"));
    EXPECT_EQ(uitest::named<QLineEdit>(e, "linkid")->text().toStdString(), catalog.entries[2].id);
    // The highlight box Edit21 is open to catalog links. CheckBox10 is enabled only for file
    // links, as WebAndFileLinks shows.
    EXPECT_TRUE(uitest::named<QLineEdit>(e, "Edit21")->isEnabled());
    EXPECT_FALSE(uitest::named<QCheckBox>(e, "CheckBox10")->isEnabled());
    // The highlight word is stored in the target after " ##", as the expected target below shows.
    uitest::named<QLineEdit>(e, "Edit21")->setText(U("关键"));
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    // ColorButton7 applies the link and closes the editor.
    EXPECT_FALSE(e->isVisible());

    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(v.colour(i), qk::view::kCatalogLinkColour) << i;
        EXPECT_TRUE(v.charAt(i).fontUnderline()) << i;
    }
    EXPECT_EQ(v.colour(0), 0u);
    EXPECT_EQ(v.colour(4), 0u);
    EXPECT_EQ(v.edit.toPlainText(), U("见第二章内容")) << "text follows, so no space is added";
    const std::string target = catalog.entries[2].id + G(" ##关键");
    // The table text is the marker "Haslink" followed by the encoded record, which pairs the link
    // text with the entry id plus the highlight.
    EXPECT_EQ(v.table(), "Haslink" + *qk::view::encodeLinkRecord(G("第二章"), target));

    // Saved as RTF and loaded into another view.
    const std::string rtfBytes =
        qk::rtf::saveTextContent(qk::ui::fromTextDocument(*v.edit.document()), 0);
    LinkView w(catalog);
    qk::ui::toTextDocument(qk::rtf::loadTextContent(rtfBytes, 0), *w.edit.document());
    EXPECT_EQ(w.table(), v.table());
    EXPECT_EQ(w.colour(2), qk::view::kCatalogLinkColour);

    w.clickCharacter(2);
    ASSERT_EQ(w.followed.size(), 1u);
    EXPECT_EQ(w.followed[0].kind, LinkKind::Catalog);
    EXPECT_EQ(w.followed[0].linkText, G("第二章"));
    EXPECT_EQ(w.followed[0].target, catalog.entries[2].id);
    EXPECT_EQ(w.followed[0].highlight, G("关键"));
    ASSERT_EQ(w.actions.size(), 1u);
    EXPECT_EQ(w.actions[0].kind, LinkAction::Kind::ShowEntry);
    EXPECT_EQ(w.actions[0].index, 2);
    EXPECT_EQ(w.actions[0].text, G("关键"));

    // A click on plain text follows nothing.
    w.clickCharacter(4);
    EXPECT_EQ(w.followed.size(), 1u);
}

TEST(LinkEditorTextLinks, EditorReopensStoredLinkAndSharesRecords) {
    FakeCatalog catalog;
    LinkView v(catalog);
    // The same text appears twice, at positions 0–3 and 4–7.
    v.edit.setPlainText(U("第一章和第一章"));
    v.select(0, 3);
    ASSERT_TRUE(v.links->linkshow());
    qk::ui::TextLinkEditor* e = v.links->editor();
    clickTreeItem(uitest::named<QTreeWidget>(e, "TreeView2"), U("第一章"));
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);

    // Linking the same text elsewhere rewrites the one record.
    v.select(4, 7);
    ASSERT_TRUE(v.links->linkshow());
    clickTreeItem(uitest::named<QTreeWidget>(e, "TreeView2"), U("第一章"));
    uitest::named<QLineEdit>(e, "Edit21")->setText(U("新词"));
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    const auto records = qk::ui::linkTableOf(*v.edit.document()).records();
    ASSERT_EQ(records.size(), 1u) << "two links with one text share one record";
    EXPECT_EQ(records[0].target, catalog.entries[1].id + G(" ##新词"));
    EXPECT_EQ(v.colour(5), qk::view::kCatalogLinkColour);

    // The first link now shows the edited record, by the entry's name.
    v.select(0, 3);
    ASSERT_TRUE(v.links->linkshow());
    EXPECT_TRUE(uitest::named<QRadioButton>(e, "RadioButton1")->isChecked());
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), U("第一章"));
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit21")->text(), U("新词"));
    EXPECT_EQ(uitest::named<QLineEdit>(e, "linkid")->text().toStdString(), catalog.entries[1].id);
    // linkhide closes the editor without applying anything.
    v.links->linkhide();

    // An empty target turns the text back into plain text.
    v.select(0, 3);
    ASSERT_TRUE(v.links->linkshow());
    // An empty Edit5 removes both colour and underline from the three characters, and the editor
    // still closes.
    uitest::named<QLineEdit>(e, "Edit5")->clear();
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.colour(i), 0u) << i;
        EXPECT_FALSE(v.charAt(i).fontUnderline()) << i;
    }
    EXPECT_FALSE(e->isVisible());
}

TEST(LinkEditorTextLinks, WebAndFileLinks) {
    FakeCatalog catalog;
    LinkView v(catalog);
    v.edit.setPlainText(U("访问网站\n播放影片"));
    v.select(2, 4); // "网站", the end of its line
    ASSERT_TRUE(v.links->linkshow());
    qk::ui::TextLinkEditor* e = v.links->editor();
    QTest::mouseClick(uitest::named<QRadioButton>(e, "RadioButton2"), Qt::LeftButton);
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), QStringLiteral("http://"));
    EXPECT_FALSE(uitest::named<QLineEdit>(e, "Edit21")->isEnabled());
    uitest::named<QLineEdit>(e, "Edit5")->setText(QStringLiteral("http://example.org/a"));
    uitest::named<QCheckBox>(e, "CheckBox3")->setChecked(true);
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    // The added space is plain, so typing after the link does not extend it.
    EXPECT_EQ(v.edit.document()->firstBlock().text(), U("访问网站 "))
        << "a link at the end of its line gets a plain space after it";
    EXPECT_EQ(v.colour(3), qk::view::kWebLinkColour);
    EXPECT_EQ(v.colour(4), 0u);
    EXPECT_FALSE(v.charAt(3).fontUnderline()) << "超链接不要下划线";

    // A file link chosen with "浏览", to be played in the main window.
    const int second = v.edit.document()->findBlockByNumber(1).position();
    v.select(second + 2, second + 4);
    ASSERT_TRUE(v.links->linkshow());
    // The chooser stands in for the file dialog, so 浏览 returns a fixed path without opening one.
    e->setFileChooser([](const QString&) { return QStringLiteral("/media/film.avi"); });
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton9"),
                      Qt::LeftButton); // disabled unless a file link
    // Clicking the disabled button changes nothing, so Edit5 holds either nothing or the selected
    // text.
    EXPECT_TRUE(uitest::named<QLineEdit>(e, "Edit5")->text().isEmpty() ||
                uitest::named<QLineEdit>(e, "Edit5")->text() == U("影片"));
    QTest::mouseClick(uitest::named<QRadioButton>(e, "RadioButton3"), Qt::LeftButton);
    ASSERT_TRUE(uitest::named<QPushButton>(e, "ColorButton9")->isEnabled());
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton9"), Qt::LeftButton);
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), QStringLiteral("/media/film.avi"));
    EXPECT_EQ(e->lastFile(), QStringLiteral("/media/film.avi"));
    ASSERT_TRUE(uitest::named<QCheckBox>(e, "CheckBox10")->isEnabled());
    // With CheckBox10 checked, "##3" is appended to the stored file target.
    uitest::named<QCheckBox>(e, "CheckBox10")->setChecked(true);
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    EXPECT_EQ(qk::ui::linkTableOf(*v.edit.document()).target(G("影片")),
              std::optional<std::string>("/media/film.avi##3"));

    // Reopening a file link shows the file without the "##3".
    v.select(second + 2, second + 4);
    ASSERT_TRUE(v.links->linkshow());
    EXPECT_TRUE(uitest::named<QRadioButton>(e, "RadioButton3")->isChecked());
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit5")->text(), QStringLiteral("/media/film.avi"));
    v.links->linkhide();

    // Web and file links are reported; the resolver is not asked.
    v.clickCharacter(3);
    ASSERT_EQ(v.followed.size(), 1u);
    EXPECT_EQ(v.followed[0].kind, LinkKind::Web);
    EXPECT_EQ(v.followed[0].target, "http://example.org/a");
    v.clickCharacter(second + 3);
    ASSERT_EQ(v.followed.size(), 2u);
    EXPECT_EQ(v.followed[1].kind, LinkKind::File);
    EXPECT_EQ(v.followed[1].target, "/media/film.avi##3");
    EXPECT_TRUE(v.actions.empty());

    // A drag that ends on a link selects text; it is not a click on the link.
    auto centre = [&](int pos) {
        QTextCursor a(v.edit.document()), b(v.edit.document());
        a.setPosition(pos);
        b.setPosition(pos + 1);
        return QPoint((v.edit.cursorRect(a).left() + v.edit.cursorRect(b).left()) / 2,
                      v.edit.cursorRect(a).center().y());
    };
    // The press lands on the plain first character and the release on the link. The controller
    // treats this as a selection, not a click.
    QTest::mousePress(v.edit.viewport(), Qt::LeftButton, {}, centre(second));
    QTest::mouseMove(v.edit.viewport(), centre(second + 3));
    QTest::mouseRelease(v.edit.viewport(), Qt::LeftButton, {}, centre(second + 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.followed.size(), 2u);
}

TEST(LinkEditorTextLinks, RefusedTargetsAndReadOnly) {
    FakeCatalog catalog;
    LinkView v(catalog);
    v.edit.setPlainText(U("长链接文字"));
    v.select(0, 3);
    ASSERT_TRUE(v.links->linkshow());
    qk::ui::TextLinkEditor* e = v.links->editor();
    QTest::mouseClick(uitest::named<QRadioButton>(e, "RadioButton2"), Qt::LeftButton);
    // A target of 1,000 characters is refused. The failed signal carries the message, the editor
    // stays open, and no colour or record is written.
    uitest::named<QLineEdit>(e, "Edit5")->setText(QString(1000, QLatin1Char('x')));
    QString failure;
    QObject::connect(v.links.get(), &TextLinkController::failed,
                     [&](const QString& m) { failure = m; });
    QTest::mouseClick(uitest::named<QPushButton>(e, "ColorButton7"), Qt::LeftButton);
    EXPECT_FALSE(failure.isEmpty()) << "a target of 1,000 characters does not fit the table";
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(v.colour(1), 0u) << "nothing is coloured when the record is refused";
    EXPECT_TRUE(v.table().empty());
    v.links->linkhide();

    // Both an empty selection and a read-only view keep the editor closed.
    v.select(0, 0);
    EXPECT_FALSE(v.links->linkshow()) << "no selection, no link text";
    v.edit.setReadOnly(true);
    v.select(0, 3);
    EXPECT_FALSE(v.links->linkshow()) << "a read-only view is not edited";
}

TEST(LinkEditorTextLinks, NavigationWordsAndAnnotations) {
    const struct {
        const char* action;
        const char* word;
        LinkAction::Kind kind;
        // From entry 1, "back" expects its next sibling, entry 2. "front" expects entry 0, its
        // parent, because entry 1 has no previous sibling.
        int index;
    } cases[] = {
        {"back", "后一页", LinkAction::Kind::ShowEntry, 2},
        {"front", "前一页", LinkAction::Kind::ShowEntry, 0},
        {"N176", "返回顶部", LinkAction::Kind::CaretTop, -1},
    };
    FakeCatalog catalog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        LinkView v(catalog, 1);
        // Each navigation action inserts its word with two spaces on each side. Only the word
        // takes the catalog link colour, and the table gets the lowercase "haslink" marker without
        // a record.
        v.links->action(c.action)->trigger();
        const QString text = v.edit.toPlainText();
        EXPECT_EQ(text, QStringLiteral("  ") + U(c.word) + QStringLiteral("  "));
        EXPECT_EQ(v.table(), "haslink") << "no record, only the marker";
        EXPECT_EQ(v.colour(0), 0u);
        EXPECT_EQ(v.colour(2), qk::view::kCatalogLinkColour);
        // Position 3 falls inside the word, past the two leading spaces.
        v.clickCharacter(3);
        ASSERT_EQ(v.actions.size(), 1u);
        EXPECT_EQ(v.actions[0].kind, c.kind);
        if (c.index >= 0) {
            EXPECT_EQ(v.actions[0].index, c.index);
        }
    }

    // An annotation-coloured word shows its note.
    LinkView v(catalog);
    v.edit.setPlainText(U("看注释吧"));
    v.select(1, 3);
    QTextCharFormat f;
    // The foreground colour (2, 3, 253) on 注释 marks it as an annotation word. Clicking it should
    // look the word up in the annotation text returned by the state provider.
    f.setForeground(QColor(2, 3, 253));
    v.edit.textCursor().mergeCharFormat(f);
    v.clickCharacter(2);
    ASSERT_EQ(v.actions.size(), 1u);
    EXPECT_EQ(v.actions[0].kind, LinkAction::Kind::ShowAnnotation);
    EXPECT_EQ(v.actions[0].text,
              *qk::view::annotationText(G("..注释::这是说明文字ab...."), G("注释")));
}

TEST(LinkEditorTextLinks, EditorLooksRight) {
    FakeCatalog catalog;
    LinkView v(catalog);
    v.edit.setPlainText(U("见第二章内容"));
    v.select(1, 4);
    ASSERT_TRUE(v.links->linkshow());
    qk::ui::TextLinkEditor* e = v.links->editor();
    clickTreeItem(uitest::named<QTreeWidget>(e, "TreeView2"), U("第二章"));
    uitest::named<QLineEdit>(e, "Edit21")->setText(U("关键"));
    // The editor is grabbed off-screen as a check that it renders at a usable width. A copy is
    // saved only when QKBOOK_SCREENSHOT_DIR is set.
    const QImage shot = e->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 300);
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/link-editor.png")));
    }
    // The file filter offers an all-files entry first and includes *.wav.
    EXPECT_TRUE(qk::ui::linkFileFilter().startsWith(U("所有文件(*.*) (*.*)")));
    EXPECT_TRUE(qk::ui::linkFileFilter().contains(QStringLiteral("*.wav")));
    v.links->linkhide();
}
