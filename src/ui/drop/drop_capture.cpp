/*
 * Turns what reaches the floating drop window into catalog entries: dropped text and clipboard
 * contents are written to scratch files under the work folder, added after the current entry
 * through the catalog commands, then removed again. Dropped files go to the import panel instead.
 * Each handler runs inside `quietly`, so exceptions are reported through Notices rather than
 * escaping the signal. `serial_` numbers the scratch files, and success is judged by whether the
 * content area's current index moved.
 */
#include "ui/drop/drop_capture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>

#include "catalog/editing/add_entry.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/drop/drop_window.h"
#include "ui/import/import_area.h"
#include "ui/import/import_panel.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"
#include "ui/session/book_session.h"
#include "view/entry_name.h"
#include "view/page/html_escape.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Every error is reported with code 0; an exception not derived from std::exception reports
// "drop".
template <class F> void quietly(Notices* notices, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (notices) notices->reportError(0, toGbk(QString::fromUtf8(e.what())));
    } catch (...) {
        if (notices) notices->reportError(0, "drop");
    }
}

// Display byte 738 is 0 when "47.悬浮窗中的新建目录粘贴为网页格式" is ticked.
constexpr std::size_t kPasteAsTextByte = 738;

} // namespace

DropCapture::DropCapture(WindowParts parts, DropWindow* drop, ImportArea* import)
    : QObject(parts.window), parts_(std::move(parts)), drop_(drop), import_(import) {
    // With no drop window no signal is connected.
    if (!drop_) return;
    Notices* n = parts_.notices;
    // Checked at each drop, not once: the window refuses while the book is not open for authoring.
    drop_->setRefusing([this] { return !authoring(parts_); });
    connect(drop_, &DropWindow::textDropped, this,
            [this, n](const QString& t) { quietly(n, [&] { savetxtdata(t); }); });
    connect(drop_, &DropWindow::newEntryFromClipboard, this,
            [this, n] { quietly(n, [&] { newEntryFromClipboard(); }); });
    connect(drop_, &DropWindow::filesDropped, this,
            [this, n](const QStringList& f) { quietly(n, [&] { importFiles(f); }); });
    connect(drop_, &DropWindow::importRequested, this, [this] {
        showMainWindow(false);
        if (import_) import_->showPanel();
    });
    connect(drop_, &DropWindow::mainWindowRequested, this,
            [this](bool maximized) { showMainWindow(maximized); });
}

void DropCapture::showMainWindow(bool maximized) {
    QMainWindow* w = parts_.window;
    // A minimized window is restored to normal size before being raised.
    if (maximized)
        w->showMaximized();
    else if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

fs::path DropCapture::scratch() const {
    return parts_.folders->tempWork / "drop";
}

bool DropCapture::pasteAsPage() const {
    const fs::path book = parts_.session->folder();
    if (book.empty()) return false;
    const DisplaySettings s = readsoftinis(displaySettingsFile(book));
    // Page format needs the settings long enough to hold the byte, that byte 0 and the file
    // present; anything else means plain text.
    return s.bytes.size() > kPasteAsTextByte && s.bytes[kPasteAsTextByte] == 0 &&
           fs::exists(displaySettingsFile(book));
}

bool DropCapture::addWithFile(const fs::path& file, const std::string& nameGbk) {
    // addEntry reports nothing, so success is read from the current index.
    const int before = parts_.content->currentIndex();
    // `myaddml(1)`: after the current entry; the book area stores the file into it.
    parts_.catalog->commands()->addEntry(catalog::AddMode::after, safepath::toGbk(file), nameGbk);
    const int now = parts_.content->currentIndex();
    // The scratch file goes whether or not the add worked.
    fileutil::removeQuietly(file);
    // E.g. current index 4 before and 5 after emits entryAdded(5); still 4, or -1, returns false.
    if (now < 0 || now == before) return false;
    emit entryAdded(now);
    return true;
}

bool DropCapture::savetxtdata(const QString& text) {
    // The current entry's edits are confirmed first.
    if (!bookForEditing(parts_)) return false;
    const std::string gbk = toGbk(text);
    // Text that is only whitespace adds nothing.
    if (gbk::trim(gbk).empty()) return false;
    std::string body;
    for (char c : gbk) {
        // Lines end in CR LF, as the text view writes them.
        if (c == '\n' && (body.empty() || body.back() != '\r')) body += '\r';
        body += c;
    }
    // The serial keeps names apart within a run: drop1.txt, drop2.txt, ...
    const fs::path file = scratch() / ("drop" + std::to_string(++serial_) + ".txt");
    if (!fileutil::ensureDir(scratch()) || !fileutil::writeFileAtomic(file, body).ok())
        return false;
    // Stored as plain text (kind 30), whatever the book's own text setting says.
    return addWithFile(file, view::getmlstr(catalog::firstNonBlankLine(gbk)));
}

bool DropCapture::newEntryFromClipboard() {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m) return false;
    const QString text = m->text();
    // With the setting off, the clipboard's text is stored like dropped text.
    if (!pasteAsPage()) return savetxtdata(text);
    if (!bookForEditing(parts_)) return false;
    // A page of what the clipboard holds, its picture beside it; storing the page brings
    // the picture into the page's resource folder.
    const int n = ++serial_;
    const fs::path folder = scratch() / ("clip" + std::to_string(n));
    if (!fileutil::ensureDir(folder)) return false;
    QString body;
    // HTML is taken as it is; plain text is escaped and its line breaks become <br>; a picture is
    // appended after either.
    if (m->hasHtml())
        body = m->html();
    else if (!text.isEmpty())
        body = QString::fromStdString(view::htmlEscape(text.toStdString()))
                   .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (m->hasImage()) {
        const QImage image = qvariant_cast<QImage>(m->imageData());
        if (!image.isNull() && image.save(QString::fromStdString((folder / "clip.png").string())))
            body += QStringLiteral("<p><img src=\"clip.png\"></p>");
    }
    if (body.isEmpty()) return false;
    const QString page = QStringLiteral("<html><head><meta http-equiv=\"content-type\" "
                                        "content=\"text/html; charset=utf-8\"></head><body>") +
                         body + QStringLiteral("</body></html>");
    const fs::path file = folder / "clip.htm";
    if (!fileutil::writeFileAtomic(file, page.toUtf8().toStdString()).ok()) return false;
    // The entry is named after the first non-blank line of the clipboard's plain text.
    const std::string name = view::getmlstr(catalog::firstNonBlankLine(toGbk(text)));
    const bool ok = addWithFile(file, name);
    std::error_code ec;
    // The whole folder, picture included, is removed; the error_code form keeps a failed removal
    // from throwing.
    fs::remove_all(folder, ec);
    return ok;
}

void DropCapture::importFiles(const QStringList& queue) {
    // Nothing happens with no import area, an empty list, or a book not open for authoring.
    if (!import_ || queue.isEmpty() || !authoring(parts_)) return;
    import_->panel()->importFiles(queue, true);
}

} // namespace qk::ui
