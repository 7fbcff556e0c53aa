/*
 * Tests LaunchTable, which keeps the files it has opened in a fixed number of slots. It opens them
 * through a launcher; FakeLauncher records what was opened and lets a test mark windows as closed
 * or make opening fail. Launching the same file again activates its window instead of opening it
 * twice, and a closed window lets the same slot start over. In reader mode, program files need
 * confirmation first.
 */
#include <gtest/gtest.h>

#include <map>

#include "shell/gbk.h"
#include "temp_env.h"
#include "view/launch_table.h"
#include "view_fakes.h"

using namespace qk::view;
using Outcome = LaunchTable::Outcome;

TEST(LaunchTable, SecondDisplayBringsTheProgramBack) {
    qktest::TempDir dir;
    auto file = dir.path() / "help.chm";
    qktest::writeBytes(file, "x");
    FakeLauncher l;
    LaunchTable t;
    // The third and fourth arguments are the reader-mode flag and whether confirmation has already
    // been given.
    EXPECT_EQ(t.launch(file, dir.path(), false, false, l), Outcome::Started);
    EXPECT_EQ(l.opened.size(), 1u);
    EXPECT_EQ(t.launch(file, dir.path(), false, false, l), Outcome::Activated);
    EXPECT_EQ(l.opened.size(), 1u);
    // The window was closed: started again in the same slot.
    l.alive.clear();
    EXPECT_EQ(t.launch(file, dir.path(), false, false, l), Outcome::Started);
    // lastUsed counts slots from 1, so the reused first slot reads 1.
    EXPECT_EQ(t.lastUsed(), 1);
    EXPECT_EQ(l.opened.size(), 2u);
}

TEST(LaunchTable, FailuresAndMissingFiles) {
    qktest::TempDir dir;
    FakeLauncher l;
    LaunchTable t;
    // A file that does not exist gives NothingToDo, not Failed. A failed open leaves the slot's
    // name empty, and the fixed error text applies.
    EXPECT_EQ(t.launch(dir.path() / "none.exe", dir.path(), false, false, l), Outcome::NothingToDo);
    auto file = dir.path() / "a.chm";
    qktest::writeBytes(file, "x");
    l.failOpen = true;
    EXPECT_EQ(t.launch(file, dir.path(), false, false, l), Outcome::Failed);
    EXPECT_EQ(t.slotName(1), "");
    EXPECT_EQ(launchFailedMessage(), qk::gbk::fromUtf8("可执行文件出现错误，不能打开!"));
}

TEST(LaunchTable, ProgramsAskFirstInReaderMode) {
    qktest::TempDir dir;
    auto file = dir.path() / "setup.exe";
    qktest::writeBytes(file, "MZ");
    FakeLauncher l;
    LaunchTable t;
    EXPECT_EQ(t.launch(file, dir.path(), true, false, l), Outcome::NeedsConfirmation);
    EXPECT_TRUE(l.opened.empty());
    EXPECT_EQ(t.launch(file, dir.path(), true, true, l), Outcome::Started);
}

TEST(LaunchTable, AllSlotsTakenDoesNothing) {
    qktest::TempDir dir;
    FakeLauncher l;
    LaunchTable t;
    for (int i = 0; i < LaunchTable::kSlots; ++i) {
        auto f = dir.path() / ("f" + std::to_string(i) + ".chm");
        qktest::writeBytes(f, "x");
        ASSERT_EQ(t.launch(f, dir.path(), false, false, l), Outcome::Started);
    }
    auto extra = dir.path() / "extra.chm";
    qktest::writeBytes(extra, "x");
    EXPECT_EQ(t.launch(extra, dir.path(), false, false, l), Outcome::NothingToDo);
    // A slot whose file left the temporary folder is free again.
    std::filesystem::remove(dir.path() / "f7.chm");
    EXPECT_EQ(t.launch(extra, dir.path(), false, false, l), Outcome::Started);
    EXPECT_EQ(t.lastUsed(), 8);
}
