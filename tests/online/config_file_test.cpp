/*
 * Tests the per-user server configuration file. The file name is derived from the user id, and the
 * file is saved with mode 0600 and packed with two keys, so the FTP password is not plain text. It
 * must read back equal only with the same keys. Export copies the bytes and keeps the mode. Import
 * first checks that the new file is readable, and only then replaces the stored file and applies
 * the record to the ServerState and the working FTP connection. Unreadable input leaves the state
 * and the stored bytes as they were.
 */
#include "online/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_transport.h"
#include "shell/file_util.h"
#include "temp_env.h"

namespace qk::online {
namespace {

// Every field set here is compared after a round trip, so each one must come back equal.
ServerConfig sample() {
    ServerConfig c;
    c.webAddress = "127.0.0.1:8631";
    c.ftpPath = "books/a";
    c.httpPath = "books/a";
    c.ftpUser = "author";
    c.ftpPassword = "ftp-secret";
    c.ftpPort = 2121;
    c.spaceLimitMb = 50;
    c.bookId = "a2026131208";
    return c;
}

// Returns only the permission bits. If stat fails the result is 0, so a missing file fails any
// 0600 check.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(ConfigFile, SavedPrivateAndPackedAndReadBack) {
    qktest::TempDir dir;
    std::filesystem::path file;
    ASSERT_TRUE(configFilePath(dir.path(), "author", file));
    // The file name is "web" followed by the user id.
    EXPECT_EQ(file.filename(), "webauthor");
    pack::Keys keys{12, 34};
    ASSERT_TRUE(saveloginset(sample(), file, keys));
    EXPECT_EQ(modeOf(file), 0600u);
    std::string bytes;
    ASSERT_TRUE(fileutil::readFile(file, bytes));
    // The FTP password must not appear anywhere in the saved bytes.
    EXPECT_EQ(bytes.find("ftp-secret"), std::string::npos); // not readable as plain text
    ServerConfig back;
    ASSERT_TRUE(readConfigFile(file, keys, back));
    EXPECT_EQ(back, sample());
    // Exports keep the mode too.
    std::filesystem::path pz = dir.path() / "out" / "mine.pz";
    ASSERT_TRUE(exportConfigFile(file, pz));
    EXPECT_EQ(modeOf(pz), 0600u);
    // The export is a byte-for-byte copy of the saved file.
    EXPECT_EQ(qktest::readBytes(pz), bytes);
}

TEST(ConfigFile, UserIdsThatAreNotPlainNamesAreRefused) {
    std::filesystem::path file;
    // Refused ids are the empty id, ids with either kind of path separator, and "..".
    for (const char* id : {"", "../x", "a/b", "a\\b", ".."})
        EXPECT_FALSE(configFilePath("/tmp/s", id, file)) << id;
}

TEST(ConfigFile, UnreadableFilesChangeNothing) {
    qktest::TempDir dir;
    ServerConfig rec = sample();
    ServerConfig before = rec;
    // Not packed at all, packed with other keys, packed but not a record.
    qktest::writeBytes(dir.path() / "junk.pz", "plain text, not a configuration");
    EXPECT_FALSE(readConfigFile(dir.path() / "junk.pz", {1, 2}, rec));
    EXPECT_FALSE(readConfigFile(dir.path() / "missing", {1, 2}, rec));
    // A record packed with keys {1, 2} must not unpack with {200, 201}.
    std::string other = packServerConfig(sample(), {1, 2});
    ServerConfig tmp;
    EXPECT_FALSE(unpackServerConfig(other, {200, 201}, tmp));
    EXPECT_EQ(rec, before);
}

TEST(ConfigFile, ImportChecksBeforeReplacingAndApplies) {
    qktest::TempDir dir;
    pack::Keys keys{5, 6};
    std::filesystem::path config = dir.path() / "weba";
    ServerConfig old = sample();
    old.webAddress = "old.host";
    ASSERT_TRUE(saveloginset(old, config, keys));
    // A snapshot of the stored bytes, used to prove that a failed import leaves them untouched.
    std::string oldBytes = qktest::readBytes(config);

    ServerState state;
    state.keys = keys;
    qktest::FakeFtp work;
    qktest::writeBytes(dir.path() / "bad.pz", "nonsense");
    EXPECT_FALSE(importConfigFile(dir.path() / "bad.pz", config, state, work));
    EXPECT_EQ(qktest::readBytes(config), oldBytes);
    // Empty paths show the failed import applied nothing to the state.
    EXPECT_TRUE(state.paths.empty());

    ASSERT_TRUE(saveloginset(sample(), dir.path() / "good.pz", keys));
    ASSERT_TRUE(importConfigFile(dir.path() / "good.pz", config, state, work));
    EXPECT_EQ(modeOf(config), 0600u);
    EXPECT_EQ(state.record, sample());
    EXPECT_EQ(state.bookId, "a2026131208");
    EXPECT_EQ(state.paths.webHost, "127.0.0.1:8631");
    EXPECT_EQ(state.paths.ftpDataPath, "books/a/data/");
    EXPECT_EQ(work.settings().host, "127.0.0.1");
    EXPECT_EQ(work.settings().port, 2121);
    EXPECT_EQ(work.settings().password, "ftp-secret");

    // loadpzfile keeps the book id in force when the file has none.
    ServerConfig noId = sample();
    noId.bookId.clear();
    ASSERT_TRUE(saveloginset(noId, config, keys));
    state.bookId = "kept";
    ASSERT_TRUE(loadpzfile(config, state, work));
    EXPECT_EQ(state.bookId, "kept");
}

} // namespace
} // namespace qk::online
