/*
 * Plays the current catalog entry's music or video in a bottom dock, under an on/off switch shown
 * as a checkable View-menu action and two tool buttons. Switching on resolves the current entry's
 * media, or falls back to a file picked through the menu. After every display, openmusicstart
 * swaps in the new entry's media when it differs from what is playing. Closing the book stops
 * playback. switch_.on is the shared state: play sets it, stop clears it, and updateControls
 * mirrors it into the action and buttons. A flag byte in the book's start settings decides whether
 * playback loops.
 */
#include "ui/reading/media_panel.h"

#include <QAction>
#include <QAudioOutput>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "catalog/catalog_book.h"
#include "catalog/editing/entry_extras_file.h"
#include "shell/start_settings.h"
#include "ui/app/gbk_text.h"
#include "ui/content/content_area.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {
// Start record flag "6.音乐不进行循环播放".
constexpr std::size_t kNoLoopFlag = 421;
// The video widget's minimum height, so the dock keeps some room for video when it appears.
constexpr int kPanelHeight = 160;
} // namespace

MediaPanel::MediaPanel(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    dock_ = new QDockWidget(tr8("视频、音乐"), parts_.window);
    dock_->setObjectName(QStringLiteral("Panel24"));
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* body = new QWidget(dock_);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    video_ = new QVideoWidget(body);
    video_->setMinimumHeight(kPanelHeight);
    caption_ = new QLabel(body);
    caption_->setObjectName(QStringLiteral("Panel24Caption"));
    layout->addWidget(video_, 1);
    layout->addWidget(caption_);
    dock_->setWidget(body);
    parts_.window->addDockWidget(Qt::BottomDockWidgetArea, dock_);
    // The dock stays hidden until play shows it, and stop hides it again.
    dock_->hide();

    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error e, const QString&) {
                // A format the installed decoders cannot play: the Part's message, not a silent
                // panel.
                if (e == QMediaPlayer::FormatError || e == QMediaPlayer::ResourceError) {
                    stop();
                    emit message(tr8(view::mediatext::kNone));
                }
            });

    music_ = new QAction(tr8(view::mediatext::kOn), this);
    music_->setObjectName(QStringLiteral("music"));
    music_->setCheckable(true);
    connect(music_, &QAction::triggered, this, [this] { musicClick(); });
    choose74_ = new QAction(tr8(view::mediatext::kChoose), this);
    choose74_->setObjectName(QStringLiteral("N74"));
    connect(choose74_, &QAction::triggered, this, &MediaPanel::N74Click);
    QMenu* menu = parts_.menu(QStringLiteral("ViewMenu"), tr8("查看(&V)"));
    menu->addSeparator();
    menu->addAction(music_);
    menu->addAction(choose74_);

    // The two switch buttons: exactly one shows, for the state the switch is not in.
    auto* bar = new QToolBar(tr8("视频、音乐"), parts_.window);
    bar->setObjectName(QStringLiteral("ToolBarMusic"));
    parts_.window->addToolBar(Qt::TopToolBarArea, bar);
    on66_ = new QToolButton(bar);
    on66_->setObjectName(QStringLiteral("SpeedButton66"));
    on66_->setText(tr8(view::mediatext::kOn));
    off67_ = new QToolButton(bar);
    off67_->setObjectName(QStringLiteral("SpeedButton67"));
    off67_->setText(tr8(view::mediatext::kOff));
    // Both buttons call the same toggle; only visibility decides which one the user sees.
    for (QToolButton* b : {on66_, off67_}) {
        connect(b, &QToolButton::clicked, this, &MediaPanel::musicClick);
        bar->addWidget(b);
    }
    // Taken right after the two widgets are added to a new tool bar, so the list holds exactly
    // their two actions in order on66_, off67_, the order updateControls relies on.
    buttonActions_ = bar->actions();
    connect(parts_.content, &ContentArea::displayFinished, this, &MediaPanel::openmusicstart);
    connect(parts_.session, &BookSession::bookClosing, this, &MediaPanel::stop);
    // The switch starts off, so only SpeedButton66 shows.
    updateControls();
}

MediaPanel::~MediaPanel() = default;

bool MediaPanel::noLoop() const {
    // Without a book folder there are no settings to read, and the media loops.
    if (parts_.session->folder().empty()) return false;
    const StartSettings s = readfilestart1(startSettingsFile(parts_.session->folder()));
    // A settings record too short to hold the flag counts as looping: with 400 bytes, size 400 is
    // not above 421, so the result is false.
    return s.bytes.size() > kNoLoopFlag && s.bytes[kNoLoopFlag] != 0;
}

