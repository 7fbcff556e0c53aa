/*
 * Shows the book's banner as a tool bar holding one label. showBanner loads the picture (a still
 * image, an animation via QMovie, or none for .swf and unreadable files), asks planBanner for
 * shape and size, and then sizes the label and bar. place moves the bar either onto its own row
 * above the other top tool bars or to the end of their first row. Clicks on the label reach
 * eventFilter, which opens only http and https links.
 */
#include "ui/appearance/banner_bar.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMovie>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "ui/app/gbk_text.h"

namespace qk::ui {
namespace {

// Goes through the path's narrow string, as both QImageReader and QMovie are given a QString file
// name.
QString pathText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

BannerBar::BannerBar(QMainWindow* window) : QToolBar(window), window_(window) {
    setObjectName(QStringLiteral("BannerBar"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Hiding the toggle action keeps the banner out of the window's tool-bar context menu, so the
    // user cannot switch it off there.
    toggleViewAction()->setVisible(false);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    // One panel as the bar's only item, so that the bar never moves the picture into its
    // overflow menu.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("BannerPanel"));
    panel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(panel_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    picture_ = new QLabel(panel_);
    picture_->setObjectName(QStringLiteral("BannerPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->installEventFilter(this);
    row_->addWidget(picture_);
    addWidget(panel_);
    // The bar starts hidden; only a showBanner whose plan is not Hidden shows it.
    QToolBar::setVisible(false);
}

BannerBar::~BannerBar() = default;

void BannerBar::showBanner(const appearance::BannerLook& banner, int toolbarHeight) {
    // The label is detached from the movie before the movie is destroyed, so it never holds a
    // pointer to a deleted QMovie.
    picture_->setMovie(nullptr);
    movie_.reset();
    picture_->clear();
    link_ = fromGbk(appearance::bannerLinkAddress(banner.linkGbk));

    QSize size;
    QPixmap pixmap;
    appearance::BannerLook shown = banner;
    // A .swf file is recognised by extension alone, case-insensitively, and is never read; it
    // keeps its file so that the plan can treat it as a movie.
    const bool movieFile =
        banner.file && QString::fromStdString(banner.file->extension().string()).toLower() ==
                           QLatin1String(".swf");
    if (banner.file && !movieFile) {
        QImageReader reader(pathText(*banner.file));
        // Only an animated format with more than one frame becomes a QMovie; its size is read from
        // the header, without decoding the frames.
        if (reader.supportsAnimation() && reader.imageCount() > 1) {
            movie_ = std::make_unique<QMovie>(pathText(*banner.file));
            size = reader.size();
        } else {
            pixmap = QPixmap::fromImageReader(&reader);
            size = pixmap.size();
        }
        // A picture that cannot be read is shown as a missing picture.
        if (size.isEmpty()) {
            movie_.reset();
            shown.file.reset();
        }
    }
    plan_ = appearance::planBanner(shown, toolbarHeight, size.width(), size.height());
    using appearance::BannerShape;
    // No movie player: a movie's banner shows its link, or nothing.
    if (plan_.shape == BannerShape::Movie && link_.isEmpty()) plan_.shape = BannerShape::Hidden;
    if (plan_.shape == BannerShape::Hidden) {
        setVisible(false);
        return;
    }

    picture_->setCursor(link_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    picture_->setToolTip(link_);
    picture_->setScaledContents(false);
    picture_->setMinimumSize(0, 0);
    picture_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The label spans the bar's width when the banner sits above and shows a link or movie, or a
    // picture to be stretched; otherwise it keeps the plan's fixed size.
    const bool fills = plan_.above && (plan_.shape != BannerShape::Picture || plan_.stretch);
    if (plan_.shape == BannerShape::Picture) {
        // Above, the picture keeps its own size and the label's scaled contents stretch it if
        // asked; beside, it is scaled to the plan's box, ignoring aspect.
        const QSize box = plan_.above ? size : QSize(plan_.width, plan_.height);
        if (movie_) {
            movie_->setScaledSize(box);
            picture_->setMovie(movie_.get());
            movie_->start();
        } else {
            picture_->setPixmap(
                pixmap.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        picture_->setScaledContents(plan_.stretch && plan_.above);
    } else {
        // A narrow banner beside the tool bar shows as much of the address as fits.
        const QString shown =
            plan_.above ? link_
                        : picture_->fontMetrics().elidedText(link_, Qt::ElideMiddle,
                                                             std::max(plan_.width - 4, 8));
        picture_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                              .arg(link_.toHtmlEscaped(), shown.toHtmlEscaped()));
        // Clicks on the anchor are not followed by the label itself, so every click goes through
        // eventFilter and openLink's scheme check.
        picture_->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    if (fills)
        picture_->setFixedHeight(plan_.height);
    else
        picture_->setFixedSize(plan_.width, plan_.height);
    picture_->setSizePolicy(fills ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                            QSizePolicy::Fixed);
    // Beside the tool bar the banner keeps to the right; above it, it spans the window. The
    // tool bars give way to the banner, never the banner to them.
    row_->setAlignment(picture_, !plan_.above ? Qt::AlignRight
                                 : fills      ? Qt::Alignment()
                                              : Qt::AlignHCenter);
    panel_->setMinimumWidth(plan_.above ? 0 : plan_.width);
    panel_->setFixedHeight(plan_.height);
    // The tool bar adds its item margin and frame on both sides, so its minimum width is the plan
    // width plus twice their sum.
    const int frame = 2 * (style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) +
                           style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this));
    setMinimumWidth(plan_.above ? 0 : plan_.width + frame);
    place(plan_.above);
    setVisible(true);
    raise();
}

void BannerBar::place(bool above) {
    // The bar is taken out first, so that the search below and the reinsertion never see it and
    // any break it had is gone.
    window_->removeToolBar(this);
    QList<QToolBar*> bars;
    for (QToolBar* b : window_->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (b != this && window_->toolBarArea(b) == Qt::TopToolBarArea) bars << b;
    if (bars.isEmpty()) {
        window_->addToolBar(Qt::TopToolBarArea, this);
        return;
    }
    // Inserting before the first top bar and then a break before that bar leaves the banner alone
    // on the row above.
    if (above) {
        window_->insertToolBar(bars.first(), this);
        window_->insertToolBarBreak(bars.first());
        return;
    }
    // At the end of the first row: before the tool bar that starts the second one.
    for (int i = 1; i < bars.size(); ++i) {
        if (!window_->toolBarBreak(bars[i])) continue;
        window_->removeToolBarBreak(bars[i]);
        window_->insertToolBar(bars[i], this);
        window_->insertToolBarBreak(bars[i]);
        return;
    }
    // With a single row, the banner is appended at its end.
    window_->addToolBar(Qt::TopToolBarArea, this);
}

bool BannerBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
        // Only a left-button release on a banner that has a link is consumed; other events go on
        // to the tool bar.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !link_.isEmpty()) {
            openLink();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void BannerBar::openLink() {
    const QUrl url(link_);
    // Only web addresses leave the program: a book's settings never start other programs.
    const QString scheme = url.scheme().toLower();
    // Invalid addresses and any scheme other than http or https are dropped without a signal.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    emit linkOpened(link_);
    QDesktopServices::openUrl(url);
}

} // namespace qk::ui
