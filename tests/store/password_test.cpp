/*
 * Tests password blocks, per-entry passwords with inheritance through the catalog tree, the
 * optional list file, and the remembered-password file. `mlmijj` builds a block from a password.
 * `blockMatches`, `blockChecksumOk` and `mlkymejiLength` inspect it. `setEntryPassword` edits an
 * entry's record through a `PasswordChange`, whose old password must match any password already
 * set. The `Tree` and `change` helpers build a CatalogBook and a change request.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_book.h"
#include "shell/file_util.h"
#include "store/password/entry_password.h"
#include "store/password/password_block.h"
#include "store/password/remembered_password.h"
#include "store_test_util.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::store;
namespace cat = qk::catalog;

TEST(PasswordBlock, RoundTripsAndRefusesOthers) {
    const std::string twenty = "abcdefghijklmnopqrst";
    // Each case is a password, the length text the block reports, and a password it must open
    // with. The 25-character case reports 20 and opens with its first 20 characters, so longer
    // input is cut to 20.
    struct {
        std::string password;
        std::string length;
        std::string opensWith;
    } cases[] = {
        {"", "0", ""}, {"x", "1", "x"}, {twenty, "20", twenty}, {twenty + "uvwxy", "20", twenty}};
    for (const auto& c : cases) {
        const PasswordBlock b = mlmijj(c.password);
        EXPECT_TRUE(blockChecksumOk(b));
        EXPECT_EQ(mlkymejiLength(b), c.length) << c.password;
        // The first byte is at least 21 exactly when the password is non-empty.
        EXPECT_EQ(b[0] >= 21, !c.password.empty());
        EXPECT_TRUE(blockMatches(b, c.password)) << c.password;
        EXPECT_TRUE(blockMatches(b, c.opensWith)) << c.password;
        // Prefixing "!" must fail, even for the empty password, so a match is not a prefix or
        // suffix test.
        EXPECT_FALSE(blockMatches(b, "!" + c.password)) << c.password;
        // The password is not in the block.
        if (c.password.size() > 3) {
            // Only the first four characters are searched for, so short runs that occur by chance
            // are not counted.
            const std::string raw(b.begin(), b.end());
            EXPECT_EQ(raw.find(c.password.substr(0, 4)), std::string::npos);
        }
    }
    // Two blocks of the same password differ (fresh salt).
    EXPECT_NE(mlmijj("same"), mlmijj("same"));
}

// Flips bit 0x10 of each byte in turn. Every single change must break the checksum, make the
// length read as kBlockErrorText, and stop the block matching.
TEST(PasswordBlock, AFlippedByteFailsTheChecksum) {
    const PasswordBlock good = mlmijj("secret");
    for (std::size_t i = 0; i < good.size(); ++i) {
        PasswordBlock bad = good;
        bad[i] ^= 0x10;
        EXPECT_FALSE(blockChecksumOk(bad)) << i;
        EXPECT_EQ(mlkymejiLength(bad), kBlockErrorText) << i;
        EXPECT_FALSE(blockMatches(bad, "secret")) << i;
    }
}

namespace {

struct Tree {
    cat::CatalogBook book;
    // A null parent adds a top-level entry, otherwise a child, each with a fresh record from
    // newRecord.
    cat::CatalogNode* add(cat::CatalogNode* parent, const char* name) {
        return book.tree.insert(parent, parent ? cat::Attach::AddChild : cat::Attach::Add, name,
                                storetest::newRecord());
    }
};

// The confirmation copies the new password, so only a caller that overrides it gets a mismatch.
// The old password defaults to empty, for entries that have none yet.
PasswordChange change(std::string newPw, std::string old = {}, bool inherit = false) {
    PasswordChange c;
    c.oldPassword = std::move(old);
    c.newPassword = newPw;
    c.confirmation = newPw;
    c.inherit = inherit;
    return c;
}

} // namespace

TEST(EntryPassword, SettingChangingAndRemoving) {
    Tree t;
    cat::CatalogNode* e = t.add(nullptr, "entry");
    const auto before = e->record();
    EXPECT_FALSE(showmlmm(*e));

    PasswordChange mismatch = change("one");
    mismatch.confirmation = "two";
    EXPECT_EQ(setEntryPassword(t.book, *e, mismatch).kind, PasswordChangeResult::Kind::mismatch);
    EXPECT_FALSE(showmlmm(*e));

    auto set = setEntryPassword(t.book, *e, change("one"));
    EXPECT_TRUE(set.ok());
    // A plain set reports kPasswordChangedMessage as its deferred code. With saveToFile the code
    // is 0.
    EXPECT_EQ(set.deferredCode, kPasswordChangedMessage);
    EXPECT_TRUE(showmlmm(*e));
    // The marker is above 30 when protected and below 20 after removal.
    EXPECT_GT(e->record().passwordMarker(), 30);
    EXPECT_TRUE(passwordOpens(*e, "one"));
    EXPECT_FALSE(passwordOpens(*e, "two"));
    // Only the password area changed: the document number and everything else stay.
    for (std::size_t i = 0; i < cat::kRecordSize; ++i) {
        // Both bounds are inclusive: bytes from kPasswordMarker through kPasswordInherit may
        // change.
        if (i < cat::rec::kPasswordMarker || i > cat::rec::kPasswordInherit) {
            EXPECT_EQ(e->record().bytes()[i], before.bytes()[i]) << i;
        }
    }

    // A wrong old password returns wrongOld and leaves "one" in force.
    auto wrong = setEntryPassword(t.book, *e, change("three", "nope"));
    EXPECT_EQ(wrong.kind, PasswordChangeResult::Kind::wrongOld);
    EXPECT_EQ(wrong.deferredCode, kWrongPasswordMessage);
    EXPECT_TRUE(passwordOpens(*e, "one"));

    // An empty password with the right old one removes the protection.
    ASSERT_TRUE(setEntryPassword(t.book, *e, change("", "one")).ok());
    EXPECT_FALSE(showmlmm(*e));
    EXPECT_LT(e->record().passwordMarker(), 20);
}

TEST(EntryPassword, InheritanceThreeLevelsDown) {
    Tree t;
    cat::CatalogNode* top = t.add(nullptr, "top");
    cat::CatalogNode* a = t.add(top, "a");
    cat::CatalogNode* b = t.add(a, "b");
    cat::CatalogNode* c = t.add(b, "c");
    cat::CatalogNode* other = t.add(nullptr, "other");
    // The old password is empty because top has none yet. With inherit set, a, b and c all resolve
    // to top.
    ASSERT_TRUE(setEntryPassword(t.book, *top, change("pw", "", true)).ok());
    for (auto* n : {a, b, c}) {
        EXPECT_EQ(protectingEntry(*n), top) << n->name();
        EXPECT_TRUE(passwordOpens(*n, "pw"));
        EXPECT_FALSE(passwordOpens(*n, "px"));
    }
    // A separate root is not affected by top's protection.
    EXPECT_EQ(protectingEntry(*other), nullptr);

    // A nearer protected ancestor wins.
    ASSERT_TRUE(setEntryPassword(t.book, *a, change("inner", "", true)).ok());
    EXPECT_EQ(protectingEntry(*c), a);
    EXPECT_TRUE(passwordOpens(*c, "inner"));

    // Without the inherit option the sub-entries are open.
    ASSERT_TRUE(setEntryPassword(t.book, *top, change("pw2", "pw", false)).ok());
    EXPECT_EQ(protectingEntry(*b), nullptr);
}

TEST(EntryPassword, ListFileOnRequest) {
    qktest::TempDir dir;
    Tree t;
    cat::CatalogNode* e = t.add(nullptr, "entry");
    PasswordChange c = change("pw");
    // With saveToFile the entry name and password are written to listFile as one "name:password"
    // line ending in CRLF. The message then includes the backup hint.
    c.saveToFile = true;
    c.listFile = dir.path() / "mm.txt";
    auto r = setEntryPassword(t.book, *e, c);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.deferredCode, 0);
    EXPECT_NE(r.message.find(pwtext::kBackupHint), std::string::npos);
    std::string text;
    ASSERT_TRUE(qk::fileutil::readFile(c.listFile, text));
    EXPECT_EQ(text, "entry:pw\r\n");
}

TEST(RememberedPassword, RoundTripAndAlteredBytes) {
    qktest::TempDir dir;
    const fs::path file = dir.path() / "qkbook.txt";
    const PasswordBlock block = mlmijj("remember me");
    // The verifier is optional, and empty would mean no verifier came from the block.
    const auto verifier = blockVerifier(block);
    ASSERT_TRUE(verifier);
    ASSERT_TRUE(savereadmm(file, *verifier));
    auto back = getreadmm(file);
    ASSERT_TRUE(back);
    EXPECT_TRUE(verifierMatches(block, *back));
    // A second block built from the same password does not match, so the verifier is tied to one
    // block and not only to the text.
    EXPECT_FALSE(verifierMatches(mlmijj("remember me"), *back));

    std::string bytes;
    ASSERT_TRUE(qk::fileutil::readFile(file, bytes));
    ASSERT_EQ(bytes.size(), kRememberedFileSize);
    EXPECT_EQ(bytes.find("remember"), std::string::npos);
    // Each offset is incremented by one and rewritten. Any single altered byte, including the
    // first, must make reading fail.
    for (std::size_t at : {0u, 1u, 5u, 50u, 99u}) {
        std::string bad = bytes;
        bad[at] = static_cast<char>(bad[at] + 1);
        ASSERT_TRUE(qk::fileutil::writeFileAtomic(file, bad));
        EXPECT_FALSE(getreadmm(file)) << at;
    }
    // A missing file reads as no verifier rather than an error.
    EXPECT_FALSE(getreadmm(dir.path() / "missing.txt"));
}
