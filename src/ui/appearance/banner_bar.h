#pragma once

#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <memory>

#include "appearance/window_look.h"

class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMovie;

// The banner (`loadbtpic`, `setbtshow`): the book's picture at the right of the tool bar or
// above it, a link address alone when only a link is set, and nothing for a movie without a
// link (no movie player here). A click on a banner with a link opens the link in the browser.
namespace qk::ui {

class BannerBar : public QToolBar {
    Q_OBJECT
public:
    explicit BannerBar(QMainWindow* window);
    ~BannerBar() override;

    // Shows `banner` as its plan says; `toolbarHeight` is the tool bar's height.
    void showBanner(const appearance::BannerLook& banner, int toolbarHeight);
    // The plan in force and the address a click opens.
    const appearance::BannerPlan& plan() const { return plan_; }
    const QString& link() const { return link_; }
    QLabel* picture() const { return picture_; }

signals:
    void linkOpened(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(bool above);
    void openLink();

    QMainWindow* window_;
    QLabel* picture_ = nullptr;
    QWidget* panel_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    std::unique_ptr<QMovie> movie_;
    appearance::BannerPlan plan_;
    QString link_;
};

} // namespace qk::ui
