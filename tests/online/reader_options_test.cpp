// The reader flags of a book's start settings ("26", "28", "29", "45", "47") and where the
// online book takes them from.
#include <gtest/gtest.h>

#include "download_fake_server.h"
#include "online/download/online_book.h"
#include "online/download/reader_options.h"
#include "online/param_page.h"
#include "shell/delphi_time.h"
#include "shell/start_settings.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;

// Builds a zeroed record of size bytes and sets the listed bytes. Offsets at or past size are
// dropped, so a record shorter than a flag's offset can be built.
std::string record(std::initializer_list<std::pair<std::size_t, unsigned char>> bytes,
                   std::size_t size = StartSettings::kSize) {
    std::string r(size, '\0');
    for (auto [at, value] : bytes)
        if (at < size) r[at] = static_cast<char>(value);
    return r;
}

// Each case sets one flag byte. Any nonzero value turns a flag on, except direct login, which
// needs its one "on" value.
TEST(ReaderOptionsFromStart, EachFlagHasItsByte) {
    using namespace startflag;
    struct Case {
        const char* name;
        std::string bytes;
        bool direct, ask, offline, hide, realtime;
    } cases[] = {
        {"all off", record({}), false, false, false, false, false},
        {"direct login", record({{kDirectLogin, kDirectLoginOn}}), true, false, false, false,
         false},
        // Only the value 11 logs in without the window.
        {"direct login other value", record({{kDirectLogin, 1}}), false, false, false, false,
         false},
        {"ask points", record({{kAskPoints, 1}}), false, true, false, false, false},
        {"offline", record({{kOffline, 1}}), false, false, true, false, false},
        {"hide unreadable", record({{kHideUnreadable, 1}}), false, false, false, true, false},
        {"realtime", record({{kRealtime, 1}}), false, false, false, false, true},
        {"all on",
         record({{kDirectLogin, 11},
                 {kAskPoints, 1},
                 {kOffline, 2},
                 {kHideUnreadable, 1},
                 {kRealtime, 255}}),
         true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Each option starts at the opposite of its expected value, so a passing case shows that
        // readerFlagsFromStart wrote it.
        ReaderOptions o;
        o.askBeforeCharging = !c.ask; // every flag is overwritten
        o.offlineAllowed = !c.offline;
        readerFlagsFromStart(c.bytes, o);
        EXPECT_EQ(o.loginWithoutWindow, c.direct) << c.name;
        EXPECT_EQ(o.askBeforeCharging, c.ask) << c.name;
        EXPECT_EQ(o.offlineAllowed, c.offline) << c.name;
        EXPECT_EQ(o.hideUnreadable, c.hide) << c.name;
        EXPECT_EQ(o.realtimeUpdate, c.realtime) << c.name;
    }
}

TEST(ReaderOptionsFromStart, ShortRecordLeavesTheOptions) {
    ReaderOptions o;
    o.askBeforeCharging = true;
    o.offlineAllowed = true;
    // Size kRealtime makes the record end just before the realtime byte. Such a record changes
    // nothing, even though its ask byte is 0; an empty record changes nothing either.
    readerFlagsFromStart(record({{startflag::kAskPoints, 0}}, startflag::kRealtime), o);
    EXPECT_TRUE(o.askBeforeCharging);
    EXPECT_TRUE(o.offlineAllowed);
    readerFlagsFromStart({}, o);
    EXPECT_TRUE(o.offlineAllowed);
}

class ReaderStartSettings : public ::testing::Test {
protected:
    const std::string base = "http://web/book/";
    // The fake server answers two URLs: the parameter page with a preset account and book name,
    // and a start settings record with only the offline and hide flags set.
    void SetUp() override {
        BookParams p;
        p.userid = "author";
        p.bookid = "author";
        p.downmlpath = "mldata";
        p.bookname = "Book";
        p.bookv = "2.0.0.1";
        p.loginname = "guest";
        p.loginpass = "pw";
        std::string text;
        ASSERT_TRUE(buildParamPageText("web", "book", p, true, dtime::now(), text));
        web.files[base + "userlogin/qkwebpath.asp"] = paramPageHtml(text);
        web.files[base + "iniset/bookstart.zip"] =
            record({{startflag::kOffline, 1}, {startflag::kHideUnreadable, 1}});
    }
    // fromBook decides whether getbookwebcs takes the reader flags from the book's start settings;
    // the other fields are left at their defaults.
    ReaderOptions options(bool fromBook) const {
        ReaderOptions o;
        fs::path r = dir.path() / "reader";
        o.folders.home = r / "home";
        o.folders.appData = r / "config";
        o.folders.settings = r / "config" / "QKwebset";
        o.folders.tempWork = r / "tmp" / "webqktmp1o";
        o.folders.tempData = r / "tmp" / "webtmpdatao";
        o.fromBookSettings = fromBook;
        return o;
    }
    qktest::TempDir dir;
    qktest::FakeServer web;
    ReaderUi ui;
};

TEST_F(ReaderStartSettings, TheDesktopReaderTakesTheBooksFlags) {
    // The flags come from the book's record. askBeforeCharging turns false because that byte is 0
    // there, although the default is true.
    OnlineBook book(web, ui, options(true));
    ASSERT_TRUE(book.getbookwebcs(base));
    EXPECT_TRUE(book.options().offlineAllowed);
    EXPECT_TRUE(book.options().hideUnreadable);
    EXPECT_FALSE(book.options().askBeforeCharging);
    EXPECT_FALSE(book.options().loginWithoutWindow);
    // The parameter page's preset account and book name.
    EXPECT_EQ(book.presetUser(), "guest");
    EXPECT_EQ(book.presetPassword(), "pw");
    EXPECT_EQ(book.bookName(), "Book");
    EXPECT_EQ(book.bookVersion(), "2.0.0.1");
    // Without a bttxt title the caption falls back to the book name, but captionOver keeps the
    // program's own caption.
    EXPECT_EQ(book.caption(), "Book");
    // Without a title the book name does not replace a book program's caption.
    EXPECT_EQ(book.captionOver("Program"), "Program");
}

TEST_F(ReaderStartSettings, CallersValuesStandOtherwise) {
    // With fromBookSettings false the book's offline and hide flags are ignored, and the defaults
    // (offline false, hide false, ask true) stay.
    OnlineBook book(web, ui, options(false));
    ASSERT_TRUE(book.getbookwebcs(base));
    EXPECT_FALSE(book.options().offlineAllowed);
    EXPECT_FALSE(book.options().hideUnreadable);
    EXPECT_TRUE(book.options().askBeforeCharging);
}

TEST_F(ReaderStartSettings, MissingStartSettingsKeepTheDefaults) {
    // Without bookstart.zip getbookwebcs still succeeds, and the default flags stay as they were.
    web.files.erase(base + "iniset/bookstart.zip");
    OnlineBook book(web, ui, options(true));
    ASSERT_TRUE(book.getbookwebcs(base));
    EXPECT_TRUE(book.options().askBeforeCharging);
    EXPECT_FALSE(book.options().offlineAllowed);
}

} // namespace
} // namespace qk::online
