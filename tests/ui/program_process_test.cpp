// The built program as separate processes: one copy per user, hand-over, stale socket, end.
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "shell/ini_file.h"
#include "temp_env.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the built program as child processes whose environment comes from its own
// TempEnv. Every child therefore sees the same runtime and config folders, so a later start finds
// the socket of an earlier one.
class ProgramProcessTest : public ::testing::Test {
protected:
    fs::path privateTemp() const { return env.runtime() / "qkbook"; }
    fs::path socketFile() const {
        // The socket name carries the user id, giving one listening copy per user.
        return privateTemp() / ("qkwdlinesoft-" + std::to_string(::getuid()));
    }
    void startProgram(QProcess& p, const QStringList& args = {}) {
        p.setProcessEnvironment(uitest::processEnvironment(env));
        p.start(uitest::programPath(), args);
        ASSERT_TRUE(p.waitForStarted(20000));
    }
    static bool finishes(QProcess& p) { return p.waitForFinished(60000); }

    // Waits until the first copy listens (a client connects).
    bool listening() const {
        // Success means a connect to the socket went through, not merely that the socket file
        // exists. A dead copy leaves the file behind, as the second test shows. Each try opens and
        // closes its own descriptor.
        return uitest::waitUntil([&] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The path is written with the size of sun_path as the limit, so a long runtime folder
            // cannot write past the address.
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketFile().c_str());
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            return ok;
        });
    }

    qktest::TempEnv env;
};

TEST_F(ProgramProcessTest, SecondStartHandsOverAndEndsThenTheFirstCleansUpOnItsEnd) {
    // Scratch files the run's text and page work leave behind, and one that is not the run's.
    const fs::path tempData = privateTemp() / "webtmpdata";
    qktest::writeBytes(tempData / "rtf.tmp", "x");
    qktest::writeBytes(tempData / "htmtmp.mht", "x");
    qktest::writeBytes(tempData / "notmine.txt", "x");
    // The private folder is set to owner-only access before any copy starts in it.
    fs::permissions(privateTemp(), fs::perms::owner_all, fs::perm_options::replace);

    QProcess first;
    startProgram(first);
    ASSERT_TRUE(listening()) << first.readAllStandardError().toStdString();

    QProcess second;
    // The second start is expected to exit with 0 while the first keeps running, having passed its
    // arguments over rather than opening a window.
    startProgram(second, {"linkbookABCbendb", "gomls12goend"});
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The session ends the first copy: it goes through its normal end.
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(finishes(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(tempData / "rtf.tmp"));
    EXPECT_FALSE(fs::exists(tempData / "htmtmp.mht"));
    EXPECT_TRUE(fs::exists(tempData / "notmine.txt"));
    // The normal end also removes the socket and writes the drop window's size to the user's ini
    // file.
    EXPECT_FALSE(fs::exists(socketFile()));
    const fs::path userIni = env.config() / "qkbook" / "QKwebset" / "qkinif.ini";
    EXPECT_FALSE(qk::readinifile(userIni, "form7", "width").empty());
}

TEST_F(ProgramProcessTest, SocketLeftByACopyThatDiedDoesNotBlockTheNextStart) {
    QProcess crashed;
    startProgram(crashed);
    ASSERT_TRUE(listening());
    // SIGKILL leaves no chance to clean up, so the socket file stays on disk.
    crashed.kill();
    ASSERT_TRUE(finishes(crashed));
    ASSERT_TRUE(fs::exists(socketFile())); // nobody removed it

    const QString shot = QString::fromStdString((env.root() / "shot.png").string());
    QProcess next;
    // The next start has to get past the stale socket. --screenshot makes it save a picture of its
    // window and end. A picture wider than 100 pixels shows that a window was drawn.
    startProgram(next, {"--screenshot", shot});
    ASSERT_TRUE(finishes(next));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    const QImage picture(shot);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
}

} // namespace
