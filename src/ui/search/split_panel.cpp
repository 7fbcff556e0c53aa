/*
 * Builds a raised frame that floats inside the main window and cuts a source document into catalog
 * entries. A File menu action opens it, and the action is visible only while authoring(parts_)
 * holds. Button16Click reads the source (Word files through OfficeText, others as raw bytes turned
 * into GBK text), splits it into lines and then into pieces at lines matching the wildcard
 * pattern, and adds the pieces to the book under the selected node. After adding it marks changes
 * as not uploaded, saves the catalog, shows the last added entry, hides and emits finished.
 */
#include "ui/search/split_panel.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include "search/document_split.h"
#include "search/office_text.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/text_encoding.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/search/search_texts.h"
#include "ui/session/book_session.h"
#include "view/entry_name.h"

namespace qk::ui {

namespace fs = std::filesystem;

SplitPanel::SplitPanel(WindowParts parts, std::function<bool()> saveCatalog)
    : QFrame(parts.window), parts_(std::move(parts)), saveCatalog_(std::move(saveCatalog)) {
    setObjectName(QStringLiteral("SplitPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(searchtexts::splitSource(), this), 0, 0);
    source_ = new QLineEdit(this);
    source_->setObjectName(QStringLiteral("SplitSource"));
    source_->setMinimumWidth(260);
    grid->addWidget(source_, 0, 1);
    auto* browse = new QPushButton(searchtexts::splitBrowse(), this);
    browse->setObjectName(QStringLiteral("Button17"));
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(searchtexts::splitPattern(), this), 1, 0);
    // The pattern box starts with the default pattern, converted from GBK for display.
    pattern_ = new QLineEdit(fromGbk(search::kDefaultSplitPattern), this);
    pattern_->setObjectName(QStringLiteral("SplitPattern"));
    grid->addWidget(pattern_, 1, 1, 1, 2);
    auto* hint = new QLabel(searchtexts::splitHint(), this);
    grid->addWidget(hint, 2, 0, 1, 3);
    start_ = new QPushButton(searchtexts::splitStart(), this);
    start_->setObjectName(QStringLiteral("Button16"));
    auto* close = new QPushButton(searchtexts::splitClose(), this);
    close->setObjectName(QStringLiteral("SplitClose"));
    grid->addWidget(start_, 3, 1, Qt::AlignRight);
    grid->addWidget(close, 3, 2);
    connect(browse, &QPushButton::clicked, this, &SplitPanel::Button17Click);
    connect(start_, &QPushButton::clicked, this, &SplitPanel::Button16Click);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    hide();

    QMenu* file = parts_.menu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    action_ = file->addAction(searchtexts::splitMenu(), this, &SplitPanel::showPanel);
    action_->setObjectName(QStringLiteral("SplitDocument"));
    // Visibility is recomputed each time the File menu opens, whenever a book opens, and once now,
    // so the item follows the current authoring state.
    connect(file, &QMenu::aboutToShow, this, [this] { action_->setVisible(authoring(parts_)); });
    connect(parts_.session, &BookSession::bookOpened, this,
            [this] { action_->setVisible(authoring(parts_)); });
    action_->setVisible(authoring(parts_));
}

void SplitPanel::showPanel() {
    // Does nothing when not authoring, even if the action is triggered.
    if (!authoring(parts_)) return;
    adjustSize();
    const QRect work = parts_.workArea->geometry();
    // Centers the panel on the work area: with its center at (400, 300) and a 300×200 panel, the
    // top-left lands at (250, 200).
    move(work.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void SplitPanel::Button17Click() {
    // The dialog opens in the folder kept in the shared state.
    const QString start = QString::fromStdString(parts_.state->dialogFolder.string());
    const QString file = QFileDialog::getOpenFileName(this, searchtexts::splitDialogTitle(), start,
                                                      searchtexts::splitFilter());
    // An empty result means the dialog was cancelled; the box keeps its text.
    if (!file.isEmpty()) source_->setText(file);
}

void SplitPanel::Button16Click() {
    // Reset first so that a run ending early reports 0 through lastAdded, though finished is
    // emitted only at the end.
    lastAdded_ = 0;
    const fs::path source = fs::path(source_->text().toStdString());
    std::error_code ec;
    // Passing error_code makes is_regular_file report failure instead of throwing, so a missing or
    // unreadable path gets the same notice as an empty one.
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        parts_.notices->mymessage(QString::fromUtf8(search::kNoSourceText));
        return;
    }
    catalog::CatalogBook* book = bookForEditing(parts_);
    // Without a book open for editing the run stops with no notice.
    if (!book) return;

    // A scratch folder under the temporary work folder holds conversion output and text pieces; it
    // is removed after the pieces are added.
    const fs::path scratch = parts_.folders->tempWork / "split";
    std::string text;
    std::string ext = source.extension().string();
    // Lowercased byte by byte, so ".DOCX" matches as well as ".docx".
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".doc" || ext == ".docx") {
        search::OfficeText office({}, scratch / "office");
        // The conversion runs on the UI thread; the busy cursor covers the wait and is restored
        // whatever the status.
        setCursor(Qt::BusyCursor);
        const Status st = office.toText(source, text);
        unsetCursor();
        if (!st) {
            parts_.notices->mymessage(QString::fromUtf8(search::kWordConvertText));
            return;
        }
    } else {
        std::string bytes;
        if (!fileutil::readFile(source, bytes)) {
            parts_.notices->mymessage(QString::fromUtf8(search::kNoSourceText));
            return;
        }
        // Non-Word files are read raw and converted to GBK, the encoding the splitter and the
        // pattern both use.
        text = textenc::plainTextAsGbk(bytes);
    }
    const auto pieces = search::splitPieces(search::splitLines(text),
                                            search::WildcardPattern(toGbk(pattern_->text())));
    search::SplitPlaces places;
    places.working = parts_.session->folder();
    places.scratch = scratch / "text";
    fileutil::ensureDir(places.scratch);
    // Entry settings come from the catalog's add settings, with the current user as creator and
    // the view's naming rules for entry names and file names.
    places.settings = parts_.catalog->commands()->addSettings();
    places.settings.creator = parts_.state->userName;
    places.settings.nameRule = [](std::string_view t) { return view::getmlstr(t); };
    places.settings.fileNameRule = [](std::string_view p) { return view::getmlstr1(p); };
    catalog::CatalogNode* selected = parts_.session->currentNode();
    // Pieces go under the node selected in the session.
    const search::SplitResult r = search::addPieces(*book, selected, pieces, places);
    // Removal errors go into ec and are ignored.
    fs::remove_all(scratch, ec);
    lastAdded_ = static_cast<int>(r.added.size());
    // Only when at least one entry was added: mark changes as not uploaded, save, and show the
    // last added entry by its index in the tree.
    if (!r.added.empty()) {
        parts_.state->changesNotUploaded = 1;
        if (saveCatalog_) saveCatalog_();
        parts_.session->show(static_cast<int>(book->tree.indexOf(r.added.back())));
    }
    // A failure status is reported even when some entries were added, and the panel still hides
    // and emits finished with the count.
    if (!r.status) parts_.notices->mymessage(QString::fromStdString(r.status.message()));
    hide();
    emit finished(lastAdded_);
}

} // namespace qk::ui
