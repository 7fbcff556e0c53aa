#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QPdfDocument;
class QPrinter;
class QTextDocument;
class QWebEngineView;
class QWidget;

namespace qk::ui {

// The printing of each view, on a printer or into a PDF file. Text stays text in a PDF file:
// the text view prints its document, the page view asks the engine for a PDF of the page, a
// PDF document is copied as it is, a picture is drawn under its entry's name.
class EntryPrinter : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString& why)>;

    explicit EntryPrinter(QObject* parent = nullptr);
    ~EntryPrinter() override;

    // The rich-text editor's document under the program's display name.
    static bool printText(QTextDocument& document, QPrinter& printer);
    // A picture file, fitted to the page, with `title` above it.
    static bool printPicture(const QString& pictureFile, const QString& title, QPrinter& printer);
    // Every page of a PDF document.
    static bool printPdf(QPdfDocument& document, QPrinter& printer);
    // The page shown in the web view; `done` runs once the engine has finished. A printer
    // that writes a PDF file gets the engine's own PDF of the page.
    void printPage(QWebEngineView& view, std::unique_ptr<QPrinter> printer, Done done);

    // A print job into a PDF file named `file` (A4, the program's job name).
    static std::unique_ptr<QPrinter> pdfPrinter(const QString& file);

private:
    std::unique_ptr<QPrinter> pending_;
};

} // namespace qk::ui
