#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/properties/session_rights.h"
#include "online/download/online_book.h"
#include "online/transport.h"
#include "shell/status.h"
#include "view/display_dispatcher.h"

// A published book read in reader mode: the HTTP client, the online book and the bridge that
// turns the core's progress lines, notices and points questions into the window's.
namespace qk::ui {

class ReaderSession {
public:
    struct Hooks {
        std::function<void(const QString&)> status;
        std::function<void(const QString&)> notice;
        std::function<bool(const QString&)> askPoints; // Yes: true
    };

    ReaderSession(online::ReaderOptions options, Hooks hooks,
                  std::unique_ptr<online::HttpClient> http = {});
    ~ReaderSession(); // logs out and removes the run's temporary content
    ReaderSession(const ReaderSession&) = delete;
    ReaderSession& operator=(const ReaderSession&) = delete;

    // `getbookwebcs` for the linked book address (GBK).
    Status open(std::string_view address);
    // Login without the login window: the stored reply while working offline, else the
    // parameter page's preset account.
    Status loginWithoutWindow();
    void takeLogin(const online::LoginResult& login) { book_->takeLogin(login); }
    // The logout of a login made elsewhere, run with the session's end.
    void setLogout(std::function<void()> logout) { logout_ = std::move(logout); }
    // The template, the offline copies and the catalog (after the login).
    Status loadCatalog();

    // `getwebdatafile` for the display: the entry's data file, downloaded when needed and paid
    // for as the book says. An empty file with an ok status: nothing to show (declined).
    Status fetchDataFile(int index, std::filesystem::path& dataFile);

    online::OnlineBook& book() { return *book_; }
    const online::OnlineBook& book() const { return *book_; }
    // The rights as the catalog and the display use them.
    catalog::SessionRights sessionRights() const;
    view::UserLevels userLevels() const;
    // The window caption: the book's caption (GBK), with " 离线阅读" while working offline.
    QString caption(const std::string& inForce = {}) const;
    bool offlineMenuShown() const;
    long long lastCharged() const { return lastCharged_; }

private:
    class Bridge;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<online::HttpClient> http_;
    std::unique_ptr<online::OnlineBook> book_;
    long long lastCharged_ = 0;
    std::function<void()> logout_;
};

} // namespace qk::ui
