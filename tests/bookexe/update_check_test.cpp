// The start-time version check and the self-replacement.
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "bookexe/self_update.h"
#include "bookexe/update_check.h"
#include "bookexe/update_signature.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::bookexe;

namespace qktest {

// Answers from a table of addresses; an address with a failure text fails with it.
class FakeHttp : public qk::online::HttpClient {
public:
    // Clears any failure for the address, so a later set overrides an earlier failWith.
    void set(const std::string& url, std::string body) {
        bodies_[url] = std::move(body);
        failures_.erase(url);
    }
    void failWith(const std::string& url, std::string why) { failures_[url] = std::move(why); }
    void setProxy(const qk::online::ProxySettings&) override {}
    void setTimeoutMs(int, int) override {}
    // Every address asked is logged. A failure set for the address wins over a body, and an
    // unknown address fails with "HTTP 404".
    qk::Status get(std::string_view url, qk::online::HttpReply& reply,
                   std::optional<qk::online::ByteRange>) override {
        const std::string u(url);
        asked.push_back(u);
        if (auto f = failures_.find(u); f != failures_.end()) return qk::Status::error(f->second);
        auto it = bodies_.find(u);
        if (it == bodies_.end()) return qk::Status::error("HTTP 404");
        reply.status = 200;
        reply.body = it->second;
        return {};
    }
    // Goes through get, so downloads are logged and fail the same way; the body is written to the
    // file.
    qk::Status getToFile(std::string_view url, const fs::path& file,
                         std::optional<qk::online::ByteRange>, bool) override {
        qk::online::HttpReply r;
        if (qk::Status s = get(url, r, std::nullopt); !s) return s;
        writeBytes(file, r.body);
        return {};
    }
    // HEAD requests always fail.
    qk::Status head(std::string_view, qk::online::HttpReply&) override {
        return qk::Status::error("no");
    }

    std::vector<std::string> asked;

private:
    std::map<std::string, std::string> bodies_, failures_;
};

} // namespace qktest

TEST(UpdateCheck, SoftpathRepliesAreClassified) {
    const struct {
        const char* softpath;
        Softpath kind;
        const char* address;
    } cases[] = {
        {"", Softpath::none, ""},
        {"http://h/b/softupdate/book.exe", Softpath::download, "http://h/b/softupdate/book.exe"},
        {"http://h/new.ZIP", Softpath::download, "http://h/new.ZIP"},
        {"http://h/new.rar", Softpath::download, "http://h/new.rar"},
        // The blank is trimmed only after the last three characters are taken.
        {"http://h/new.zip ", Softpath::other, ""},
        {"\xCC\xE1\xCA\xBEhttp://h/news.htm", Softpath::hint, "http://h/news.htm"},
        {"\xC7\xBF\xD6\xC6http://h/must.htm", Softpath::force, "http://h/must.htm"},
        {"http://h/page.htm", Softpath::other, ""},
    };
    for (const auto& c : cases) {
        const SoftpathReply r = classifySoftpath(c.softpath);
        EXPECT_EQ(r.kind, c.kind) << c.softpath;
        if (c.kind != Softpath::other) {
            EXPECT_EQ(r.address, c.address) << c.softpath;
        }
    }
    // The version is appended to the base after "/softupdate/softup.asp?softver=".
    EXPECT_EQ(versionCheckAddress("http://h/b", "1.1"),
              "http://h/b/softupdate/softup.asp?softver=1.1");
}

