#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "export/print/print_route.h"
#include "ui/main/window_parts.h"

class QAction;
class QMenu;
class QToolBar;

namespace qk::ui {

class EntryPrinter;

// Printing the current entry: the tool button "打印" (`SpeedButton65Click`), the menu item
// "打印(&P)" with Ctrl+P (`D1Click`), the text view's "打印(&P)" (`PriClick`), the page's own
// print request, "打印到PDF文件" and the flip-book preview (`N183Click`). Every path asks the
// entry's print right first.
class PrintArea : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString& why)>;

    // `textMenu` is the text view's context menu; `openImport` opens the batch import.
    PrintArea(WindowParts parts, QMenu* textMenu, std::function<void()> openImport);

    void SpeedButton65Click();
    void D1Click() { SpeedButton65Click(); }
    void PriClick();
    void N183Click();
    // "打印到PDF文件": asks for the file, then prints as the print command does.
    void printToPdfFileClick();

    // Prints the current entry into the PDF `file` (written under a scratch name, renamed when
    // complete); the refusals are said as on a printer. `done` runs once it is over.
    void printToPdf(const QString& file, Done done);
    // The route the current entry takes (the refusals included).
    exports::PrintRoute route(bool toPdf) const;

    QAction* action(const QString& objectName) const;
    // Where refusals go instead of the message boxes (a print job without a user).
    void setRefusalSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }
    QToolBar* toolBar() const { return toolBar_; }

signals:
    void printed(bool ok);
    // The print command was given (the key guard lets one Ctrl key through after it).
    void printButtonUsed();

private:
    enum class Target { Printer, PdfFile };
    void print(Target target, const QString& pdfFile, Done done);
    bool refuse(exports::PrintRoute r);
    QString entryTitle() const;

    WindowParts parts_;
    std::function<void()> openImport_;
    std::function<void(const QString&)> sink_;
    std::unique_ptr<EntryPrinter> printer_;
    QToolBar* toolBar_ = nullptr;
    QAction* tool_ = nullptr;
    QAction* menu_ = nullptr;
    QAction* text_ = nullptr;
    QAction* pdf_ = nullptr;
    QAction* flip_ = nullptr;
};

} // namespace qk::ui
