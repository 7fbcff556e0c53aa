/*
 * Stores and reads named secrets in the system keyring through QtKeychain under one fixed service,
 * turning each asynchronous job into a blocking call. read and write set up a job and hand it to
 * run, which creates a QCoreApplication when none exists, starts the job and spins a local event
 * loop until the job's finished signal or a two-minute timer quits it; failure then turns the
 * answer into a Status. Once a job times out or fails with an error other than a missing entry,
 * unreachable_ makes available report false for the rest of the store's lifetime. Without
 * QKBOOK_HAVE_KEYCHAIN the factory returns null.
 */
#include "ui/keyring/keychain_secret_store.h"

#ifdef QKBOOK_HAVE_KEYCHAIN
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <qt6keychain/keychain.h>
#endif

namespace qk::ui {

#ifdef QKBOOK_HAVE_KEYCHAIN
namespace {

constexpr const char* kService = "qkbook";
// Long enough for the keyring's own unlock prompt.
constexpr int kAnswerMs = 120000;

// Without a session bus there is no keyring to ask (and nothing is to be started for one).
bool sessionBusPresent() {
    // A non-empty bus address is enough; otherwise the bus socket under a non-empty
    // XDG_RUNTIME_DIR is looked for, and a filesystem error there counts as absent.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Shared between run's caller and the finished handler; done stays false when the timer ended the
// wait.
struct Answer {
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

class KeychainSecretStore : public SecretStore {
public:
    bool available() override { return !unreachable_ && sessionBusPresent(); }

    Status read(const std::string& name, std::string& secret, bool& found) override {
        found = false;
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
        const std::shared_ptr<Answer> a =
            run(job, name, [job](Answer& answer) { answer.text = job->textData(); });
        // A missing entry is not an error: found stays false, the status is success, and the store
        // is not marked unreachable.
        if (a->error == QKeychain::EntryNotFound) return {};
        if (Status s = failure(*a); !s) return s;
        secret = a->text.toStdString();
        found = true;
        return {};
    }

    Status write(const std::string& name, const std::string& secret) override {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
        job->setTextData(QString::fromStdString(secret));
        // No take function: a write has nothing to collect on success.
        return failure(*run(job, name, {}));
    }

private:
    // Runs the job to its end (or the time-out); the job deletes itself whenever it ends.
    template <class Job>
    std::shared_ptr<Answer> run(Job* job, const std::string& name,
                                std::function<void(Answer&)> take) {
        // qkb has no application object of its own; the jobs need one for their events.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "qkb";
            static char* argv[] = {arg0, nullptr};
            // argc and argv are static because QCoreApplication keeps referring to them; app_
            // keeps the application for the store's lifetime.
            app_ = std::make_unique<QCoreApplication>(argc, argv);
        }
        auto answer = std::make_shared<Answer>();
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromStdString(name));
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop,
                         [answer, take, &loop](QKeychain::Job* j) {
                             answer->done = true;
                             answer->error = j->error();
                             answer->errorText = j->errorString();
                             if (take && j->error() == QKeychain::NoError) take(*answer);
                             loop.quit();
                         });
        QTimer::singleShot(kAnswerMs, &loop, &QEventLoop::quit);
        job->start();
        // If finished already fired during start, the loop is not entered at all.
        if (!answer->done) loop.exec();
        return answer;
    }

    Status failure(const Answer& a) {
        if (!a.done) {
            unreachable_ = true;
            return Status::error("the system keyring did not answer");
        }
        if (a.error == QKeychain::NoError) return {};
        // Any other error, like a time-out, marks the store unreachable so later available calls
        // say no.
        if (a.error != QKeychain::EntryNotFound) unreachable_ = true;
        return Status::error("system keyring: " + a.errorText.toStdString());
    }

    std::unique_ptr<QCoreApplication> app_;
    bool unreachable_ = false;
};

} // namespace

std::unique_ptr<SecretStore> makeKeychainSecretStore() {
    return std::make_unique<KeychainSecretStore>();
}
#else
std::unique_ptr<SecretStore> makeKeychainSecretStore() {
    return nullptr;
}
#endif

} // namespace qk::ui
