/*
 * Checks how an error message is built from a number, a GBK text and a contact. It also checks how
 * records are appended to the error log with the time, and where the support address comes from.
 */
#include <gtest/gtest.h>

#include "shell/delphi_time.h"
#include "shell/error_log.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;

namespace {
// Test texts are written in UTF-8 and turned into the GBK bytes that the code under test works
// with.
std::string G(const std::string& utf8) {
    return gbk::fromUtf8(utf8);
}
} // namespace

TEST(ErrorLog, MessageTextFollowsTheNumberAndTextRules) {
    const std::string contact = "，请与软件作者联系!E-mail:a@b.c!";
    const struct {
        int number;
        std::string text; // UTF-8
        std::string expected;
    } cases[] = {
        {0, "", "异常X " + contact},
        {205, "", "异常X 205" + contact},
        {-3, "ab", "异常X ab" + contact},
        {7, "abcd", "异常X 7abcd" + contact},          // 4 bytes: inline
        {7, "abcde", "异常X 7" + contact + "\nabcde"}, // 5 bytes: on its own line
        {12, "出错", "异常X 12出错" + contact},        // 4 GBK bytes
        {12, "出错了", "异常X 12" + contact + "\n出错了"},
    };
    // Zero or a negative number drops the number. Text of up to four GBK bytes follows it inline;
    // longer text goes on a new line after the contact sentence.
    for (const auto& c : cases)
        EXPECT_EQ(gbk::toUtf8(errorMessageText(c.number, G(c.text), "a@b.c")), c.expected)
            << c.number << " " << c.text;
}

TEST(ErrorLog, RecordsAreAppendedWithTwoBlanksAndTheTime) {
    qktest::TempEnv env;
    double t1 = dtime::encode({2024, 1, 2, 3, 4, 5, 0});
    double t2 = dtime::encode({2024, 12, 31, 23, 59, 58, 0});
    auto log = env.home() / "qkerror.txt";
    ASSERT_TRUE(appendErrorLog(log, G("异常X 1"), t1).ok());
    ASSERT_TRUE(appendErrorLog(log, G("异常X 2\nlong text"), t2).ok());
    // Each record ends in two blanks, the standard time and CRLF, and a newline inside the message
    // also becomes CRLF.
    EXPECT_EQ(qktest::readBytes(log), G("异常X 1  2024-01-02 03:04:05\r\n") +
                                          G("异常X 2\r\nlong text  2024-12-31 23:59:58\r\n"));
}

TEST(ErrorLog, ReportWritesTheLogInTheHomeFolderAndReturnsTheMessage) {
    qktest::TempEnv env;
    std::string msg = reportError(env.home() / "sub", 201, G("disk full"), "x@y");
    EXPECT_EQ(msg, errorMessageText(201, G("disk full"), "x@y"));
    std::string log = qktest::readBytes(env.home() / "sub" / "qkerror.txt");
    // rfind from position 0 tests that the log starts with the expected header.
    EXPECT_EQ(log.rfind(G("异常X 201"), 0), 0u);
    EXPECT_NE(log.find("disk full  20"), std::string::npos);
}

TEST(ErrorLog, SupportAddressIsASetting) {
    qktest::TempEnv env;
    auto ini = env.home() / "inifile.ini";
    EXPECT_EQ(supportAddress(ini), kDefaultSupportAddress);
    writeinifile(ini, kSupportSection, kSupportEmailKey, "help@book.example");
    EXPECT_EQ(supportAddress(ini), "help@book.example");
    // A value of only blanks counts as unset and falls back to the default.
    writeinifile(ini, kSupportSection, kSupportEmailKey, "  ");
    EXPECT_EQ(supportAddress(ini), kDefaultSupportAddress);
    EXPECT_EQ(noticeCaptionGbk(), G("提示 2.4.3"));

    // An open book's contact text takes the place of the address.
    auto about = env.home() / "book" / "db" / "upset" / "inipzs";
    EXPECT_EQ(supportAddress(ini, about), kDefaultSupportAddress);
    writeinifile(about, "wsabout", "telqq", G("QQ 12345"));
    // Once set, the telqq value in the about file's wsabout section replaces the address.
    EXPECT_EQ(supportAddress(ini, about), G("QQ 12345"));
}
