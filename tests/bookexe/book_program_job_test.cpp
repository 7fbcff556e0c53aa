// `saveexe` on a book that records its publication, so no server is asked.
#include <gtest/gtest.h>

#include "../online/fake_transport.h"
#include "bookexe/book_program_job.h"
#include "online/upload/folder_package.h"
#include "shell/ini_file.h"
#include "shell/start_settings.h"
#include "temp_env.h"

namespace fs = std::filesystem;
using namespace qk::bookexe;

namespace {

class BookProgramJob : public ::testing::Test {
protected:
    void SetUp() override {
        book = dir.path() / "book";
        fs::create_directories(book / "db" / "pic");
        qktest::writeBytes(book / "db" / "pic" / "logo.gif", "GIF89a");
        qk::writeinifile(book / "saveinifile.ini", "isup", "qkwebpath", "1");
        qktest::writeBytes(dir.path() / "qkbook", "\x7f"
                                                  "ELF" +
                                                      std::string(3000, 'p'));
        state.userId = "author";
        state.bookId = "author";
        state.keys = {9, 77};
        state.paths = qk::online::webpathcl("127.0.0.1:1", "books/author/", "books/author/");
        in.programFile = dir.path() / "qkbook";
        in.output = dir.path() / "out" / "book.exe";
        fs::create_directories(in.output.parent_path());
        in.bookFolder = book;
        in.tempData = dir.path() / "tmp";
        in.bookName = "Book";
    }

    // The start settings record as the program carries it.
    qk::StartSettings carriedStartSettings() {
        ProgramInfo info;
        EXPECT_TRUE(readProgramInfo(in.output, info));
        const fs::path unpacked = dir.path() / "unpacked";
        // The package starts with an int32 0.
        EXPECT_TRUE(qk::online::getallfile(unpacked, in.output, nullptr, info.settingsLength - 4, 0,
                                           info.settingsOffset + 4, state.keys));
        EXPECT_TRUE(fs::exists(unpacked / "pic" / "logo.gif"));
        return qk::readfilestart1(unpacked / "upset" / "bookstart1");
    }

    qktest::TempDir dir;
    fs::path book;
    qktest::FakeFtp ftp;
    qk::online::ServerState state;
    BookProgramInput in;
};

TEST_F(BookProgramJob, StartSettingsAreSavedWithTheWindowPlacementBeforeTheyArePacked) {
    // No record yet: the program still carries one (a new book's), with the window's place.
    in.placement = qk::WindowPlacement{40, 30, 900, 640, false};
    ASSERT_TRUE(saveexe(ftp, state, in).status);
    qk::StartSettings s = carriedStartSettings();
    EXPECT_EQ(s.windowLeft, 40);
    EXPECT_EQ(s.windowTop, 30);
    EXPECT_EQ(s.windowWidth, 900);
    EXPECT_EQ(s.windowHeight, 640);
    EXPECT_TRUE(fs::exists(qk::startSettingsFile(book)));
    EXPECT_TRUE(ftp.log.empty()); // the publication was taken from the book folder

    // Without a window (qkb) the stored record goes as it is; a maximised window stays so.
    in.placement = qk::WindowPlacement{0, 0, 1000, 700, true};
    ASSERT_TRUE(saveexe(ftp, state, in).status);
    in.placement.reset();
    ASSERT_TRUE(saveexe(ftp, state, in).status);
    s = carriedStartSettings();
    EXPECT_TRUE(s.maximised());
    EXPECT_EQ(s.windowWidth, 1000);
}

} // namespace
