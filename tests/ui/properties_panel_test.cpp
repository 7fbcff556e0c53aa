// The property panel's pages bound to the property model, and its rules.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"
#include "catalog/properties/property_messages.h"
#include "temp_env.h"
#include "ui/properties/property_panel_widget.h"

namespace {

using qk::catalog::CatalogNode;
using qk::ui::PropertyPanelWidget;

class PropertiesPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Top-level entries are added with a null parent. The child and grandchild hang below
        // "top", so options that reach sub-entries can be checked two levels down while "top" and
        // "other" stay untouched.
        top = book.tree.insert(nullptr, qk::catalog::Attach::Add, "top", {});
        child = book.tree.insert(top, qk::catalog::Attach::AddChild, "child", {});
        grandchild = book.tree.insert(child, qk::catalog::Attach::AddChild, "grandchild", {});
        other = book.tree.insert(nullptr, qk::catalog::Attach::Add, "other", {});
        panel = std::make_unique<PropertyPanelWidget>();
        panel->setBook(&book);
        qk::catalog::ApplyContext context;
        // The apply context points the panel's temporary work at the test's temporary root, so
        // applying writes nothing outside it.
        context.tempWorkFolder = env.root();
        panel->setApplyContext(context);
        // The messenger takes the place of any notice to the user. Tests read the last captured
        // text to see why an apply was refused.
        panel->setMessenger([this](const QString& t) { messages.push_back(t.toStdString()); });
    }

    // Looks up a child widget by object name and type. A missing or differently typed control
    // records a failure that names it and returns null, so the caller's next dereference stops the
    // test instead of letting it pass.
    template <class W> W* control(const char* name) {
        auto* w = panel->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Button33 is the panel's confirm button. Clicking it runs the apply path, and the panel hides
    // unless a rule refuses the change.
    void ok() { control<QPushButton>("Button33")->click(); }

    qktest::TempEnv env;
    qk::catalog::CatalogBook book;
    CatalogNode* top = nullptr;
    CatalogNode* child = nullptr;
    CatalogNode* grandchild = nullptr;
    CatalogNode* other = nullptr;
    std::unique_ptr<PropertyPanelWidget> panel;
    std::vector<std::string> messages;
};

// With no entry, S1Click returns false, reports exactly one message and never shows the panel.
TEST_F(PropertiesPanelTest, NoEntryIsRefused) {
    EXPECT_FALSE(panel->S1Click(nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], qk::catalog::msg::kNoEntries);
    EXPECT_FALSE(panel->isVisible());
}

// The stored icon number differs from the shown one. Button 15 shows "15", is stored as 26 in both
// record fields and in the node's own imageIndex, and shows as 15 again when the entry is
// reopened.
TEST_F(PropertiesPanelTest, IconFifteenIsStoredAsTwentySixAndShownAgain) {
    ASSERT_TRUE(panel->S1Click(child));
    EXPECT_TRUE(panel->isVisible());
    panel->iconButton(15)->click();
    EXPECT_EQ(control<QLineEdit>("EditDisplayIcon")->text(), QStringLiteral("15"));
    // With "5.与显示图标一样" the selected icon follows.
    control<QCheckBox>("CheckSameIcon")->setChecked(true);
    panel->iconButton(4)->click();
    EXPECT_EQ(control<QLineEdit>("EditSelectedIcon")->text(), QStringLiteral("4"));
    // The same-icon box is still ticked, so clicking 15 after 4 moves the selected icon to 15 as
    // well. That is why both stored indexes come out as 26.
    panel->iconButton(15)->click();
    ok();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(child->record().imageIndex(), 26);
    EXPECT_EQ(child->record().selectedImageIndex(), 26);
    EXPECT_EQ(child->imageIndex, 26);
    // A successful apply marks the book's catalog as changed.
    EXPECT_TRUE(book.catalogChanged);
    ASSERT_TRUE(panel->S1Click(child));
    EXPECT_EQ(control<QLineEdit>("EditDisplayIcon")->text(), QStringLiteral("15"));
    // "初始" puts 0 (automatic) back.
    control<QCheckBox>("CheckSameIcon")->setChecked(false);
    panel->iconButton(0)->click();
    EXPECT_EQ(control<QLineEdit>("EditDisplayIcon")->text(), QStringLiteral("0"));
    control<QPushButton>("Button34")->click();
    EXPECT_EQ(child->record().imageIndex(), 26); // closed without applying
}

