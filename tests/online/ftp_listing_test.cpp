/*
 * Checks parseFtpListing on Unix and DOS listing lines mixed in one text, with CRLF and LF
 * endings.
 */
#include "online/ftp_listing.h"

#include <gtest/gtest.h>

namespace qk::online {
namespace {

TEST(FtpListing, UnixAndDosForms) {
    std::string text =
        "drwxr-xr-x   3 owner group        4096 Dec 13 09:00 wwwroot\r\n"
        "-rw-r--r--   1 owner group         712 Dec 13 09:01 {A1B2} name with  spaces.asp\r\n"
        "lrwxrwxrwx   1 owner group           4 Dec 13 09:01 web -> www\r\n"
        "drwxr-xr-x   2 owner group        4096 Dec 13 09:00 .\r\n"
        "total 12\r\n"
        "12-13-26  09:00AM       <DIR>          web\r\n"
        "12-13-26  09:00AM                  10 #softup.asp\r\n"
        "-rw-r--r--   1 o g 99999999999999999999999 Dec 13 09:01 huge\n";
    auto e = parseFtpListing(text);
    // Eight lines give six entries: the "total" line and the "." folder are dropped.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].name, "wwwroot");
    EXPECT_TRUE(e[0].isDir);
    // The name is kept exactly as written, double space included.
    EXPECT_EQ(e[1].name, "{A1B2} name with  spaces.asp");
    EXPECT_EQ(e[1].size, 712);
    EXPECT_FALSE(e[1].isDir);
    // For a symbolic link only the part before " -> " is kept.
    EXPECT_EQ(e[2].name, "web");
    EXPECT_TRUE(e[3].isDir);
    EXPECT_EQ(e[3].name, "web");
    EXPECT_EQ(e[4].name, "#softup.asp");
    EXPECT_EQ(e[4].size, 10);
    // A size too large to read gives -1, yet the line still yields an entry.
    EXPECT_EQ(e[5].size, -1);
    EXPECT_TRUE(parseFtpListing("").empty());
}

} // namespace
} // namespace qk::online
