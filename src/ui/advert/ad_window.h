#pragma once

#include <QTimer>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

// The advertisement window ("广告窗口", `Tadform1`): borderless, topmost, never taking focus from
// the reader. It loads the page below the screen's bottom edge, slides up 4 pixels and one
// opacity step every 100 ms, stays `closeTime` seconds, then fades out by 5 steps every 100 ms
// and closes. A link whose address holds "closead" fades it out at once; an error page closes
// it.
namespace qk::ui {

class AdWindow : public QWidget {
    Q_OBJECT
public:
    // `width`/`height` are used when above 10; `taskbarHeight` is the part of the screen's
    // bottom the window keeps clear of.
    AdWindow(int width, int height, int closeTime, int taskbarHeight = 0);

    void showPage(const QUrl& address);
    // Opacity in the window's 0..255 steps.
    int alpha() const { return alpha_; }
    bool sliding() const { return slide_.isActive(); }
    bool fading() const { return fade_.isActive(); }
    QWebEngineView* view() const { return view_; }
    void closeAd(); // starts the fade-out

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loaded(bool ok);
    void slideStep();
    void fadeStep();
    void setAlpha(int alpha);

    QWebEngineView* view_ = nullptr;
    QTimer slide_, countdown_, fade_;
    int closeTime_ = 5;
    int left_ = 0;
    int taskbar_ = 0;
    int alpha_ = 255;
};

} // namespace qk::ui
