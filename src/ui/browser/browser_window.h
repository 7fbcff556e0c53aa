#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QWebEngineView;

namespace qk::ui {

// The program's browser window (`TbookplF`, caption "评论" until the caller sets another): a
// page under the note that the network must be reachable. A page that fails to load, or that
// the error page test rejects, is replaced by a local page holding the note. Freed on closing.
class BrowserWindow : public QWidget {
    Q_OBJECT
public:
    explicit BrowserWindow(QWidget* parent = nullptr);

    void open(const QUrl& address);
    QWebEngineView* view() const { return view_; }
    QUrl address() const { return address_; }
    // True while the note stands in for a page that did not come.
    bool showsNote() const { return showsNote_; }

signals:
    void pageShown(bool ok);

private:
    void loaded(bool ok);

    QLabel* note_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QUrl address_;
    bool showsNote_ = false;
};

} // namespace qk::ui
