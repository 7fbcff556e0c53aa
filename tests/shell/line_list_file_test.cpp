/*
 * Tests putsoftinidata, which treats a file as a list of lines and appends, puts at an index,
 * reads, or deletes by index or by text, depending on the LineListOp it is given. Each test works
 * on one file in a fresh temporary folder. The file is seeded with raw bytes and read back whole,
 * so the CRLF endings that writes add can be checked exactly, and so can the bytes that reads and
 * searches must leave alone.
 */
#include <gtest/gtest.h>

#include "shell/line_list_file.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

class PutSoftIniData : public ::testing::Test {
protected:
    // file_ lies in a tmp subfolder of the temporary directory, and tests that never call seed
    // expect putsoftinidata to cope with the file not existing yet.
    void SetUp() override { file_ = dir_.path() / "tmp" / "filebak"; }
    void seed(const std::string& text) { qktest::writeBytes(file_, text); }
    std::string content() const { return qktest::readBytes(file_); }

    qktest::TempDir dir_;
    fs::path file_;
};

TEST_F(PutSoftIniData, AppendStartsFromAMissingFile) {
    EXPECT_TRUE(putsoftinidata(file_, "one", LineListOp::Append).ok);
    LineListResult r = putsoftinidata(file_, "two", LineListOp::Append);
    // The index is zero-based, so the second appended line reports 1.
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(content(), "one\r\ntwo\r\n");
}

TEST_F(PutSoftIniData, PutExtendsWithEmptyLinesAndReplaces) {
    for (LineListOp op : {LineListOp::Put, LineListOp::Put2}) {
        fs::remove(file_);
        // Putting at index 3 into a missing file pads indexes 0 to 2 with empty lines; Put and
        // Put2 are expected to give the same bytes.
        putsoftinidata(file_, "c", op, 3);
        EXPECT_EQ(content(), "\r\n\r\n\r\nc\r\n");
        putsoftinidata(file_, "a", op, 0);
        EXPECT_EQ(content(), "a\r\n\r\n\r\nc\r\n");
    }
    // A negative index is refused for Put.
    EXPECT_FALSE(putsoftinidata(file_, "x", LineListOp::Put, -1).ok);
}

TEST_F(PutSoftIniData, GetReturnsALineOrNothing) {
    seed("a\nb\n");
    const struct {
        long line;
        bool found;
        const char* text;
    } cases[] = {{0, true, "a"}, {1, true, "b"}, {2, false, ""}, {-1, false, ""}};
    // Index 2 is one past the last line and -1 is negative; both give found false with empty text.
    for (const auto& c : cases) {
        LineListResult r = putsoftinidata(file_, "", LineListOp::Get, c.line);
        EXPECT_EQ(r.found, c.found) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
    }
    EXPECT_EQ(content(), "a\nb\n"); // reading writes nothing
}

TEST_F(PutSoftIniData, DeleteByIndex) {
    seed("a\r\nb\r\nc\r\n");
    EXPECT_TRUE(putsoftinidata(file_, "", LineListOp::Delete, 1).found);
    EXPECT_EQ(content(), "a\r\nc\r\n");
    // Deleting past the end reports not found and leaves the file byte for byte.
    EXPECT_FALSE(putsoftinidata(file_, "", LineListOp::Delete, 5).found);
    EXPECT_EQ(content(), "a\r\nc\r\n");
}

TEST_F(PutSoftIniData, DeleteEveryLineHoldingTheTextWithoutCase) {
    seed("Book1\r\nother\r\nmy BOOK1 copy\r\nbook2\r\n");
    LineListResult r = putsoftinidata(file_, "book1", LineListOp::Delete, -1);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(content(), "other\r\nbook2\r\n");
}

TEST_F(PutSoftIniData, FindOnlyReturnsTheFirstMatchAndWritesNothing) {
    seed("x\nBook1 a\nbook1 b\n");
    // kFindOnly turns Delete into a search that returns only the first case-insensitive match and
    // its text, and writes nothing.
    LineListResult r = putsoftinidata(file_, "BOOK1", LineListOp::Delete, kFindOnly);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.text, "Book1 a");
    EXPECT_EQ(content(), "x\nBook1 a\nbook1 b\n");
    EXPECT_FALSE(putsoftinidata(file_, "zzz", LineListOp::Delete, kFindOnly).found);
}
