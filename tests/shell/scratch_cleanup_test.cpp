/*
 * Tests deleteScratchFiles, which is given the run's work folder, its data folder, a book id and
 * whether a page was being edited. Scratch fills both folders with one file for each case, so
 * every test can see which files are removed and which are kept.
 */
#include <gtest/gtest.h>

#include "shell/line_list_file.h"
#include "shell/scratch_cleanup.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

struct Scratch {
    qktest::TempDir dir;
    // Member initialisers run in declaration order, so dir exists before work and data are built
    // from its path.
    fs::path work = dir.path() / "webqktmp1";
    fs::path data = dir.path() / "webtmpdata";
    Scratch() {
        for (const fs::path& f : {work / "bk1" / "x" / "a.htm", work / "other" / "keep.txt",
                                  data / "bk1" / "page.htm", data / "rtf.tmp", data / "htmtmp.mht",
                                  data / "savetmpf.tmp", data / "opfilehandle.ini"})
            qktest::writeBytes(f, "x");
    }
};

} // namespace

TEST(ScratchCleanup, RemovesOnlyTheRunsOwnScratchFiles) {
    for (bool pageEditing : {false, true}) {
        Scratch s;
        // In both modes the book's work subfolder, rtf.tmp and htmtmp.mht go, while other books
        // and the other data files stay; the data folder's book copy survives only when
        // pageEditing is true, and otherwise it is removed and its id is written to filebak.
        deleteScratchFiles({s.work, s.data, "bk1", pageEditing});
        EXPECT_FALSE(fs::exists(s.work / "bk1"));
        EXPECT_TRUE(fs::exists(s.work / "other" / "keep.txt"));
        EXPECT_FALSE(fs::exists(s.data / "rtf.tmp"));
        EXPECT_FALSE(fs::exists(s.data / "htmtmp.mht"));
        EXPECT_TRUE(fs::exists(s.data / "savetmpf.tmp"));
        EXPECT_TRUE(fs::exists(s.data / "opfilehandle.ini"));
        EXPECT_EQ(fs::exists(s.data / "bk1"), pageEditing);
        EXPECT_EQ(readLineList(s.data / "filebak"),
                  pageEditing ? std::vector<std::string>{} : std::vector<std::string>{"bk1"});
    }
}

TEST(ScratchCleanup, RecordsABookOnceAndRefusesOddIds) {
    Scratch s;
    deleteScratchFiles({s.work, s.data, "bk1", false});
    // A second call with the same id does not add a duplicate line to filebak.
    deleteScratchFiles({s.work, s.data, "bk1", false});
    EXPECT_EQ(readLineList(s.data / "filebak"), std::vector<std::string>{"bk1"});

    Scratch t;
    // An id of .. or an empty id removes no book folder and writes no filebak, yet rtf.tmp is
    // still deleted and the temporary root survives.
    deleteScratchFiles({t.work, t.data, "..", false});
    deleteScratchFiles({t.work, t.data, "", false});
    EXPECT_TRUE(fs::exists(t.work / "bk1"));
    EXPECT_TRUE(fs::exists(t.data / "bk1"));
    EXPECT_FALSE(fs::exists(t.data / "rtf.tmp"));
    EXPECT_FALSE(fs::exists(t.data / "filebak"));
    EXPECT_TRUE(fs::exists(t.dir.path()));
}
