#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qk::ui {

// One running copy per user: the first start listens on a local socket, a later start hands its
// command line over and ends without creating a window. The socket takes the place of the
// window class that the single-instance test looks for.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver, Failed };

    // `serverName` is a full socket path in a private per-user folder.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `arguments` to a running copy, or becomes the running copy. A socket file left by a
    // copy that died is removed. Failed only when the socket cannot be created at all.
    Role claim(const QStringList& arguments);

    const QString& serverName() const { return serverName_; }
    QString errorString() const { return error_; }

    // Socket name of the program (or of the updater variant), one per user.
    static QString socketBaseName(bool updaterVariant);

signals:
    // A later start handed over its command line (its arguments without the program path).
    void commandLineReceived(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments);
    bool listen();
    void acceptConnection();
    void readFrom(QLocalSocket* socket);

    QString serverName_;
    QString error_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace qk::ui
