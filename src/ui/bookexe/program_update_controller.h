#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "bookexe/program_file.h"
#include "bookexe/update_check.h"
#include "ui/main/window_parts.h"

namespace qk::ui {

class LoginWindow;

// The reader's side of a book program: the book it carries opens in reader mode with its name,
// version and icon; at the start the book's server is asked for a newer program, which is
// downloaded, checked against the author's update key and started at the program's end to
// replace this one. In author mode the maker's update script is asked while the login window
// shows; a newer program is pointed to, never run (it carries no key this program trusts).
class ProgramUpdateController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> requestClose;
        std::function<bool()> offlineReading; // reader: the book may be read offline
    };
    ProgramUpdateController(WindowParts parts, Hooks hooks);

    // The running program carries a book (read at the first call, once the folders are set).
    bool carriesBook();
    // "http://" + the carried data address.
    std::string bookAddress() const;
    // "版本：" + version in the status bar, the window icon (the reader side shows the caption).
    void showIdentity();
    // `testupsoft` of a reader's copy, at its start: true when the program is to end.
    bool checkForUpdate();
    // `testupsoft` in author mode while the author's login window shows: the maker's update
    // script, asked off the UI thread.
    void checkAuthorVersion(LoginWindow* login);
    const bookexe::ProgramInfo& info() const { return info_; }
    // Opens addresses in the system browser; tests put a recorder here.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

private:
    bookexe::StartCheckInput checkInput(bool reader) const;
    // Carries out what the check found: true when the program is to end.
    bool carryOut(const bookexe::StartCheck& check, bool reader);
    void openAddress(const std::string& gbkAddress);
    void downloadUpdate(const std::string& address);
    void startUpdaterAtEnd();

    WindowParts parts_;
    Hooks hooks_;
    bookexe::ProgramInfo info_;
    bool loaded_ = false;
    bool updaterPending_ = false;
    std::function<void(const QUrl&)> openUrl_;
};

} // namespace qk::ui