TEST(UpdateCheck, StampSkipsChecksWithin14MinutesAndAFailedCheckWritesNone) {
    qktest::TempDir dir;
    const fs::path stamp = dir.path() / "inifile.ini";
    // Time is counted in days, so 0.01 day is 14.4 minutes.
    const double now = 46000.5;
    qktest::FakeHttp http;
    const std::string address = "http://h/b/softupdate/softup.asp?softver=1.0";

    http.failWith(address, "Couldn't resolve host name");
    // A host that cannot be resolved gives answer 3 and a timeout gives 2; neither writes the
    // stamp, so the check stays due.
    VersionCheck c = jcnewversion(http, address, stamp, true, now);
    EXPECT_EQ(c.answer, 3);
    EXPECT_TRUE(versionCheckDue(stamp, now));
    http.failWith(address, "Operation timed out");
    EXPECT_EQ(jcnewversion(http, address, stamp, true, now).answer, 2);
    EXPECT_TRUE(versionCheckDue(stamp, now));

    http.set(address, "!=!softpath!=!!=!");
    c = jcnewversion(http, address, stamp, true, now);
    // A reply with an empty softpath gives answer 2 and writes the stamp, so the check is not due
    // again until just over 0.01 day later.
    EXPECT_EQ(c.answer, 2);
    EXPECT_EQ(c.reply.kind, Softpath::none);
    EXPECT_FALSE(versionCheckDue(stamp, now + 0.0099));
    EXPECT_TRUE(versionCheckDue(stamp, now + 0.0101));

    http.set(address, "!=!softpath!=!http://h/b/softupdate/v.exe!=!");
    // With the fourth argument false the answer is 0 even for a download reply; with it true the
    // same reply gives 1.
    EXPECT_EQ(jcnewversion(http, address, stamp, false, now).answer, 0);
    c = jcnewversion(http, address, stamp, true, now);
    EXPECT_EQ(c.answer, 1);
    EXPECT_EQ(c.reply.kind, Softpath::download);
}

TEST(UpdateCheck, StartCheckOutcomesForReadersAndAuthors) {
    const std::string book = "http://h/b/softupdate/softup.asp?softver=2.4.3";
    const std::string maker1 = "http://m1/account/softup.asp?softver=2.4.3&oem=0";
    const std::string maker2 = "http://m2/softup.asp?softver=2.4.3&oem=0";
    const std::string unresolved = "Couldn't resolve host name";
    const std::string found = "!=!softpath!=!http://h/b/v.exe!=!";
    const std::string none = "!=!softpath!=!!=!";
    const struct {
        bool reader, offline, proxy;
        std::string first, second; // replies; a text without "!=!" is a failure
        CheckOutcome outcome;
        std::size_t asked;
    } cases[] = {
        {true, false, false, unresolved, "", CheckOutcome::networkDown, 1},
        {true, false, true, unresolved, "", CheckOutcome::proxyNote, 1},
        {true, true, false, unresolved, "", CheckOutcome::goOn, 1},
        {true, false, false, "Operation timed out", "", CheckOutcome::goOn, 1},
        {true, false, false, found, "", CheckOutcome::update, 1},
        // The author's second address is asked only when the first host is not found.
        {false, false, false, unresolved, none, CheckOutcome::goOn, 2},
        {false, false, false, unresolved, found, CheckOutcome::update, 2},
        {false, false, false, unresolved, unresolved, CheckOutcome::networkDown, 2},
        {false, false, true, unresolved, unresolved, CheckOutcome::proxyNote, 2},
        {false, true, false, unresolved, unresolved, CheckOutcome::networkDown, 2},
        {false, false, false, "Connection refused", found, CheckOutcome::goOn, 1},
    };
    for (const auto& c : cases) {
        qktest::TempDir dir;
        qktest::FakeHttp http;
        StartCheckInput in;
        in.reader = c.reader;
        in.addresses =
            c.reader ? std::vector<std::string>{book} : std::vector<std::string>{maker1, maker2};
        in.stampFile = dir.path() / "inifile.ini";
        in.offlineReading = c.offline;
        in.proxyOrNoTest = c.proxy;
        in.now = 46000.5;
        const std::string replies[] = {c.first, c.second};
        for (std::size_t i = 0; i < in.addresses.size(); ++i) {
            // A reply holding "!=!" is served as a body; any other text becomes that address's
            // failure.
            if (replies[i].find("!=!") != std::string::npos)
                http.set(in.addresses[i], replies[i]);
            else
                http.failWith(in.addresses[i], replies[i]);
        }
        const StartCheck r = testupsoft(http, in);
        EXPECT_EQ(r.outcome, c.outcome) << c.reader << " " << c.first << " / " << c.second;
        EXPECT_EQ(http.asked.size(), c.asked) << c.first;
        // The message text number is 2 for readers and 1 for authors.
        EXPECT_EQ(r.textNumber, c.reader ? 2 : 1);
        if (c.outcome == CheckOutcome::update) {
            EXPECT_EQ(r.reply.kind, Softpath::download);
        }
        // A check that went through is not repeated within 14.4 minutes.
        if (c.outcome == CheckOutcome::update || c.outcome == CheckOutcome::goOn) {
            http.asked.clear();
            testupsoft(http, in);
            // The repeat only asks again when the first result came with an error, since only an
            // error-free check wrote the stamp.
            EXPECT_EQ(http.asked.empty(), r.error.empty()) << c.first;
        }
    }

    qktest::TempDir home;
    EXPECT_EQ(
        authorCheckAddresses(home.path(), "2.4.3"),
        std::vector<std::string>{"http://127.0.0.1:8631/account/softup.asp?softver=2.4.3&oem=0"});
}

