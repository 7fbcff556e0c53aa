#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "bookexe/program_file.h"
#include "ui/main/window_parts.h"

namespace qk::ui {

// The reader's side of a book program: the book it carries opens in reader mode with its name,
// version and icon; at the start the book's server is asked for a newer program, which is
// downloaded, checked against the author's update key and started at the program's end to
// replace this one.
class ProgramUpdateController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> requestClose;
    };
    ProgramUpdateController(WindowParts parts, Hooks hooks);

    // The running program carries a book (read at the first call, once the folders are set).
    bool carriesBook();
    // "http://" + the carried data address.
    std::string bookAddress() const;
    // Caption, "版本：" + version in the status bar, the window icon.
    void showIdentity();
    // `testupsoft`: the version check of a reader's copy.
    void checkForUpdate();
    const bookexe::ProgramInfo& info() const { return info_; }

private:
    void downloadUpdate(const std::string& address);
    void startUpdaterAtEnd();

    WindowParts parts_;
    Hooks hooks_;
    bookexe::ProgramInfo info_;
    bool loaded_ = false;
    bool updaterPending_ = false;
};

} // namespace qk::ui
