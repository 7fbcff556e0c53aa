#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/viewer_handoff.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

TEST(ViewerHandoff, TheHandedFileOutlivesTheDisplaysCopy) {
    qktest::TempDir dir;
    const fs::path shown = dir.path() / "webtmpdata" / "book" / "{id}.doc";
    qktest::writeBytes(shown, "document");
    const fs::path folder = handedFilesFolder(dir.path(), ::getpid());
    const fs::path handed = handOver(folder, shown);
    EXPECT_EQ(handed, folder / "{id}.doc");
    // The exit removes the display's copies; the viewer's file stays.
    fs::remove_all(dir.path() / "webtmpdata");
    EXPECT_EQ(qktest::readBytes(handed), "document");

    // Handed again after an edit: the viewer gets the new bytes under the same name.
    qktest::writeBytes(shown, "edited");
    EXPECT_EQ(handOver(folder, shown), handed);
    EXPECT_EQ(qktest::readBytes(handed), "edited");
    // Without a folder, or for a missing file, the viewer gets the file itself.
    EXPECT_EQ(handOver({}, shown), shown);
    EXPECT_EQ(handOver(folder, dir.path() / "missing"), dir.path() / "missing");
}

TEST(ViewerHandoff, TheNextStartRemovesOnlyEndedRuns) {
    qktest::TempDir dir;
    const long own = ::getpid();
    const long parent = ::getppid(); // runs as long as this test does
    // A finished child: its process id is free again.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (long pid : {own, parent, static_cast<long>(child)})
        qktest::writeBytes(handedFilesFolder(dir.path(), pid) / "a.pdf", "x");
    qktest::writeBytes(dir.path() / "viewers" / "stray" / "b.pdf", "x");

    EXPECT_EQ(sweepHandedFiles(dir.path(), own), 2);
    EXPECT_TRUE(fs::exists(handedFilesFolder(dir.path(), own) / "a.pdf"));
    EXPECT_TRUE(fs::exists(handedFilesFolder(dir.path(), parent) / "a.pdf"));
    EXPECT_FALSE(fs::exists(handedFilesFolder(dir.path(), child)));
    EXPECT_FALSE(fs::exists(dir.path() / "viewers" / "stray"));
    EXPECT_EQ(sweepHandedFiles(dir.path() / "none", own), 0);
}
