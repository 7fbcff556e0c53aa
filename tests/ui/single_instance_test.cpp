// The per-user socket that stands for the single-instance window class.
#include <QDataStream>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "temp_env.h"
#include "ui/app/single_instance.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::SingleInstance;

namespace {

// Builds a hand-over message the way a second start would send it. The magic and the argument list
// go into a body, and a quint32 holding the body's size goes in front of it. QDataStream writes
// big-endian by default. For the list {"x"}, the body is 4 magic bytes plus 4 count bytes plus 4
// length bytes plus 2 UTF-16 bytes, which is 14, so 18 bytes go out in all.
QByteArray frame(quint32 magic, const QStringList& arguments) {
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        // The stream format is pinned so the list is encoded the same way whichever Qt runs the
        // test.
        out.setVersion(QDataStream::Qt_6_4);
        out << magic << arguments;
    }
    QByteArray sized;
    QDataStream(&sized, QIODevice::WriteOnly) << static_cast<quint32>(body.size());
    return sized + body;
}

// Sends only the 4-byte length header, claiming 0x7fffffff body bytes with no body behind it, so
// the server has to judge the message from the header alone.
QByteArray oversizeHeader() {
    QByteArray sized;
    QDataStream(&sized, QIODevice::WriteOnly) << static_cast<quint32>(0x7fffffff);
    return sized;
}

// Each test gets its own temporary folder, so the socket file "qkw" never collides between tests.
class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return QString::fromStdString((dir.path() / "qkw").string()); }
    qktest::TempDir dir;
};

// The base name changes with the variant flag and ends in the numeric user id, so each user and
// each variant have a socket of their own.
TEST(SingleInstanceName, PerUserAndPerVariant) {
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(SingleInstance::socketBaseName(false), "qkwdlinesoft-" + uid);
    EXPECT_EQ(SingleInstance::socketBaseName(true), "qkupwdlinesoft-" + uid);
}

TEST_F(SingleInstanceTest, FirstClaimListensAndTakesAHandedOverCommandLine) {
    SingleInstance first(socketPath());
    // Claiming with an empty argument list as Primary leaves this object listening, and the socket
    // file appears at the path.
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);
    EXPECT_TRUE(fs::exists(dir.path() / "qkw"));
    QSignalSpy received(&first, &SingleInstance::commandLineReceived);

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(frame(0x716b7731, {"linkbookABCbendb", QStringLiteral("目录")}));
    // The frame is read through the event loop, which QSignalSpy::wait keeps spinning until the
    // signal fires or ten seconds pass.
    ASSERT_TRUE(received.wait(10000));
    EXPECT_EQ(received.at(0).at(0).toStringList(),
              QStringList({"linkbookABCbendb", QStringLiteral("目录")}));
    // The running copy answers, so the second start knows it was heard.
    ASSERT_TRUE(uitest::waitUntil([&] { return client.bytesAvailable() > 0; }));
    EXPECT_EQ(client.readAll(), QByteArray("1"));
}

// Whatever else connects to the socket is dropped without a hand-over.
class ForeignFrameTest : public SingleInstanceTest,
                         public ::testing::WithParamInterface<std::pair<const char*, QByteArray>> {
};

// After each kind of bad frame, a well-formed hand-over must still arrive, and it must arrive
// exactly once.
TEST_P(ForeignFrameTest, IsDroppedAndTheNextStartStillHandsOver) {
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::commandLineReceived);

    QLocalSocket stranger;
    stranger.connectToServer(socketPath());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write(GetParam().second);
    stranger.flush();
    // A frame that can be judged closes the stranger's connection; a short one just waits.
    if (std::string_view(GetParam().first) != "Truncated") {
        ASSERT_TRUE(
            uitest::waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    }

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(frame(0x716b7731, {"gomls1goend"}));
    ASSERT_TRUE(received.wait(10000));
    // A count of exactly one shows the foreign frame raised no signal of its own.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList({"gomls1goend"}));
}

// The last lambda names each instance after the first element of its pair, for example
// "Frames/ForeignFrameTest.IsDroppedAndTheNextStartStillHandsOver/Oversize".
INSTANTIATE_TEST_SUITE_P(Frames, ForeignFrameTest,
                         ::testing::Values(std::make_pair("WrongMagic", frame(0x12345678, {"x"})),
                                           std::make_pair("Oversize", oversizeHeader()),
                                           std::make_pair("Truncated", QByteArray("\x00\x00", 2))),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(SingleInstanceTest, SocketFileWithNobodyListeningIsTakenOver) {
    // What a copy that was killed leaves behind.
    const std::string path = socketPath().toStdString();
    // Binding a raw socket creates the file, and closing it without listen() leaves the file with
    // nothing behind it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always ends it with a terminator.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));

    SingleInstance next(socketPath());
    // claim() finds the file but no listener, so it takes the path over as Primary, and a fresh
    // client can then connect.
    EXPECT_EQ(next.claim({}), SingleInstance::Role::Primary);
    QLocalSocket client;
    client.connectToServer(socketPath());
    EXPECT_TRUE(client.waitForConnected(5000));
}

} // namespace
