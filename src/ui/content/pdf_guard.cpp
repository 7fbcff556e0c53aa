/*
 * Watches the page view's PDF document status. A load error shows the download-site message in the
 * message panel. A ready document in browse-only, copy-protected mode has its source file removed
 * and reported through scratchDeleted.
 */
#include "ui/content/pdf_guard.h"

#include <QMainWindow>
#include <QPdfDocument>

#include "shell/file_util.h"
#include "ui/app/gbk_text.h"
#include "ui/content/content_area.h"
#include "ui/content/message_panel.h"
#include "ui/content/web_page_view.h"

namespace qk::ui {

PdfGuard::PdfGuard(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    QPdfDocument* doc = parts_.content->pageView()->pdfDocument();
    connect(doc, &QPdfDocument::statusChanged, this, &PdfGuard::statusChanged);
}

void PdfGuard::statusChanged() {
    ContentArea* content = parts_.content;
    QPdfDocument* doc = content->pageView()->pdfDocument();
    // The loaded file's path is kept on the document as the `sourceFile` property; an empty one
    // leaves nothing to delete.
    const QString source = doc->property("sourceFile").toString();
    if (doc->status() == QPdfDocument::Status::Error) {
        const std::string site = content->book().display.downloadSite;
        content->messagePanel()->showMessage(
            toGbk(QStringLiteral("本机没有安装pdf阅读器！不能进行阅读；请到")) + site +
            toGbk(QStringLiteral("下载阅读器")));
        return;
    }
    // Loading and other non-ready states do nothing, so a file is removed only after its document
    // has loaded.
    if (doc->status() != QPdfDocument::Status::Ready) return;
    // A reader who may not copy the document does not find it in the scratch folder.
    if (!content->book().browseOnly || !content->dispatcher().copyProtected()) return;
    if (source.isEmpty()) return;
    fileutil::removeQuietly(source.toStdString());
    emit scratchDeleted(source);
}

} // namespace qk::ui
