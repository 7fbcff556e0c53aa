/*
 * Checks how canreaddata decides whether a session may read a catalog entry. Each case builds a
 * one-entry tree, sets the entry's reading level and entry level, and fills SessionRights with
 * reader mode, a reading level and a comma-delimited list of entry levels. The test then checks
 * the refusal kind, the message code (49 for a reading-level refusal, 50 for an entry-level
 * refusal, 0 when allowed) and allowed(). A second overload takes the tree and an entry index;
 * with the flag set it gives the same refusal and no message code. The password callback is asked
 * only after the level checks pass, and readRefusalText joins the message with a contact line.
 */
#include <gtest/gtest.h>

#include "catalog/properties/read_check.h"
#include "editing_test_support.h"

using namespace edtest;

TEST(PropertiesReadCheck, Canreaddata) {
    // One row of the decision table: the label printed on failure, the session's rights, the
    // entry's two levels, and the expected refusal and message code.
    struct Case {
        const char* what;
        bool reader;
        std::uint8_t userRead;
        const char* levels;
        std::uint8_t entryRead, entryLevel;
        ReadRefusal refusal;
        int code;
    } cases[] = {
        {"local author", false, 255, ",0,", 255, 9, ReadRefusal::none, 0},
        {"author below reading level", false, 3, ",0,", 4, 0, ReadRefusal::readLevel, 49},
        {"equal level reads", true, 4, ",0,", 4, 0, ReadRefusal::none, 0},
        {"reader level 1 not in ,11,0,", true, 9, ",11,0,", 0, 1, ReadRefusal::entryLevel, 50},
        {"reader level 1 in ,1,0,", true, 9, ",1,0,", 0, 1, ReadRefusal::none, 0},
        {"level 0 always listed", true, 0, ",0,", 0, 0, ReadRefusal::none, 0},
        {"entry levels ignored for authors", false, 9, ",0,", 0, 7, ReadRefusal::none, 0},
        {"reading level first", true, 1, ",0,", 2, 7, ReadRefusal::readLevel, 49},
    };
    // Each case gets a fresh tree, so levels set by one case never reach the next.
    for (const auto& c : cases) {
        CatalogTree tree;
        build(tree, "E\n");
        CatalogNode* e = tree.firstTopLevel();
        e->record().setReadLevel(c.entryRead);
        e->record().setEntryLevel(c.entryLevel);
        SessionRights rights;
        rights.readerMode = c.reader;
        rights.readLevel = c.userRead;
        rights.entryLevels = c.levels;
        // Node overload with the flag false, so a refusal carries its message code.
        ReadDecision d = canreaddata(rights, *e, false);
        EXPECT_EQ(d.refusal, c.refusal) << c.what;
        EXPECT_EQ(d.messageCode, c.code) << c.what;
        EXPECT_EQ(d.allowed(), c.refusal == ReadRefusal::none) << c.what;
        // Silent: the same decision without a message.
        ReadDecision quiet = canreaddata(rights, tree, true, 0);
        // Same entry, reached through the tree and index 0. With the flag true the refusal stays
        // the same but the code must be 0. This keeps the silent form from ever reporting a
        // message.
        EXPECT_EQ(quiet.refusal, c.refusal) << c.what;
        EXPECT_EQ(quiet.messageCode, 0) << c.what;
    }
}

// A password callback that returns false gives ReadRefusal::password, and one that returns true
// allows reading. Each call bumps `asked`, so the count shows how often the password was asked.
TEST(PropertiesReadCheck, PasswordDecidesLast) {
    CatalogTree tree;
    build(tree, "E\n");
    SessionRights rights = SessionRights::localAuthor();
    int asked = 0;
    auto no = [&](const CatalogNode&) {
        ++asked;
        return false;
    };
    auto yes = [&](const CatalogNode&) {
        ++asked;
        return true;
    };
    EXPECT_EQ(canreaddata(rights, *tree.firstTopLevel(), false, no).refusal, ReadRefusal::password);
    EXPECT_TRUE(canreaddata(rights, *tree.firstTopLevel(), false, yes).allowed());
    // Two calls, two asks: the callback runs once for each decision whose levels already pass.
    EXPECT_EQ(asked, 2);
    // Refused by level: the password is not asked.
    rights.readLevel = 0;
    // Session level 0 below entry level 1 gives a reading-level refusal before the callback.
    // `asked` staying at 2 proves the password was never asked.
    tree.firstTopLevel()->record().setReadLevel(1);
    EXPECT_EQ(canreaddata(rights, *tree.firstTopLevel(), false, yes).refusal,
              ReadRefusal::readLevel);
    EXPECT_EQ(asked, 2);
}

// Session level 1 against entry reading level 5 gives a reading-level refusal, which is what the
// text assembly below uses.
TEST(PropertiesReadCheck, RefusalTextAndBadIndex) {
    CatalogTree tree;
    build(tree, "E\n");
    tree.firstTopLevel()->record().setReadLevel(5);
    SessionRights rights;
    rights.readLevel = 1;
    ReadDecision d = canreaddata(rights, tree, false, 0);
    // The message comes first, then CR LF, then a contact prefix and the contact address.
    EXPECT_EQ(
        U(readRefusalText(d, G("没有该目录的阅读权限，请与制作者联系!"), G("help@example.org"))),
        "没有该目录的阅读权限，请与制作者联系!\r\n联系:help@example.org");
    // Level 255 passes the reading check, but entry level 4 is not in ",3,0,", so the entry-level
    // refusal (code 50) is chosen.
    rights.readLevel = 255;
    rights.readerMode = true;
    rights.entryLevels = ",3,0,";
    tree.firstTopLevel()->record().setEntryLevel(4);
    ReadDecision d50 = canreaddata(rights, tree, false, 0);
    EXPECT_EQ(d50.messageCode, 50);
    // The entry-level refusal carries its own contact prefix, not the one used for reading levels.
    EXPECT_EQ(U(d50.contactPrefix), "请联系:");
    // Index 7 does not exist in a one-entry tree and must still be refused.
    EXPECT_FALSE(canreaddata(rights, tree, false, 7).allowed());
    // A default ReadDecision is no refusal, so it yields empty text whatever message and contact
    // are passed.
    EXPECT_EQ(readRefusalText(ReadDecision{}, "x", "y"), "");
}
