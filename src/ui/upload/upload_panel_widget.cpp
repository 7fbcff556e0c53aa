/*
 * Builds the upload panel frame and carries each call from the upload routines' worker thread onto
 * the widget's own thread. Bridge implements online::UploadPanel: show() blocks the worker until
 * showMessage has run, while hide(), progress() and notice() are queued and return at once.
 * showMessage appends each line to history_, centres and raises the panel when it was hidden, and
 * emits messageShown; showProgress fills the size line, the percent line and the bar. The cancel
 * link hands the click back to the bridge's cancel().
 */
#include "ui/upload/upload_panel_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <cmath>

namespace qk::ui {

namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs `f` on the widget's thread; `wait` blocks the calling worker until it ran.
template <class F> void onUiThread(QObject* target, F&& f, bool wait) {
    // Already on the widget's thread, f runs directly; a blocking queued call into one's own
    // thread would never return.
    if (QThread::currentThread() == target->thread()) {
        f();
        return;
    }
    // Otherwise f runs later in the target's event loop; with wait set, the worker stays blocked
    // until f has returned.
    QMetaObject::invokeMethod(target, std::forward<F>(f),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

} // namespace

class UploadPanelWidget::Bridge : public online::UploadPanel {
public:
    explicit Bridge(UploadPanelWidget* w) : w_(w) {}
    void show(std::string_view message) override {
        QString text = utf8(message);
        UploadPanelWidget* w = w_;
        onUiThread(
            w_, [w, text] { w->showMessage(text); }, true);
    }
    void hide() override {
        UploadPanelWidget* w = w_;
        onUiThread(
            w_, [w] { w->QWidget::hide(); }, false);
    }
    void progress(std::int64_t done, std::int64_t total) override {
        // The QPointer drops the queued call when the widget has been destroyed before it runs.
        QPointer<UploadPanelWidget> w(w_);
        onUiThread(
            w_,
            [w, done, total] {
                if (w) w->showProgress(done, total);
            },
            false);
    }
    void notice(std::string_view text) override {
        QString t = utf8(text);
        QPointer<UploadPanelWidget> w(w_);
        onUiThread(
            w_,
            [w, t] {
                if (w) emit w->noticeRaised(t);
            },
            false);
    }

private:
    UploadPanelWidget* w_;
};

// Message, size and percent labels use plain text, so a message is never read as markup; only the
// cancel label is rich text, for its link. The panel starts hidden and stays so until the first
// showMessage.
UploadPanelWidget::UploadPanelWidget(QWidget* parent)
    : QFrame(parent), bridge_(std::make_unique<Bridge>(this)) {
    setObjectName(QStringLiteral("Panel17"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Label31"));
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("Label32"));
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("Label33"));
    for (QLabel* l : {message_, size_, percent_})
        l->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_ = new QLabel(QStringLiteral("<a href=\"#\">取消</a>"), this);
    cancel_->setObjectName(QStringLiteral("Label34"));
    cancel_->setTextFormat(Qt::RichText);
    connect(cancel_, &QLabel::linkActivated, this, [this] { cancelClick(); });
    grid->addWidget(message_, 0, 0, 1, 2);
    grid->addWidget(size_, 1, 0);
    grid->addWidget(percent_, 1, 1);
    grid->addWidget(bar_, 2, 0, 1, 2);
    grid->addWidget(cancel_, 3, 1, Qt::AlignRight);
    setFixedSize(380, 130);
    QWidget::hide();
}

UploadPanelWidget::~UploadPanelWidget() = default;

online::UploadPanel& UploadPanelWidget::panel() {
    return *bridge_;
}

QString UploadPanelWidget::messageText() const {
    return message_->text();
}
QString UploadPanelWidget::sizeText() const {
    return size_->text();
}
QString UploadPanelWidget::percentText() const {
    return percent_->text();
}
int UploadPanelWidget::percent() const {
    return bar_->value();
}

void UploadPanelWidget::cancelClick() {
    bridge_->cancel();
}

void UploadPanelWidget::showMessage(const QString& text) {
    message_->setText(text);
    history_.push_back(text);
    // Only the first line after a hide centres and raises the panel; later lines just replace the
    // text.
    if (!isVisible()) {
        placeOverParent();
        QWidget::show();
        raise();
    }
    emit messageShown(text);
}

void UploadPanelWidget::showProgress(qint64 done, qint64 total) {
    // A total of zero or less leaves the labels and bar as they were, which also keeps the
    // division below off zero.
    if (total <= 0) return;
    // Kilobytes rounded to nearest: a total of 1536 bytes gives 1.5, rounded to 2, shown as
    // "文件大小:2K".
    size_->setText(QStringLiteral("文件大小:") +
                   QString::number(std::llround(static_cast<double>(total) / 1024.0)) +
                   QStringLiteral("K"));
    // The percentage truncates and is capped at 100: 2047 done of 4096 gives 204700 / 4096 = 49.
    const int p = static_cast<int>(std::min<qint64>(100, done * 100 / total));
    percent_->setText(QStringLiteral("已上传:") + QString::number(p) + QStringLiteral("%"));
    bar_->setValue(p);
}

void UploadPanelWidget::placeOverParent() {
    // Centred in the parent's coordinates: an 800x600 parent puts the 380x130 panel at (210, 235).
    // Without a parent the panel stays where it is.
    if (QWidget* p = parentWidget()) move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

} // namespace qk::ui
