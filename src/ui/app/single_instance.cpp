#include "ui/app/single_instance.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace qk::ui {

namespace {
constexpr quint32 kFrameMagic = 0x716b7731; // "qkw1"
constexpr int kConnectMs = 1500;
constexpr int kReplyMs = 5000;
constexpr char kAck = '1';
} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketBaseName(bool updaterVariant) {
    const QString base =
        updaterVariant ? QStringLiteral("qkupwdlinesoft") : QStringLiteral("qkwdlinesoft");
    return base + QLatin1Char('-') + QString::number(::getuid());
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments) {
    // Two starts at the same moment must not both decide that nobody is listening.
    QLockFile lock(serverName_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(kReplyMs);
    if (handOver(arguments)) return Role::HandedOver;
    if (!listen()) return Role::Failed;
    if (locked) lock.unlock();
    return Role::Primary;
}

bool SingleInstance::handOver(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectMs)) return false;

    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kFrameMagic << arguments;
    }
    QByteArray sized;
    QDataStream(&sized, QIODevice::WriteOnly) << static_cast<quint32>(frame.size());
    socket.write(sized + frame);
    socket.waitForBytesWritten(kReplyMs);
    // The running copy answers once it has taken the command line; a copy that hangs still
    // counts as running, so this start ends either way.
    socket.waitForReadyRead(kReplyMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // Nobody answered above, so a socket file still there belongs to a copy that died.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            error_ = server_->errorString();
            server_.reset();
            return false;
        }
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) return;
    QDataStream sizeIn(socket->peek(4));
    quint32 size = 0;
    sizeIn >> size;
    // A command line is short; anything larger is not from this program.
    if (size > 1024 * 1024) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
    socket->read(4);
    QDataStream in(socket->read(size));
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QStringList arguments;
    in >> magic >> arguments;
    if (magic != kFrameMagic || in.status() != QDataStream::Ok) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAck));
    socket->flush();
    emit commandLineReceived(arguments);
}

} // namespace qk::ui
