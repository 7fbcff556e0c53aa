#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <string>

#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class BrowserWindow;

// The book's comments page: "评论" (`SpeedButton79`) and "pkebook" links open it in the
// program's browser window, from the server the book is published on.
class CommentsArea : public QObject {
    Q_OBJECT
public:
    // `serverBase`: the author's book folder address on the server (empty when not published);
    // a reader's comes from the reader session.
    CommentsArea(WindowParts parts, std::function<std::string()> serverBase);

    QAction* action() const { return action_; }
    // The address of the open book's comments page; empty without a server.
    QUrl address() const;
    // `SpeedButton79Click`; the window, or nullptr after the message that there is no page.
    BrowserWindow* SpeedButton79Click();

private:
    WindowParts parts_;
    std::function<std::string()> serverBase_;
    QAction* action_ = nullptr;
    QPointer<BrowserWindow> window_;
};

} // namespace qk::ui
