/*
 * Tests the reader-rights helpers against tables of edge cases. getmljbs turns a typed list of
 * levels and ranges into a comma-framed string that always ends in level 0. rightsFromReply reads
 * a server reply of alternating names and values between "!=!" markers into a Rights value.
 * canreaddata decides whether one entry may be read, and sessionRights hands the levels on to the
 * catalog. Reader and author login modes are checked separately because they treat the entry-level
 * list differently.
 */
#include "online/rights.h"

#include <gtest/gtest.h>

#include "shell/gbk.h"

namespace qk::online {
namespace {

// Traced cases: "5-3" adds nothing because a reversed range is empty, so only the closing 0 is
// left. "250-300" stops at 255. Full-width comma and dash are read like ASCII ones, and a trailing
// comma adds no level.
TEST(Getmljbs, Table) {
    const std::pair<std::string, std::string> cases[] = {
        {"1,3-5", ",1,3,4,5,0,"},
        {"5-3", ",0,"},
        {"5-3,2", ",2,0,"},
        {gbk::fromUtf8("1，3－4"), ",1,3,4,0,"},
        {"", ",0,"},
        {"7", ",7,0,"},
        {"x-2", ",0,1,2,0,"}, // unreadable bound counts as 0
        {"2-4,", ",2,3,4,0,"},
        {"11", ",11,0,"},
        {"250-300", ",250,251,252,253,254,255,0,"},
    };
    // Streaming `in` names the failing input in the test output.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(getmljbs(in), out) << in;
    // A hostile range ends quickly and stays within byte levels.
    EXPECT_EQ(getmljbs("-2000000000-1"), ",0,1,0,");
}

// The reply alternates field names and values; unknown names such as "usedtime" are skipped, and
// values that do not fit a byte level fall back to 0.
TEST(Rights, FromReaderReply) {
    std::string reply = "!=!usedtime!=!2027-01-01!=!loginname!=!Reader!=!isread!=!5!=!isedit!=!abc"
                        "!=!copyjb!=!300!=!printjb!=!2!=!mljbs!=!1,3-4!=!totaljf!=!40!=!";
    Rights r = rightsFromReply(reply, LoginMode::reader);
    EXPECT_EQ(r.readLevel, 5);
    EXPECT_EQ(r.editLevel, 0); // unreadable
    EXPECT_EQ(r.copyLevel, 0); // outside 0..255
    EXPECT_EQ(r.printLevel, 2);
    EXPECT_EQ(r.entryLevels, ",1,3,4,0,");
    EXPECT_EQ(r.points, 40);
    EXPECT_EQ(r.expiry, "2027-01-01");
    EXPECT_FALSE(r.noExpiry());
    EXPECT_EQ(r.displayName, "Reader");
    // Author mode takes no entry levels or points.
    Rights a = rightsFromReply(reply, LoginMode::author);
    // In author mode the list is "0," without a leading comma, unlike the ",0," a reader gets.
    EXPECT_EQ(a.entryLevels, "0,");
    EXPECT_EQ(a.points, 0);
}

struct ReadCase {
    const char* name;
    LoginMode mode;
    int userRead;
    std::string levels;
    int entryRead;
    int entryLevel;
    ReadCheck expected;
};

// The "1 vs 11" case shows that listed levels are matched as whole comma-framed items, so ",11,0,"
// does not allow level 1. An author skips the list but is still held to the entry's read level.
TEST(Canreaddata, Table) {
    const ReadCase cases[] = {
        {"level equal", LoginMode::reader, 5, ",1,0,", 5, 1, ReadCheck::allowed},
        {"level below", LoginMode::reader, 4, ",1,0,", 5, 1, ReadCheck::belowReadLevel},
        {"entry level 1 vs 11", LoginMode::reader, 9, ",11,0,", 0, 1, ReadCheck::levelNotListed},
        {"entry level 1 listed", LoginMode::reader, 9, ",1,0,", 0, 1, ReadCheck::allowed},
        {"level 0 always", LoginMode::reader, 0, ",0,", 0, 0, ReadCheck::allowed},
        {"author ignores list", LoginMode::author, 9, "0,", 0, 7, ReadCheck::allowed},
        {"author reading level", LoginMode::author, 0, "0,", 1, 0, ReadCheck::belowReadLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rights r;
        r.readLevel = static_cast<std::uint8_t>(c.userRead);
        r.entryLevels = c.levels;
        EXPECT_EQ(canreaddata(r, c.mode, static_cast<std::uint8_t>(c.entryRead),
                              static_cast<std::uint8_t>(c.entryLevel)),
                  c.expected);
    }
}

// sessionRights copies the four levels and the list unchanged; only readerMode depends on the
// login mode.
TEST(Rights, AsTheCatalogTakesThem) {
    Rights r;
    r.readLevel = 4;
    r.editLevel = 3;
    r.copyLevel = 2;
    r.printLevel = 1;
    r.entryLevels = ",1,3,0,";
    catalog::SessionRights s = sessionRights(r, LoginMode::reader);
    EXPECT_TRUE(s.readerMode);
    EXPECT_EQ(s.readLevel, 4);
    EXPECT_EQ(s.editLevel, 3);
    EXPECT_EQ(s.copyLevel, 2);
    EXPECT_EQ(s.printLevel, 1);
    EXPECT_EQ(s.entryLevels, ",1,3,0,");
    EXPECT_FALSE(sessionRights(r, LoginMode::author).readerMode);
    // Before a reader login the list still carries level 0 for the catalog.
    EXPECT_EQ(sessionRights(Rights{}, LoginMode::reader).entryLevels, ",0,");
}

} // namespace
} // namespace qk::online