std::optional<view::MediaTarget> MediaPanel::entryMedia() const {
    catalog::CatalogBook* book = parts_.session->book();
    const int index = parts_.session->current();
    // No open book, or no current entry (negative index), means no media.
    if (!book || index < 0) return std::nullopt;
    const fs::path extras = catalog::entryExtrasFile(parts_.session->folder());
    // Finds the entry at tree index i and reads its music file from the extras file by entry id; a
    // missing node or record gives an empty string, meaning no media.
    auto musicOf = [&](std::size_t i) {
        const catalog::CatalogNode* n = book->tree.nodeAt(i);
        return n ? catalog::readEntryExtras(extras, n->record().entryId()).musicFile
                 : std::string();
    };
    const catalog::CatalogNode* node = book->tree.nodeAt(static_cast<std::size_t>(index));
    // mediaSource chooses the entry whose media to use from the current index. It gets whether the
    // entry's play-previous-music field equals 1, plus a predicate for which entries have a music
    // file. A nullopt result means none applies.
    auto source =
        view::mediaSource(static_cast<std::size_t>(index), node->record().playPreviousMusic() == 1,
                          [&](std::size_t i) { return !musicOf(i).empty(); });
    if (!source) return std::nullopt;
    // musicOf is read again for the chosen index, and resolveMedia turns the stored name into a
    // location and an address-or-file kind.
    return view::resolveMedia(musicOf(*source));
}

void MediaPanel::play(const view::MediaTarget& media) {
    // Recorded so openmusicstart can tell whether a new display brings different media.
    current_ = media.location;
    // Addresses are used as URLs as written; anything else is a local file path.
    const QUrl url = media.address ? QUrl(QString::fromStdString(media.location))
                                   : QUrl::fromLocalFile(QString::fromStdString(media.location));
    player_->setSource(url);
    // If mediaLoops reports looping for the noLoop flag, the media repeats without end; otherwise
    // it plays once.
    player_->setLoops(view::mediaLoops(noLoop()) ? QMediaPlayer::Infinite : 1);
    caption_->setText(url.fileName());
    dock_->show();
    player_->play();
    // Playing turns the switch on, but play does not refresh the controls; each caller runs
    // updateControls afterwards.
    switch_.on = true;
}

void MediaPanel::stop() {
    player_->stop();
    // Clearing the source as well as stopping lets the player release the media file.
    player_->setSource(QUrl());
    dock_->hide();
    switch_.on = false;
    updateControls();
}

void MediaPanel::musicClick() {
    // The work area is disabled for the whole switch, including media lookup and player start, and
    // is enabled again only after the controls are updated.
    parts_.workArea->setEnabled(false);
    if (switch_.on) {
        stop();
    } else {
        std::optional<view::MediaTarget> media = entryMedia();
        // A file picked earlier through the menu plays only when the entry itself has no media,
        // and it is always treated as a local file.
        if (!media && !chosen_.empty()) media = view::MediaTarget{chosen_.string(), false};
        if (media) {
            play(*media);
        } else {
            emit message(tr8(view::mediatext::kNone));
        }
    }
    updateControls();
    parts_.workArea->setEnabled(true);
}

void MediaPanel::N74Click() {
    // A chooser set through setFileChooser replaces the dialog; an empty path, such as a cancelled
    // dialog, leaves everything unchanged.
    const fs::path file =
        choose_
            ? choose_()
            : fs::path(QFileDialog::getOpenFileName(parts_.window, tr8("选择文件")).toStdString());
    if (file.empty()) return;
    chosen_ = file;
    // Picking a file starts it at once, even when the switch was off, since play turns the switch
    // on.
    play(view::MediaTarget{file.string(), false});
    updateControls();
}

void MediaPanel::openmusicstart() {
    // Displays leave the media alone while the switch is off.
    if (!switch_.on) return;
    auto media = entryMedia();
    // Same media keeps playing without a restart. An entry with no media also leaves the current
    // media playing, so a picked file carries on across entries.
    if (media && media->location != current_.string()) {
        stop();
        play(*media);
        updateControls();
    }
}

void MediaPanel::updateControls() {
    music_->setChecked(switch_.on);
    // The action's caption comes from the switch state.
    music_->setText(QString::fromStdString(switch_.caption()));
    // SpeedButton66 switches on (shown while off), SpeedButton67 switches off.
    if (buttonActions_.size() == 2) {
        buttonActions_[0]->setVisible(!switch_.on);
        buttonActions_[1]->setVisible(switch_.on);
    }
}

} // namespace qk::ui