// Each case resets all three read levels to 0 and gives the child 255. The sub-entries box decides
// whether the grandchild follows (255) or keeps 0, and the parent "top" never changes.
TEST_F(PropertiesPanelTest, LevelsWithAndWithoutSubEntries) {
    struct Case {
        bool withSub;
        int childLevel;
        int grandchildLevel;
    } cases[] = {{false, 255, 0}, {true, 255, 255}};
    for (const Case& c : cases) {
        // Resetting before each case keeps the second case from seeing the values left by the
        // first.
        top->record().setReadLevel(0);
        child->record().setReadLevel(0);
        grandchild->record().setReadLevel(0);
        ASSERT_TRUE(panel->S1Click(child));
        control<QLineEdit>("EditLevel1")->setText(QStringLiteral("255"));
        control<QCheckBox>("CheckLevelSub1")->setChecked(c.withSub);
        control<QLineEdit>("EditLevel2")->setText(QStringLiteral("abc")); // not a number: 0
        ok();
        EXPECT_EQ(child->record().readLevel(), c.childLevel);
        EXPECT_EQ(grandchild->record().readLevel(), c.grandchildLevel);
        EXPECT_EQ(top->record().readLevel(), 0);
        // A non-numeric edit level is stored as 0 rather than refusing the apply.
        EXPECT_EQ(child->record().editLevel(), 0);
    }
}

// The record stores "no auto paging" while the panel shows its opposite. A stored 1 shows as
// unticked, and ticking the box stores 0.
TEST_F(PropertiesPanelTest, PageTurnAndDisplayFlags) {
    child->record().setNoAutoPaging(1);
    ASSERT_TRUE(panel->S1Click(child));
    EXPECT_FALSE(control<QCheckBox>("CheckAutoPaging")->isChecked());
    control<QCheckBox>("CheckAutoPaging")->setChecked(true);
    // Page mode 2 with its sub-entry box ticked is written to the grandchild as well as the child.
    control<QRadioButton>("RadioPageMode2")->setChecked(true);
    control<QCheckBox>("CheckPageModeSub")->setChecked(true);
    control<QCheckBox>("CheckExpandOnOpen")->setChecked(true);
    control<QCheckBox>("CheckFilesLinked")->setChecked(true);
    control<QLineEdit>("EditIssuingUnit")->setText(QStringLiteral("单位"));
    ok();
    EXPECT_EQ(child->record().noAutoPaging(), 0);
    EXPECT_EQ(child->record().pageTurnMode(), 2);
    EXPECT_EQ(grandchild->record().pageTurnMode(), 2);
    EXPECT_EQ(child->record().expandOnOpen(), 1);
    EXPECT_EQ(child->record().filesLinked(), 1);
    // Reopening the entry reloads the controls from the record. This proves the issuing unit and
    // page mode were stored, not just kept in the widgets.
    ASSERT_TRUE(panel->S1Click(child));
    EXPECT_EQ(control<QLineEdit>("EditIssuingUnit")->text(), QStringLiteral("单位"));
    EXPECT_TRUE(control<QRadioButton>("RadioPageMode2")->isChecked());
}

// A web address can only go on an entry whose data length is 0. With 400 bytes of content the
// apply is refused with kWebAddressNeedsEmptyEntry, and the link kind never becomes 2.
TEST_F(PropertiesPanelTest, DirectWebAddressNeedsAnEmptyEntry) {
    child->record().setDataLength(400);
    ASSERT_TRUE(panel->S1Click(child));
    control<QLineEdit>("EditWebAddress")->setText(QStringLiteral("http://127.0.0.1/x.htm"));
    ok();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), qk::catalog::msg::kWebAddressNeedsEmptyEntry);
    EXPECT_TRUE(panel->isVisible()); // refused: the panel stays open, nothing applied
    EXPECT_NE(child->record().linkKind(), 2);
    // Closing through Button34 discards the refused edit before the second entry is opened.
    panel->Button34Click();

    // An entry without content takes the address.
    other->record().setDataLength(0);
    // Every applied signal is collected, so the test can require exactly one result carrying the
    // address.
    std::vector<qk::catalog::ApplyResult> applied;
    QObject::connect(panel.get(), &PropertyPanelWidget::applied,
                     [&](const qk::catalog::ApplyResult& r) { applied.push_back(r); });
    ASSERT_TRUE(panel->S1Click(other));
    control<QLineEdit>("EditWebAddress")->setText(QStringLiteral("http://127.0.0.1/x.htm"));
    ok();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(other->record().linkKind(), 2);
    ASSERT_EQ(applied.size(), 1u);
    // The address travels in ApplyResult's optional webAddress, which the test requires to be set
    // here.
    ASSERT_TRUE(applied[0].webAddress.has_value());
    EXPECT_EQ(*applied[0].webAddress, "http://127.0.0.1/x.htm");
}

