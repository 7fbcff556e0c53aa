/*
 * Builds the print actions and sends the current entry to a printer or a PDF file. route() gathers
 * the shown entry's state and lets printRoute pick a refusal or the picture, rich-text, PDF or
 * page route. print() reports refusals through refuse(), then passes the entry to the matching
 * EntryPrinter call. A PDF target is written to a scratch file and takes the final name only in
 * finish. Each branch ends by calling done, either directly on a cancel or through finish.
 */
#include "ui/export/print_area.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextEdit>
#include <QToolBar>
#include <QWebEngineView>

#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/export/entry_printer.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A scratch name beside the final PDF; only a finished file takes the final name.
QString scratchOf(const QString& file) {
    const QFileInfo info(file);
    // For example "/out/book.pdf" gives "/out/.~book.pdf.part" in the same folder, so the later
    // rename stays within one directory.
    return info.dir().filePath(QStringLiteral(".~") + info.fileName() + QStringLiteral(".part"));
}

} // namespace

PrintArea::PrintArea(WindowParts parts, QMenu* textMenu, std::function<void()> openImport)
    : QObject(parts.window), parts_(std::move(parts)), openImport_(std::move(openImport)),
      printer_(std::make_unique<EntryPrinter>()) {
    auto make = [this](const char* text, const char* name, void (PrintArea::*slot)()) {
        auto* a = new QAction(u(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tool_ = make("打印", "SpeedButton65", &PrintArea::SpeedButton65Click);
    menu_ = make("打印(&P)", "D1", &PrintArea::D1Click);
    // Ctrl+P belongs to the menu item and works anywhere in this window; the menu item and the
    // tool button both end in SpeedButton65Click.
    menu_->setShortcut(QKeySequence::Print);
    menu_->setShortcutContext(Qt::WindowShortcut);
    text_ = make("打印(&P)", "Pri", &PrintArea::PriClick);
    pdf_ = make(exports::printtext::kToPdf, "PrintToPdf", &PrintArea::printToPdfFileClick);
    flip_ = make("翻页电子书预览", "N183", &PrintArea::N183Click);

    QMenu* file = parts_.menu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    file->addSeparator();
    file->addAction(menu_);
    file->addAction(pdf_);
    file->addAction(flip_);
    // With a null textMenu the text view's action is still made but is reachable only through
    // action().
    if (textMenu) textMenu->addAction(text_);
    toolBar_ = new QToolBar(parts_.window);
    toolBar_->setObjectName(QStringLiteral("PrintTools"));
    toolBar_->addAction(tool_);
    parts_.window->addToolBar(toolBar_);

    // The page's own print request goes through the same check.
    if (WebPageView* page = parts_.content->pageView())
        connect(page->webView(), &QWebEngineView::printRequested, this,
                &PrintArea::SpeedButton65Click);
}

QAction* PrintArea::action(const QString& name) const {
    // For example "D1" gives the menu item; an unknown name gives nullptr.
    for (QAction* a : {tool_, menu_, text_, pdf_, flip_})
        if (a->objectName() == name) return a;
    return nullptr;
}

exports::PrintRoute PrintArea::route(bool toPdf) const {
    ContentArea* content = parts_.content;
    BookSession* session = parts_.session;
    exports::PrintState s;
    // No book, an empty tree or no current entry all count as an empty catalog.
    s.catalogEmpty = !session->book() || session->book()->tree.empty() || session->current() < 0;
    const catalog::EntryRecord& shown = content->dispatcher().snapshot();
    // Only the value 1 forbids printing.
    s.printForbidden = shown.printForbidden() == 1;
    // A PDF target never needs an installed printer; a real printer needs at least one.
    s.printerAvailable = toPdf || !QPrinterInfo::availablePrinters().isEmpty();
    s.kind = shown.contentKind();
    s.pictureAsPage = shown.pictureAsPage() != 0;
    s.textViewShown = content->activeView() == content->textView();
    WebPageView* page = content->pageView();
    s.pdfViewShown = page && content->activePageWidget() == page->pdfPanel() &&
                     content->activeView() != content->textView();
    return exports::printRoute(s);
}

bool PrintArea::refuse(exports::PrintRoute r) {
    const char* text = nullptr;
    switch (r) {
    case exports::PrintRoute::RefuseEmptyCatalog:
        text = exports::printtext::kEmptyCatalog;
        break;
    case exports::PrintRoute::RefuseNoRight:
        text = exports::printtext::kNoRight;
        break;
    case exports::PrintRoute::RefuseNoPrinter:
        text = exports::printtext::kNoPrinter;
        break;
    // Routes that are not refusals return false, so print() goes on.
    default:
        return false;
    }
    // A set sink takes every refusal text. Without one, a missing right goes out as a numbered
    // message and the other refusals as message boxes.
    if (sink_)
        sink_(u(text));
    else if (r == exports::PrintRoute::RefuseNoRight)
        parts_.notices->postMessage(exports::printtext::kNoRightMessage);
    else
        parts_.notices->mymessage(u(text));
    return true;
}

QString PrintArea::entryTitle() const {
    catalog::CatalogNode* node = parts_.session->currentNode();
    // Without a current node the title is empty, so the PDF dialog suggests just ".pdf".
    return node ? fromGbk(node->name()) : QString();
}

void PrintArea::SpeedButton65Click() {
    // printButtonUsed fires before any check, even for a refused print, and the reason string is
    // dropped.
    emit printButtonUsed();
    print(Target::Printer, {}, [this](bool ok, const QString&) { emit printed(ok); });
}

void PrintArea::PriClick() {
    // The editor's own menu: its right is the entry's, whatever else the window shows.
    if (parts_.content->dispatcher().snapshot().printForbidden() == 1) {
        refuse(exports::PrintRoute::RefuseNoRight);
        emit printed(false);
        return;
    }
    // Cancelling the dialog returns without emitting printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(texts::programName());
    QPrintDialog dialog(&printer, parts_.window);
    if (dialog.exec() != QDialog::Accepted) return;
    emit printed(
        EntryPrinter::printText(*parts_.content->textView()->editor()->document(), printer));
}

void PrintArea::printToPdfFileClick() {
    const QString file = QFileDialog::getSaveFileName(parts_.window, u(exports::printtext::kToPdf),
                                                      entryTitle() + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty()) return;
    printToPdf(file, [this](bool ok, const QString& why) {
        // Only a failure with a reason shows a box; a refused job reports false with no text.
        if (!ok && !why.isEmpty()) parts_.notices->mymessage(why);
        emit printed(ok);
    });
}

void PrintArea::printToPdf(const QString& file, Done done) {
    print(Target::PdfFile, file, std::move(done));
}

void PrintArea::print(Target target, const QString& pdfFile, Done done) {
    const exports::PrintRoute r = route(target == Target::PdfFile);
    if (refuse(r)) {
        done(false, {});
        return;
    }
    ContentArea* content = parts_.content;
    // A printer job has no scratch name, so finish passes its result straight to done.
    const QString scratch = target == Target::PdfFile ? scratchOf(pdfFile) : QString();
    // The finished scratch file takes the final name; a failure leaves nothing.
    auto finish = [pdfFile, scratch, done](bool ok, const QString& why) {
        if (scratch.isEmpty()) {
            done(ok, why);
            return;
        }
        if (ok) {
            // QFile::rename does not overwrite, so a file already at the final name is removed
            // first. The scratch is then removed in every case; after a good rename there is
            // nothing left to remove.
            QFile::remove(pdfFile);
            ok = QFile::rename(scratch, pdfFile);
        }
        QFile::remove(scratch);
        done(ok,
             ok ? QString() : (why.isEmpty() ? QStringLiteral("cannot write ") + pdfFile : why));
    };
    std::unique_ptr<QPrinter> printer;
    if (target == Target::PdfFile) {
        printer = EntryPrinter::pdfPrinter(scratch);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(QString::fromUtf8(exports::printtext::kJobName));
    }
    const QString title = entryTitle();
    switch (r) {
    case exports::PrintRoute::Picture: {
        const QString picture =
            QString::fromStdString(content->dispatcher().contentFile().string());
        if (target == Target::PdfFile) {
            const bool ok = EntryPrinter::printPicture(picture, title, *printer);
            finish(ok, ok ? QString() : QStringLiteral("the picture cannot be read"));
            return;
        }
        QPrintPreviewDialog preview(printer.get(), parts_.window);
        // The preview asks for the page each time it redraws, and accepting the preview counts as
        // success.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [picture, title](QPrinter* p) { EntryPrinter::printPicture(picture, title, *p); });
        finish(preview.exec() == QDialog::Accepted, {});
        return;
    }
    case exports::PrintRoute::RichText: {
        if (target == Target::Printer) {
            QPrintDialog dialog(printer.get(), parts_.window);
            // A cancelled dialog calls done directly; no scratch exists for a printer target.
            if (dialog.exec() != QDialog::Accepted) return done(false, {});
        }
        printer->setDocName(texts::programName());
        finish(EntryPrinter::printText(*content->textView()->editor()->document(), *printer), {});
        return;
    }
    case exports::PrintRoute::Pdf: {
        WebPageView* page = content->pageView();
        if (target == Target::PdfFile) {
            // A PDF document goes into a PDF file as it is.
            const QString source =
                QString::fromStdString(content->dispatcher().contentFile().string());
            // QFile::copy does not overwrite, so the scratch is cleared first. The reason text is
            // used only when the copy fails.
            QFile::remove(scratch);
            finish(QFile::copy(source, scratch), QStringLiteral("cannot copy the document"));
            return;
        }
        QPrintDialog dialog(printer.get(), parts_.window);
        if (dialog.exec() != QDialog::Accepted) return done(false, {});
        finish(page && EntryPrinter::printPdf(*page->pdfDocument(), *printer), {});
        return;
    }
    case exports::PrintRoute::Page: {
        WebPageView* page = content->pageView();
        if (!page) return done(false, {});
        if (target == Target::Printer) {
            QPrintDialog dialog(printer.get(), parts_.window);
            if (dialog.exec() != QDialog::Accepted) return done(false, {});
        }
        // Ownership of the printer moves into EntryPrinter, and finish runs later, when the engine
        // is done; it holds copies of everything it uses.
        printer_->printPage(*page->webView(), std::move(printer), finish);
        return;
    }
    default:
        done(false, {});
    }
}

void PrintArea::N183Click() {
    const catalog::CatalogBook* book = parts_.session->book();
    const std::size_t n = book ? exports::flipBookEntries(book->tree) : 0;
    // With enough entries nothing more happens here. Otherwise the user is told there are too few,
    // and outside reader mode the batch import opens when an opener was given.
    if (n >= exports::kFlipBookMinimum) return;
    parts_.notices->mymessage(u(exports::printtext::kFlipBookTooFew));
    if (!parts_.state->readerMode && openImport_) openImport_();
}

} // namespace qk::ui
