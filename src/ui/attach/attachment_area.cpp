/*
 * Puts an attachments panel in a bottom dock. The panel lists the current catalog entry's attached
 * files, with import, save-as and delete buttons, and opens a file on double-click. Every action
 * reopens the entry's attachment file through attachmentFile: a local path for an authored book,
 * or a copy fetched once per entry from a reader session. Rows are numbered in record order, so a
 * list row index is passed on as the record index. A file opened in an outside program is
 * remembered. When the application becomes active again and that file's write time has changed,
 * the edit is offered back to replace the attachment.
 */
#include "ui/attach/attachment_area.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "catalog/catalog_book.h"
#include "shell/safe_path.h"
#include "store/attachments/entry_attachments.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/reader/reader_session.h"

namespace qk::ui {

namespace fs = std::filesystem;
namespace st = store;

namespace {
// Least height of the panel body, in pixels.
constexpr int kMinimumHeight = 80;
} // namespace

AttachmentArea::AttachmentArea(WindowParts parts)
    : QObject(parts.window), parts_(std::move(parts)) {
    dock_ = new QDockWidget(tr8("附件"), parts_.window);
    dock_->setObjectName(QStringLiteral("Panel_fj"));
    // With no dock features, the panel cannot be closed, moved or floated by hand; only show_
    // toggles it.
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* body = new QWidget(dock_);
    body->setMinimumHeight(kMinimumHeight);
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    list_ = new QTreeWidget(body);
    list_->setObjectName(QStringLiteral("ListView_fj"));
    list_->setHeaderLabels({tr8("序号"), tr8("文件名"), tr8("类型"), tr8("大小(KB)")});
    list_->setRootIsDecorated(false);
    list_->setToolTip(tr8(st::attachtext::kOpenHint));
    list_->installEventFilter(this);
    layout->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    import_ = new QPushButton(tr8(st::attachtext::kImportTitle), body);
    import_->setObjectName(QStringLiteral("Button21"));
    saveAs_ = new QPushButton(tr8(st::attachtext::kSaveTitle), body);
    saveAs_->setObjectName(QStringLiteral("Button20"));
    delete_ = new QPushButton(tr8(st::attachtext::kDelete), body);
    delete_->setObjectName(QStringLiteral("Button23"));
    for (QPushButton* b : {import_, saveAs_, delete_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    dock_->setWidget(body);
    parts_.window->addDockWidget(Qt::BottomDockWidgetArea, dock_);
    // The panel starts hidden, and the list is filled only when the panel is shown or refreshed.
    dock_->hide();

    connect(import_, &QPushButton::clicked, this, &AttachmentArea::Button21Click);
    connect(saveAs_, &QPushButton::clicked, this, &AttachmentArea::Button20Click);
    connect(delete_, &QPushButton::clicked, this, &AttachmentArea::Button23Click);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &AttachmentArea::openSelected);

    show_ = new QAction(tr8(st::attachtext::kShowPanel), this);
    show_->setObjectName(QStringLiteral("N_fjshow"));
    show_->setCheckable(true);
    // Showing the panel refreshes it, because entry changes made while it was hidden skip the
    // refresh.
    connect(show_, &QAction::toggled, this, [this](bool on) {
        dock_->setVisible(on);
        if (on) refresh();
    });
    parts_.menu(QStringLiteral("ViewMenu"), tr8("查看(&V)"))->addAction(show_);

    session_ = parts_.session;
    // The area registers as a session observer to receive currentEntryChanged; the destructor
    // removes it.
    session_->addObserver(this);
    connect(parts_.session, &BookSession::bookOpened, this, &AttachmentArea::refresh);
    connect(parts_.session, &BookSession::bookClosing, list_, &QTreeWidget::clear);
    // A closing book also drops any pending outside edit, so that edit is not carried into the
    // next book.
    connect(parts_.session, &BookSession::bookClosing, this, [this] { outside_.reset(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) takeBackOutsideEdit();
    });
}

AttachmentArea::~AttachmentArea() {
    // session_ is checked first so that a session which is already gone is not called.
    if (session_) session_->removeObserver(this);
}

fs::path AttachmentArea::working() const {
    return parts_.session->folder();
}

void AttachmentArea::currentEntryChanged(int, int) {
    // Resetting the reader cache forces a fresh fetch, even when the new entry has the same index.
    readerIndex_ = -1;
    if (dock_->isVisible()) refresh();
}

std::optional<fs::path> AttachmentArea::attachmentFile() {
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!node) return std::nullopt;
    if (parts_.session->isLocal()) return st::entryAttachmentPath(working(), node->record());
    ReaderSession* reader = parts_.session->reader();
    if (!reader) return std::nullopt;
    // A reader fetches the entry's attachments once per entry shown, when the panel asks.
    const int index = parts_.session->current();
    // A failed fetch leaves readerCopy_ empty but still records the index, so the fetch is not
    // retried until the entry changes.
    if (index != readerIndex_) {
        readerIndex_ = index;
        readerCopy_.clear();
        const online::EntryRead r = reader->book().attachmentFile(static_cast<std::size_t>(index));
        if (r.status) readerCopy_ = r.dataFile;
    }
    if (readerCopy_.empty()) return std::nullopt;
    return readerCopy_;
}

void AttachmentArea::refresh() {
    list_->clear();
    const bool author = authoring(parts_);
    // Import and delete need an authored book; save-as stays available in reader mode.
    import_->setEnabled(author);
    delete_->setEnabled(author);
    auto path = attachmentFile();
    if (!path) return;
    st::AttachmentFile file(*path);
    // A load failure is reported, but the list still shows whatever records the file object holds.
    if (Status s = file.load(); !s) say(QString::fromStdString(s.message()));
    const std::vector<st::AttachmentRecord>& records = file.list();
    QFileIconProvider icons;
    QMimeDatabase mimes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString name = fromGbk(records[i].name);
        // `Getfilelx`: the type name by the name alone; no scratch file is needed here.
        const QMimeType mime = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        // Row numbers start at 1, and the size column shows the stored size in kilobytes.
        auto* item = new QTreeWidgetItem(list_, {QString::number(i + 1), name, mime.comment(),
                                                 QString::number(records[i].sizeKb)});
        // Uses the theme icon for the type, or the generic file icon when the theme has none.
        item->setIcon(1, QIcon::fromTheme(mime.iconName(), icons.icon(QFileIconProvider::File)));
    }
}