class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeKeyPair(author));
        ASSERT_TRUE(makeKeyPair(stranger));
        qktest::writeBytes(dir.path() / "program", "old program");
        qktest::writeBytes(dir.path() / "new", "new program");
        // Only the new file is signed, and with the author's key.
        ASSERT_TRUE(signFile(dir.path() / "new", author.privateKey, signature));
    }
    qktest::TempDir dir;
    qktest::FakeHttp http;
    KeyPair author, stranger;
    std::string signature;
    const std::string address = "http://h/b/softupdate/v.exe";
};

TEST_F(SelfUpdateTest, SignedDownloadReplacesTheProgramAndKeepsABackupUntilItsStart) {
    http.set(address, "new program");
    http.set(address + ".sig", signature);
    // The download and its ".sig" file are fetched; after a successful check the file is kept as
    // qkpusoft.exe and no plain "qkpusoft" remains.
    ASSERT_TRUE(downloadUpdate(http, address, dir.path(), author.publicKey));
    const fs::path updater = pendingUpdater(dir.path(), author.publicKey);
    ASSERT_EQ(updater, dir.path() / "qkpusoft.exe");
    EXPECT_FALSE(fs::exists(dir.path() / "qkpusoft"));

    ASSERT_TRUE(writeUpdaterList(dir.path(), dir.path() / "program"));
    fs::path target;
    // The target is taken from the list the updater wrote. The old program is kept as
    // "program.old", the list is deleted and the new file gets mode 0755.
    ASSERT_TRUE(replaceProgram(updater, target));
    EXPECT_EQ(target, dir.path() / "program");
    EXPECT_EQ(qktest::readBytes(target), "new program");
    EXPECT_EQ(qktest::readBytes(dir.path() / "program.old"), "old program");
    EXPECT_FALSE(fs::exists(dir.path() / "sjfilelist"));
    EXPECT_TRUE(fs::status(target).permissions() == fs::perms(0755));

    // Once the updated program has started, the backup and the updater are removed.
    removeUpdateLeftovers(target);
    EXPECT_FALSE(fs::exists(dir.path() / "program.old"));
    EXPECT_FALSE(fs::exists(updater));
}

TEST_F(SelfUpdateTest, TamperedOrForeignDownloadsAreDeletedAndNothingIsReplaced) {
    const struct {
        std::string body, sig, key;
    } cases[] = {
        {"new programX", signature, author.publicKey},  // bytes changed on the way
        {"new program", signature, stranger.publicKey}, // signed by another author
        {"new program", "short", author.publicKey},
    };
    // A changed body, a foreign key and a short signature are each rejected, and no downloaded
    // file is left behind.
    for (const auto& c : cases) {
        http.set(address, c.body);
        http.set(address + ".sig", c.sig);
        EXPECT_FALSE(downloadUpdate(http, address, dir.path(), c.key));
        EXPECT_FALSE(fs::exists(dir.path() / "qkpusoft"));
        EXPECT_FALSE(fs::exists(dir.path() / "qkpusoft.exe"));
        EXPECT_TRUE(pendingUpdater(dir.path(), c.key).empty());
    }
    http.set(address, "new program");
    http.failWith(address + ".sig", "404");
    // When no signature can be fetched the download fails and the program stays unchanged.
    EXPECT_FALSE(downloadUpdate(http, address, dir.path(), author.publicKey));
    EXPECT_EQ(qktest::readBytes(dir.path() / "program"), "old program");

    // A list naming a file outside the updater's folder is refused.
    qktest::writeBytes(dir.path() / "qkpusoft.exe", "x");
    qktest::writeBytes(dir.path() / "sjfilelist", "/usr/bin/env\r\n");
    fs::path target;
    // The list names a path outside the updater's folder, so nothing is replaced.
    EXPECT_FALSE(replaceProgram(dir.path() / "qkpusoft.exe", target));
}
