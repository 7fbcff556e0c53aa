// Where the author's update key is kept: the keyring when reachable, the private file otherwise,
// and the moves between them that must never lose the key or make a second one.
#include <gtest/gtest.h>
#include <map>

#include "bookexe/update_key_store.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::bookexe;

namespace {

class FakeKeyring : public qk::SecretStore {
public:
    bool reachable = true;
    bool refuseWrites = false;
    bool garbleWrites = false; // keeps something other than what it was given
    std::map<std::string, std::string> entries;

    bool available() override { return reachable; }
    qk::Status read(const std::string& name, std::string& secret, bool& found) override {
        if (!reachable) return qk::Status::error("no keyring");
        auto it = entries.find(name);
        found = it != entries.end();
        if (found) secret = it->second;
        return {};
    }
    qk::Status write(const std::string& name, const std::string& secret) override {
        if (!reachable || refuseWrites) return qk::Status::error("refused");
        entries[name] = garbleWrites ? std::string(64, '0') : secret;
        return {};
    }
};

class UpdateKeyStore : public ::testing::Test {
protected:
    UpdateKeyPlace place(FakeKeyring* ring) const {
        return {dir.path() / "QKwebset" / "author" / "updatekey", "updatekey/author", ring};
    }
    std::string fileText() const { return qktest::readBytes(place(nullptr).file); }
    // A key made while no keyring was there.
    KeyPair fileKey() {
        KeyPair k;
        EXPECT_TRUE(loadOrMakeUpdateKey(place(nullptr), k));
        return k;
    }
    qktest::TempDir dir;
    FakeKeyring ring;
};

TEST_F(UpdateKeyStore, NewKeyGoesToTheKeyringAndTheFileOnlyNamesIt) {
    KeyPair first, again;
    UpdateKeyReport r;
    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), first, &r));
    EXPECT_TRUE(r.made);
    EXPECT_EQ(r.home, UpdateKeyHome::keyring);
    ASSERT_EQ(ring.entries.count("updatekey/author"), 1u);
    EXPECT_EQ(fileText().find(ring.entries["updatekey/author"]), std::string::npos);
    EXPECT_NE(fileText().find(keyFingerprint(first.publicKey)), std::string::npos);

    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), again, &r));
    EXPECT_FALSE(r.made);
    EXPECT_EQ(again.privateKey, first.privateKey);

    // Without the keyring (qkb over ssh) the key is not there, and no second one is made.
    ring.reachable = false;
    const std::string note = fileText();
    EXPECT_FALSE(loadOrMakeUpdateKey(place(&ring), again));
    EXPECT_FALSE(loadOrMakeUpdateKey(place(nullptr), again));
    EXPECT_EQ(fileText(), note);
    // Nor when the keyring lost it.
    ring.reachable = true;
    ring.entries.clear();
    EXPECT_FALSE(loadOrMakeUpdateKey(place(&ring), again));
    EXPECT_TRUE(ring.entries.empty());
}

TEST_F(UpdateKeyStore, FileKeyMovesIntoTheKeyringOnlyWhenTheKeyringGivesItBack) {
    const KeyPair old = fileKey();
    const std::string keyFile = fileText();
    KeyPair k;
    UpdateKeyReport r;

    for (bool refuse : {true, false}) { // refused, or kept wrongly: the file stays whole
        ring.refuseWrites = refuse;
        ring.garbleWrites = !refuse;
        ring.entries.clear();
        ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), k, &r));
        EXPECT_EQ(k.privateKey, old.privateKey);
        EXPECT_FALSE(r.moved);
        EXPECT_EQ(fileText(), keyFile);
    }
    ring.refuseWrites = ring.garbleWrites = false;
    ring.entries.clear();
    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), k, &r));
    EXPECT_TRUE(r.moved);
    EXPECT_FALSE(r.made);
    EXPECT_EQ(r.home, UpdateKeyHome::keyring);
    EXPECT_EQ(k.privateKey, old.privateKey);
    EXPECT_NE(fileText(), keyFile);
    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), k));
    EXPECT_EQ(k.publicKey, old.publicKey);
}

TEST_F(UpdateKeyStore, KeyringAndFileWithDifferentKeysAreRefusedUntouched) {
    const KeyPair inFile = fileKey();
    const std::string keyFile = fileText();
    KeyPair other, k;
    ASSERT_TRUE(makeKeyPair(other));
    ASSERT_TRUE(
        loadOrMakeUpdateKey(UpdateKeyPlace{dir.path() / "x", "updatekey/author", &ring}, other));
    const auto entries = ring.entries;
    const qk::Status s = loadOrMakeUpdateKey(place(&ring), k);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(keyFingerprint(inFile.publicKey)), std::string::npos);
    EXPECT_EQ(fileText(), keyFile);
    EXPECT_EQ(ring.entries, entries);
}

TEST_F(UpdateKeyStore, ExportedCopyBringsTheKeyBackOnAnotherMachine) {
    KeyPair keys, back;
    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), keys));
    const fs::path copy = dir.path() / "backup" / "updatekey.copy";
    ASSERT_TRUE(exportUpdateKey(keys, copy));
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms(0600));

    // The keyring was lost: the note names the key, and the copy brings exactly that key back.
    ring.entries.clear();
    KeyPair stranger;
    ASSERT_TRUE(makeKeyPair(stranger));
    const fs::path wrong = dir.path() / "wrong.copy";
    ASSERT_TRUE(exportUpdateKey(stranger, wrong));
    EXPECT_FALSE(importUpdateKey(place(&ring), wrong, back));
    UpdateKeyReport r;
    ASSERT_TRUE(importUpdateKey(place(&ring), copy, back, &r));
    EXPECT_EQ(back.privateKey, keys.privateKey);
    EXPECT_EQ(r.home, UpdateKeyHome::keyring);
    ASSERT_TRUE(loadOrMakeUpdateKey(place(&ring), back));
    EXPECT_EQ(back.publicKey, keys.publicKey);

    // A machine without a keyring keeps the copy in its private file.
    const UpdateKeyPlace bare{dir.path() / "other" / "updatekey", "updatekey/author", nullptr};
    ASSERT_TRUE(importUpdateKey(bare, copy, back, &r));
    EXPECT_EQ(r.home, UpdateKeyHome::file);
    EXPECT_EQ(fs::status(bare.file).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_FALSE(importUpdateKey(bare, wrong, back)); // another key is kept there now
}

} // namespace
