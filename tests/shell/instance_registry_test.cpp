/*
 * Checks the registry of running instances, kept in the winhandle section of an INI file, where a
 * key maps to a process id. Look-up keeps only values whose process is a live instance of this
 * program and deletes the rest. Keys with INI syntax are stored encoded, and unregistering removes
 * a value only for its own id.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/instance_registry.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

// The id of a process that has ended.
long deadPid() {
    // The child exits at once and is reaped by waitpid, so its id no longer names a running
    // process.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(InstanceRegistry, LivenessNeedsARunningProcessOfThisProgram) {
    EXPECT_TRUE(isLiveInstance(::getpid()));
    EXPECT_FALSE(isLiveInstance(deadPid()));
    // Zero and negative ids are not live.
    EXPECT_FALSE(isLiveInstance(0));
    EXPECT_FALSE(isLiveInstance(-5));
    if (::getpid() != 1) {
        EXPECT_FALSE(isLiveInstance(1)); // alive, but another program
    }
}

TEST(InstanceRegistry, LiveValuesAreFoundAndStaleOnesRemoved) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "webtmpdata" / "opfilehandle.ini";
    const std::string user = gbk::fromUtf8("作者");
    const std::string book = "http://127.0.0.1:8000/book/";
    ASSERT_TRUE(registerInstance(file, user, ::getpid()));
    ASSERT_TRUE(registerInstance(file, book, deadPid()));
    writeinifile(file, "winhandle", "junk", "12ab");
    writeinifile(file, "other", "keep", "1");

    // The live value comes back, while the dead id, the non-numeric 12ab and the missing key all
    // give nothing.
    EXPECT_EQ(lookupInstance(file, user), std::optional<long>(::getpid()));
    EXPECT_EQ(lookupInstance(file, book), std::nullopt);
    EXPECT_EQ(lookupInstance(file, "junk"), std::nullopt);
    EXPECT_EQ(lookupInstance(file, "absent"), std::nullopt);

    IniFile ini = IniFile::load(file);
    EXPECT_TRUE(ini.hasKey("winhandle", user));
    // Look-up deleted the stale and junk entries but left the other section alone.
    EXPECT_FALSE(ini.hasKey("winhandle", book)); // stale: deleted on look-up
    EXPECT_FALSE(ini.hasKey("winhandle", "junk"));
    EXPECT_EQ(ini.value("other", "keep"), "1");
}

TEST(InstanceRegistry, TheLivenessTestCanBeReplaced) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "opfilehandle.ini";
    registerInstance(file, "k", 4242);
    // The predicate replaces the process check; when it returns false the entry is deleted, as the
    // read below shows.
    EXPECT_EQ(lookupInstance(file, "k", [](long pid) { return pid == 4242; }), 4242);
    EXPECT_EQ(lookupInstance(file, "k", [](long) { return false; }), std::nullopt);
    EXPECT_EQ(readinifile(file, "winhandle", "k", "gone"), "gone");
}

TEST(InstanceRegistry, KeysWithIniSyntaxAreStoredSafely) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "opfilehandle.ini";
    const std::string odd[] = {"http://h/book.asp?id=3", "[x]", "a%3Db", " padded "};
    for (const std::string& key : odd)
        ASSERT_TRUE(registerInstance(file, key, ::getpid())) << key;
    for (const std::string& key : odd)
        EXPECT_EQ(lookupInstance(file, key), std::optional<long>(::getpid())) << key;
    // Keys holding '=', brackets or padding blanks round-trip. A plain a=b does not match the
    // stored form of a%3Db, and all keys stay in winhandle.
    EXPECT_EQ(lookupInstance(file, "a=b"), std::nullopt); // not confused with the encoded form
    EXPECT_EQ(IniFile::load(file).sections(), std::vector<std::string>{"winhandle"});
    unregisterInstance(file, odd[0], ::getpid());
    EXPECT_EQ(lookupInstance(file, odd[0]), std::nullopt);
}

TEST(InstanceRegistry, UnregisterRemovesOnlyOurOwnValue) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "opfilehandle.ini";
    registerInstance(file, "mine", 100);
    registerInstance(file, "taken", 200);
    unregisterInstance(file, "mine", 100);
    // Unregistering with an id other than the stored one leaves that entry in place.
    unregisterInstance(file, "taken", 100);
    EXPECT_EQ(readinifile(file, "winhandle", "mine", "gone"), "gone");
    EXPECT_EQ(readinifile(file, "winhandle", "taken"), "200");
}
