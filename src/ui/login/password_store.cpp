/*
 * Keeps remembered passwords in the system keyring through QtKeychain, or in an in-memory map.
 * Each keyring call starts a self-deleting job under the service name and the given key. Reads
 * answer later through a callback, and errors showing the keyring cannot be reached clear a flag
 * shared with the jobs, so available() turns false. Without QtKeychain, the factory returns an
 * unavailable memory store, which keeps and returns nothing.
 */
#include "ui/login/password_store.h"

#include <QPointer>
#include <QTimer>

#ifdef QKBOOK_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace qk::ui {

namespace {

constexpr const char* kService = "qkbook";

#ifdef QKBOOK_HAVE_KEYCHAIN
class KeychainStore : public PasswordStore {
public:
    explicit KeychainStore(QObject* parent) : parent_(parent) {}

    void read(const QString& key, std::function<void(const QString&)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService), parent_);
        job->setAutoDelete(true);
        // Never the plain-text fallback of QtKeychain: no keyring means nothing is remembered.
        job->setInsecureFallback(false);
        job->setKey(key);
        // The job is the connection's context, so the handler goes with it; a failed read still
        // calls `done`, with an empty text.
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [flag = available_, done = std::move(done)](QKeychain::Job* j) {
                             auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
                             noteError(*flag, r->error());
                             done(r->error() == QKeychain::NoError ? r->textData() : QString());
                         });
        job->start();
    }
    void write(const QString& key, const QString& password) override {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService), parent_);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(password);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [flag = available_](QKeychain::Job* j) { noteError(*flag, j->error()); });
        job->start();
    }
    // No finished handler here, so a failed delete never changes availability.
    void remove(const QString& key) override {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService), parent_);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->start();
    }
    bool available() const override { return *available_; }

private:
    // Jobs may end after the store is gone: they share the flag, not the store.
    static void noteError(bool& available, QKeychain::Error e) {
        // Only errors meaning the keyring is missing or refused turn availability off; others,
        // such as a missing entry, leave it on.
        if (e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented ||
            e == QKeychain::AccessDeniedByUser || e == QKeychain::AccessDenied)
            available = false;
    }
    QObject* parent_;
    // Starts true; each job's handler holds its own copy of this pointer.
    std::shared_ptr<bool> available_ = std::make_shared<bool>(true);
};
#endif

} // namespace

QString loginPasswordKey(const QString& user) {
    // For user "u1" the key is "login/u1".
    return QStringLiteral("login/") + user;
}

QString proxyPasswordKey() {
    return QStringLiteral("proxy");
}

std::unique_ptr<PasswordStore> makeSystemPasswordStore(QObject* parent) {
#ifdef QKBOOK_HAVE_KEYCHAIN
    return std::make_unique<KeychainStore>(parent);
#else
    (void)parent;
    return std::make_unique<MemoryPasswordStore>(false);
#endif
}

void MemoryPasswordStore::read(const QString& key, std::function<void(const QString&)> done) {
    auto it = entries_.find(key);
    // An unavailable store or an unknown key answers with an empty text.
    QString value = available_ && it != entries_.end() ? it->second : QString();
    // Like the keyring, the answer comes from the event loop.
    QTimer::singleShot(0, [done = std::move(done), value] { done(value); });
}

void MemoryPasswordStore::write(const QString& key, const QString& password) {
    if (available_) entries_[key] = password;
}

// An unavailable store never wrote anything, so this erase then finds nothing.
void MemoryPasswordStore::remove(const QString& key) {
    entries_.erase(key);
}

} // namespace qk::ui
