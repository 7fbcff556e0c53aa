#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

// Where remembered passwords (the login password, the proxy password) are kept: the system
// keyring when one is available, otherwise nowhere (only the user name is remembered). Never a
// file in clear text.
namespace qk::ui {

class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The answer comes later, on the UI thread; an empty text when none is kept or the keyring
    // cannot be reached.
    virtual void read(const QString& key, std::function<void(const QString&)> done) = 0;
    virtual void write(const QString& key, const QString& password) = 0;
    virtual void remove(const QString& key) = 0;
    // False once the keyring turned out to be missing.
    virtual bool available() const = 0;
};

// The login password's key for one user, and the proxy password's key.
QString loginPasswordKey(const QString& user);
QString proxyPasswordKey();

// The system keyring through QtKeychain (service "qkbook"); without QtKeychain in the build,
// a store that keeps nothing.
std::unique_ptr<PasswordStore> makeSystemPasswordStore(QObject* parent = nullptr);

// Keeps passwords in memory for the run only (tests, and a stand-in with nothing kept).
class MemoryPasswordStore : public PasswordStore {
public:
    explicit MemoryPasswordStore(bool available = true) : available_(available) {}
    void read(const QString& key, std::function<void(const QString&)> done) override;
    void write(const QString& key, const QString& password) override;
    void remove(const QString& key) override;
    bool available() const override { return available_; }
    const std::map<QString, QString>& entries() const { return entries_; }

private:
    bool available_;
    std::map<QString, QString> entries_;
};

} // namespace qk::ui
