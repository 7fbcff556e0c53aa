// Error box, notice box, deferred message and the numbered start-up steps.
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "appearance/message_table.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/startup_steps.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::Notices;

namespace {

// Member order matters: env comes first so its home folder exists, and messages is built before
// notices, which is constructed from it and from owner.
class NoticesTest : public ::testing::Test {
protected:
    // The caption is set after Notices is built; the caption test further down shows the box reads
    // the table when it is shown, not when Notices is constructed.
    NoticesTest() : messages(qk::appearance::MessageTable::defaults()), notices(messages, &owner) {
        messages.setCaption(qk::gbk::fromUtf8("提示 2.4.3"));
        notices.setHome(env.home());
        notices.setSupportAddress("help@example.org");
    }
    // The log is read as raw bytes, so the checks below compare against GBK strings rather than
    // UTF-8.
    std::string logText() const { return qktest::readBytes(env.home() / "qkerror.txt"); }

    qktest::TempEnv env;
    QWidget owner;
    qk::appearance::MessageTable messages;
    Notices notices;
};

// The returned text is the error prefix with the code and the support address, a line break, then
// the detail; shown as plain text, so "<b>" stays literal.
TEST_F(NoticesTest, ErrorIsLoggedAndShownAsPlainTextUnderTheNoticeCaption) {
    uitest::BoxAnswerer answerer;
    QSignalSpy reported(&notices, &Notices::errorReported);
    // Detail and result are GBK; the box text is compared after converting back to UTF-8, so the
    // box gets decoded text.
    const std::string shown = notices.reportError(206, qk::gbk::fromUtf8("<b>磁盘已满</b>"));

    const std::string expected =
        qk::gbk::fromUtf8("异常X 206，请与软件作者联系!E-mail:help@example.org!\n<b>磁盘已满</b>");
    EXPECT_EQ(shown, expected);
    // BoxAnswerer records each box instead of leaving it open, so exactly one box means one report
    // showed one box.
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("提示 2.4.3"));
    EXPECT_EQ(answerer.seen()[0].text, QString::fromStdString(qk::gbk::toUtf8(expected)));
    EXPECT_EQ(answerer.seen()[0].format, Qt::PlainText);
    EXPECT_EQ(reported.count(), 1);

    // One log record per report, GBK, with its time stamp.
    notices.reportError(0, "disk");
    // With a code of 0 the record puts the detail text where the number would go ("disk" instead
    // of "206"), and the earlier record is still there, so records are appended.
    const std::string log = logText();
    EXPECT_NE(log.find(qk::gbk::fromUtf8("异常X 206，")), std::string::npos);
    EXPECT_NE(log.find(qk::gbk::fromUtf8("异常X disk，")), std::string::npos);
    EXPECT_EQ(answerer.seen().size(), 2u);
}

// mymessage only shows a box: no log file is created at all, and markup stays literal here too.
TEST_F(NoticesTest, MymessageIsNotLogged) {
    uitest::BoxAnswerer answerer;
    notices.mymessage(QStringLiteral("<i>只是提示</i>"));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("<i>只是提示</i>"));
    EXPECT_EQ(answerer.seen()[0].format, Qt::PlainText);
    EXPECT_FALSE(fs::exists(env.home() / "qkerror.txt"));
}

// postMessage only queues: nothing is shown and aboutToShow is not emitted until the event loop
// runs.
TEST_F(NoticesTest, DeferredMessageShowsTheTableTextAfterTheRoutineReturned) {
    uitest::BoxAnswerer answerer;
    QSignalSpy shown(&notices, &Notices::aboutToShow);
    notices.postMessage(28);
    // Only code 25's table text reaches the box, and only one box appears, because 28 had not been
    // shown yet.
    notices.postMessage(25); // a later code replaces one not yet shown
    EXPECT_TRUE(notices.messagePending());
    EXPECT_EQ(shown.count(), 0);
    // waitUntil turns the event loop, which is what lets the queued message be shown.
    ASSERT_TRUE(uitest::waitUntil([&] { return !answerer.seen().empty(); }));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("保存数据出错，可能是数据文件被删除！"));
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("提示 2.4.3"));
    // Once shown, nothing is pending any more.
    EXPECT_FALSE(notices.messagePending());
}

TEST_F(NoticesTest, DeferredMessageFollowsTheTableAndItsCaption) {
    // Text and caption are changed after Notices was built; the box uses the new values, line
    // break included.
    messages.set(32, qk::gbk::fromUtf8("Save failed\nagain"));
    messages.setCaption("QKDX 2.4.3");
    uitest::BoxAnswerer answerer;
    notices.postMessage(32);
    ASSERT_TRUE(uitest::waitUntil([&] { return !answerer.seen().empty(); }));
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("Save failed\nagain"));
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("QKDX 2.4.3"));
}

// name becomes the suffix of the generated test name; expectRun includes the step that throws,
// since its body ran up to the throw.
struct StepsCase {
    const char* name;
    int throwingStep; // 0: none
    std::vector<int> expectRun;
};

class StartupStepsTest : public ::testing::TestWithParam<StepsCase> {};

// Steps run in call order; after the first throw, later run calls skip their bodies, and the
// report callback is called once with the step number and the exception's what() text.
TEST_P(StartupStepsTest, FirstFailureIsReportedWithItsNumberAndStopsTheRest) {
    std::vector<int> ran;
    std::vector<std::pair<int, std::string>> reports;
    qk::ui::StartupSteps steps(
        [&](int step, const std::string& text) { reports.emplace_back(step, text); });
    for (int step : {200, 202, 204, 206, 214}) {
        // step is captured by value so each body sees its own number, not the loop variable.
        steps.run(step, [&, step] {
            ran.push_back(step);
            if (step == GetParam().throwingStep) throw std::runtime_error("step broke");
        });
    }
    EXPECT_EQ(ran, GetParam().expectRun);
    // A throwingStep of 0 matches no step, so every body runs and nothing is reported.
    if (GetParam().throwingStep == 0) {
        EXPECT_FALSE(steps.failed());
        EXPECT_TRUE(reports.empty());
    } else {
        EXPECT_TRUE(steps.failed());
        EXPECT_EQ(steps.failedStep(), GetParam().throwingStep);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, GetParam().throwingStep);
        EXPECT_EQ(reports[0].second, "step broke");
    }
}

// The last argument names each instance after StepsCase::name, giving for example
// "Table/StartupStepsTest.FirstFailureIsReportedWithItsNumberAndStopsTheRest/FirstFails".
INSTANTIATE_TEST_SUITE_P(Table, StartupStepsTest,
                         ::testing::Values(StepsCase{"AllPass", 0, {200, 202, 204, 206, 214}},
                                           StepsCase{"FirstFails", 200, {200}},
                                           StepsCase{"MiddleFails", 204, {200, 202, 204}},
                                           StepsCase{"LastFails", 214, {200, 202, 204, 206, 214}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A thrown int has no message, but the step number still reaches the callback.
TEST(StartupStepsFailure, NonStandardThrowIsReportedToo) {
    int reported = 0;
    qk::ui::StartupSteps steps([&](int step, const std::string&) { reported = step; });
    steps.run(209, [] { throw 42; });
    EXPECT_EQ(reported, 209);
}

} // namespace