int AttachmentArea::selectedRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    // Gives -1 when nothing is current; otherwise the top-level index, which equals the record
    // index.
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

void AttachmentArea::say(const QString& text) {
    QMessageBox::information(parts_.window, parts_.window->windowTitle(), text);
}

void AttachmentArea::Button21Click() {
    catalog::CatalogBook* book = bookForEditing(parts_);
    if (!book) return;
    catalog::CatalogNode* node = parts_.session->currentNode();
    // An empty catalog, or no current entry, cannot take attachments.
    if (book->tree.empty() || !node) {
        say(tr8(st::attachtext::kEmptyCatalog));
        return;
    }
    std::vector<fs::path> files;
    // When chooseOpen_ is set, it supplies the files instead of the dialog.
    if (chooseOpen_) {
        files = chooseOpen_();
    } else {
        const QStringList chosen = QFileDialog::getOpenFileNames(
            parts_.window, tr8(st::attachtext::kImportTitle), QString(),
            QString::fromStdString(st::attachmentImportFilter()));
        for (const QString& f : chosen)
            files.emplace_back(f.toStdString());
    }
    if (files.empty()) return;
    Status s = st::attachFiles(*book, *node, working(), files);
    // A failed import is reported through notices as code 101 with a GBK message; the list is
    // refreshed either way.
    if (!s && parts_.notices)
        parts_.notices->reportError(101, toGbk(QString::fromStdString(s.message())));
    refresh();
}

