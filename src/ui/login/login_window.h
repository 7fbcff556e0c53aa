#pragma once

#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "online/rights.h"
#include "online/transport.h"
#include "shell/folders.h"
#include "ui/login/online_session.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace qk::ui {

class LoginAsker;
class PasswordStore;

// The login window (TFlogin): author mode against the account service, reader mode against the
// book's own login script. The request and the set-up after it run on a worker thread; the window
// shows a busy bar and a cancel button meanwhile. A successful login ends in `loggedIn`, and the
// main window takes the session with takeSession().
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        online::LoginMode mode = online::LoginMode::author;
        FolderSet folders;          // home (stored login, proxy), settings, temp data (registry)
        std::string serviceAddress; // author: the account service; empty: the setting in force
        std::string bookAddress;    // reader: the online book address
        std::string ownerUserId;    // reader: the book owner's user id (login script's name)
        std::string bookId;         // reader: the book id
        QString bookName, bookVersion = QStringLiteral("1.0.0.0"); // reader caption
        std::string presetUser, presetPassword; // reader: the parameter page's preset account
        QString contactText;                    // shown under the expiry notice
        QString displayName;                    // author caption; empty: the program's name
    };

    LoginWindow(Options options, LoginAsker* asker, PasswordStore* passwords,
                QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Opens addresses in the system browser; tests put a recorder here.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    // Clients for the login (tests and the main window may give their own).
    void setTransports(std::unique_ptr<online::HttpClient> http,
                       std::unique_ptr<online::FtpConnection> work);

    // `goright`: the version check ended without an update; "登录" is shown.
    void goright();
    // "登录" (`Button1Click`); also Enter in the password box.
    void Button1Click();
    // Cancels a running login.
    void cancelLogin();
    bool busy() const { return busy_; }

    // "申请帐号" (`Label6Click`).
    void Label6Click();
    // Proxy panel: "设置", "确定" (`writedlinifile`), "关闭".
    void Button6Click();
    void Button4Click();
    void Button5Click();

    // After `loggedIn`: the session (once).
    std::unique_ptr<OnlineSession> takeSession() { return std::move(session_); }
    const online::ProxySettings& proxy() const { return proxy_; }
    bool noticeShown() const;
    QString noticeText() const;

signals:
    void loggedIn();
    // The window registry names a live copy of the program for this user: the caller brings it
    // forward and ends this one.
    void otherCopyRuns(long pid);
    void helpRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    void loadProxy();
    void applyProxy();
    void loadStoredLogin();
    void showNotice(const QString& title, const QString& text);
    void hideNotice();
    void setBusy(bool busy);
    void finishLogin(struct LoginJob& job);
    void rememberLogin(const QString& user, const QString& password);
    // A reply that went through opened a session on the server; a login that stops after it
    // (the set-up failed, reconfiguring declined, the program ending) closes it again.
    void dropServerSession(const std::string& logoutAddress);
    void registerWindow();

    Options options_;
    LoginAsker* asker_;
    PasswordStore* passwords_;
    std::function<void(const QUrl&)> openUrl_;
    std::unique_ptr<online::HttpClient> http_;
    std::unique_ptr<online::FtpConnection> work_;
    std::unique_ptr<OnlineSession> session_;
    online::ProxySettings proxy_;
    std::string service_;
    bool busy_ = false;
    QTimer noticeTimer_; // Timer3

    QLabel* banner_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    QWidget* loginPanel_ = nullptr;
    QFrame* noticePanel_ = nullptr;
    QWidget* proxyPanel_ = nullptr;
    QLabel* noticeTitle_ = nullptr;
    QLabel* noticeLine_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* savePassword_ = nullptr;
    QLabel* apply_ = nullptr;
    QPushButton* login_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* proxyButton_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* proxyIp_ = nullptr;
    QLineEdit* proxyPort_ = nullptr;
    QLineEdit* proxyUser_ = nullptr;
    QLineEdit* proxyPassword_ = nullptr;
};

} // namespace qk::ui
