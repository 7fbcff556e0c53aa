/*
 * Prints entries onto a QPrinter in four ways: text documents through QTextDocument::print,
 * pictures and PDF pages painted as images, and web pages through the web engine. pdfPrinter makes
 * a high-resolution A4 PDF printer writing to a file. printPage is asynchronous: it reports
 * through done once the engine signals, and keeps a non-PDF printer alive in pending_ until then.
 */
#include "ui/export/entry_printer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTextDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "export/print/print_route.h"
#include "ui/app/program_texts.h"

namespace qk::ui {

EntryPrinter::EntryPrinter(QObject* parent) : QObject(parent) {}
EntryPrinter::~EntryPrinter() = default;

std::unique_ptr<QPrinter> EntryPrinter::pdfPrinter(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(QString::fromUtf8(exports::printtext::kJobName));
    return printer;
}

bool EntryPrinter::printText(QTextDocument& document, QPrinter& printer) {
    // A job with no name is given the program's name.
    if (printer.docName().isEmpty()) printer.setDocName(texts::programName());
    document.print(&printer);
    // The printer's Error state is the only failure that print leaves behind.
    return printer.printerState() != QPrinter::Error;
}

bool EntryPrinter::printPicture(const QString& file, const QString& title, QPrinter& printer) {
    QImageReader reader(file);
    // Auto-transform applies the orientation stored in the image file before it is measured.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    const int titleHeight = painter.fontMetrics().height() * 2;
    painter.drawText(QRect(page.left(), page.top(), page.width(), titleHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter, title);
    QRect area(page.left(), page.top() + titleHeight, page.width(), page.height() - titleHeight);
    QSize size = image.size();
    // Small pictures keep their size on paper (at the printer's resolution of a screen pixel);
    // large ones are fitted.
    const double dotsPerPixel = printer.resolution() / 96.0;
    size = QSize(static_cast<int>(size.width() * dotsPerPixel),
                 static_cast<int>(size.height() * dotsPerPixel));
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    // The picture is centred horizontally and placed directly under the title band.
    const QRect target(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(),
                       size.height());
    painter.drawImage(target, image);
    return painter.end();
}

bool EntryPrinter::printPdf(QPdfDocument& document, QPrinter& printer) {
    // A document that is not loaded or that has no pages fails before the painter starts.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int p = 0; p < document.pageCount(); ++p) {
        // Every page after the first needs a new sheet, and the first must not get one, or the
        // output would start blank.
        if (p > 0) printer.newPage();
        const QRect page = painter.viewport();
        QSizeF points = document.pagePointSize(p);
        // PDF points are 1/72 inch: an A4 page of 595×842 points at 1200 dots per inch becomes
        // 9917×14033 before being fitted to the page keeping its aspect.
        QSize size = (points * printer.resolution() / 72.0).toSize();
        size.scale(page.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(p, size);
        painter.drawImage(QRect(page.topLeft(), size), image);
    }
    return painter.end();
}

void EntryPrinter::printPage(QWebEngineView& view, std::unique_ptr<QPrinter> printer, Done done) {
    // PDF output to a named file goes through printToPdf. Its signal is matched by path, since
    // other prints on the same page also report, and the shared connection lets the lambda
    // disconnect itself after the first match.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        const QString file = printer->outputFileName();
        QWebEnginePage* page = view.page();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                              [done, connection, file](const QString& path, bool ok) {
                                  if (path != file) return;
                                  QObject::disconnect(*connection);
                                  done(ok, ok ? QString()
                                              : QStringLiteral("the page engine "
                                                               "could not print"));
                              });
        page->printToPdf(file, printer->pageLayout());
        return;
    }
    // view.print uses the printer until printFinished, so pending_ keeps it alive; the one-shot
    // handler releases it before calling done.
    pending_ = std::move(printer);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&view, &QWebEngineView::printFinished, this, [this, done, connection](bool ok) {
            QObject::disconnect(*connection);
            pending_.reset();
            done(ok, ok ? QString() : QStringLiteral("printing failed"));
        });
    view.print(pending_.get());
}

} // namespace qk::ui