void AttachmentArea::Button20Click() {
    const int row = selectedRow();
    if (row < 0) {
        say(tr8(st::attachtext::kSelectToSave));
        return;
    }
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!node) return;
    // The stored name from the list's second column becomes the dialog's default file name.
    const QString name = list_->topLevelItem(row)->text(1);
    fs::path out;
    if (chooseSave_) {
        out = chooseSave_(name);
    } else {
        out = QFileDialog::getSaveFileName(
                  parts_.window, tr8(st::attachtext::kSaveTitle), name,
                  QString::fromStdString(st::attachmentSaveFilter(name.toStdString())))
                  .toStdString();
    }
    if (out.empty()) return;
    // The attachment file is loaded afresh, and extract runs only if loading succeeds.
    auto path = attachmentFile();
    if (!path) return;
    st::AttachmentFile file(*path);
    Status s = file.load();
    if (s) s = file.extract(static_cast<std::size_t>(row), out);
    if (!s) say(QString::fromStdString(s.message()));
}

void AttachmentArea::Button23Click() {
    const int row = selectedRow();
    if (row < 0) {
        say(tr8(st::attachtext::kSelectToDelete));
        return;
    }
    // Deletion needs a Yes; any other answer leaves the attachment in place.
    if (QMessageBox::question(parts_.window, parts_.window->windowTitle(),
                              tr8(st::attachtext::kConfirmDelete)) != QMessageBox::Yes)
        return;
    catalog::CatalogBook* book = bookForEditing(parts_);
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!book || !node) return;
    if (Status s = st::detachFile(*book, *node, working(), static_cast<std::size_t>(row)); !s)
        say(QString::fromStdString(s.message()));
    refresh();
}

void AttachmentArea::openSelected() {
    const int row = selectedRow();
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (row < 0 || !node || !parts_.folders) return;
    auto path = attachmentFile();
    if (!path) return;
    st::AttachmentFile file(*path);
    if (Status s = file.load(); !s) return say(QString::fromStdString(s.message()));
    // The extracted copy goes into tempData/fj, named with only the last path component of the
    // stored name, so it lands directly in that folder.
    const fs::path scratch =
        parts_.folders->tempData / "fj" /
        safepath::fromGbk(file.list()[static_cast<std::size_t>(row)].name).filename();
    if (Status s = file.extract(static_cast<std::size_t>(row), scratch); !s)
        return say(QString::fromStdString(s.message()));
    const bool inPage = st::opensInPageView(scratch);
    // Files opened by another program are remembered with their entry, row, path and write time; a
    // failed read of the time is ignored.
    if (!inPage) {
        std::error_code ec;
        outside_ = OpenedOutside{parts_.session->current(), row, scratch,
                                 fs::last_write_time(scratch, ec)};
    }
    // When opener_ is set, it opens the file instead of the page view or the desktop.
    if (opener_) return opener_(scratch, inPage);
    if (inPage && parts_.content->pageView()) {
        parts_.content->pageView()->navigate(scratch.string());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(scratch.string())));
}

void AttachmentArea::takeBackOutsideEdit() {
    if (!outside_) return;
    std::error_code ec;
    const auto now = fs::last_write_time(outside_->file, ec);
    // If the time is unchanged or cannot be read, the edit is kept and checked again at the next
    // activation.
    if (ec || now == outside_->time) return;
    const OpenedOutside opened = *outside_;
    // The pending edit is cleared before asking, so each edit prompts only once, whatever the
    // answer.
    outside_.reset();
    catalog::CatalogBook* book = parts_.session->book();
    // The entry is found by the index saved when the file was opened, not by the current entry.
    catalog::CatalogNode* node =
        book ? book->tree.nodeAt(static_cast<std::size_t>(opened.entry)) : nullptr;
    if (!node || !authoring(parts_)) return;
    if (QMessageBox::question(parts_.window, parts_.window->windowTitle(),
                              tr8("附件已在外部修改，是否更新附件?")) != QMessageBox::Yes)
        return;
    if (!bookForEditing(parts_)) return;
    // The edited file replaces the record at the saved row.
    if (Status s = st::replaceAttachment(*book, *node, working(),
                                         static_cast<std::size_t>(opened.row), opened.file);
        !s)
        say(QString::fromStdString(s.message()));
    refresh();
}

bool AttachmentArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Button23Click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
