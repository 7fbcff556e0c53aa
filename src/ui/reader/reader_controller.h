#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "ui/login/login_window.h"
#include "ui/main/window_parts.h"

namespace qk::online {
struct LoginResult;
}

namespace qk::ui {

class LoginAsker;
class PasswordStore;
class ReaderSession;
class StartingSplash;
struct OnlineSession;

// Reader mode: a linked online book opens with the "starting" splash, its parameter page and
// settings, a login without window or through the reader's login window, then the server's
// catalog; entries are fetched and paid for when shown. The menu "阅读" downloads ahead,
// forces the catalog or its backup.
class ReaderController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> bringToFront;
        std::function<void()> requestClose;
        std::function<void()> hideAuthorTools; // no author tools in reader mode
    };

    ReaderController(WindowParts parts, Hooks hooks);
    ~ReaderController() override;

    // Opens the linked book (state's book address); true when the program is to end (the
    // reason was shown).
    bool openLinkedBook();
    void closeSplash();
    ReaderSession* readerSession() const;
    LoginWindow::Options loginOptions() const;
    // A reader login made by the login window: its rights come into force, the catalog loads
    // and the first entry shows. False when the catalog could not be loaded.
    bool takeLogin(const online::LoginResult& login);
    LoginWindow* loginWindow() const { return login_; }
    // "下载更新数据" (offline reading allowed): every readable entry ahead of time.
    void downloadAhead();

signals:
    void catalogShown();

private:
    bool startReading();
    void showLoginWindow();
    void initMenus();
    void reloadCatalog(bool backup);
    void status(const QString& text);
    void showCaption();

    WindowParts parts_;
    Hooks hooks_;
    QPointer<StartingSplash> splash_;
    // The reader's login window and what it needs (reader mode without a direct login).
    QPointer<LoginWindow> login_;
    std::shared_ptr<LoginAsker> asker_;
    std::shared_ptr<PasswordStore> passwords_;
    std::shared_ptr<OnlineSession> loginSession_;
    std::shared_ptr<ReaderSession> reader_;
    // What a book program carries (slot 3 is its caption); empty for a linked book.
    std::string carriedName_, carriedVersion_;
};

} // namespace qk::ui