// The tab text uses "&&" because a single "&" in Qt tab text marks a shortcut. The read-only
// labels show the record's id and creation text exactly as stored.
TEST_F(PropertiesPanelTest, ReadOnlyInformationAndPages) {
    child->record().setEntryId("abc123");
    child->record().setCreated("2026-01-02 03:04:05");
    ASSERT_TRUE(panel->S1Click(child));
    auto* pages = panel->pages();
    ASSERT_EQ(pages->count(), 7);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("音乐&&文件"));
    EXPECT_EQ(control<QLabel>("LabelEntryId")->text(), QStringLiteral("abc123"));
    EXPECT_EQ(control<QLabel>("LabelCreated")->text(), QStringLiteral("2026-01-02 03:04:05"));
    // Missing book pictures disable their buttons.
    std::array<bool, 10> pictures{};
    // Only the first of the ten picture flags is set. The test ties icon 11 to the first flag and
    // icon 12 to the second.
    pictures[0] = true;
    panel->setBookPictures(pictures);
    EXPECT_TRUE(panel->iconButton(11)->isEnabled());
    EXPECT_FALSE(panel->iconButton(12)->isEnabled());
    // Icon buttons keep object names that do not follow their icon number: icon 1 is SpeedButton22
    // and icon 20 is SpeedButton77.
    EXPECT_EQ(panel->iconButton(1)->objectName(), QStringLiteral("SpeedButton22"));
    EXPECT_EQ(panel->iconButton(20)->objectName(), QStringLiteral("SpeedButton77"));
}

TEST_F(PropertiesPanelTest, ChoosingMusicTicksItAndRemembersTheFile) {
    // The place where the panel remembers music files lives under the temporary root and is set
    // before any entry is opened.
    const auto places = env.root() / "saveinifile.ini";
    panel->setMusicPlaces(places);
    std::vector<QString> starts;
    QString filter;
    QString answer = QStringLiteral("/music/歌.mid");
    // The file chooser is replaced by a lambda, so no dialog opens. It records each start path and
    // the filter, and returns `answer`; an empty answer acts as a cancelled dialog.
    panel->setFileChooser([&](const QString& caption, const QString& start, const QString& f) {
        EXPECT_EQ(caption, QStringLiteral("选择文件"));
        starts.push_back(start);
        filter = f;
        return answer;
    });
    ASSERT_TRUE(panel->S1Click(child));
    EXPECT_FALSE(control<QCheckBox>("CheckMusic")->isChecked());
    control<QPushButton>("ButtonChooseMusic")->click();
    EXPECT_TRUE(control<QCheckBox>("CheckMusic")->isChecked());
    EXPECT_EQ(control<QLineEdit>("EditMusicFile")->text(), answer);
    // The next dialog starts at the file chosen last; a cancelled one changes nothing.
    answer.clear();
    // The edit is given a different name before the second click. This shows the start path comes
    // from the last chosen file, not from the edit's text.
    control<QLineEdit>("EditMusicFile")->setText(QStringLiteral("typed.wav"));
    control<QPushButton>("ButtonChooseMusic")->click();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[0].isEmpty());
    EXPECT_EQ(starts[1], QStringLiteral("/music/歌.mid"));
    EXPECT_EQ(control<QLineEdit>("EditMusicFile")->text(), QStringLiteral("typed.wav"));
    // The toolkit's filter form, both cases of every pattern.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("MIDI文件(*.mid) (*.mid *.MID);;")));
    EXPECT_TRUE(
        filter.contains(QStringLiteral("Realplay文件(*.rm;*.rmvb) (*.rm *.RM *.rmvb *.RMVB)")));
    // Five ";;" separators mean six filter entries.
    EXPECT_EQ(filter.count(QStringLiteral(";;")), 5);
    // Closes without applying, so the chosen music is never written to the entry.
    panel->Button34Click();
}

} // namespace
