#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "ui/main/window_parts.h"

namespace qk::ui {

class DropWindow;
class ImportArea;

// What the drop window takes in becomes entries of the open book: a dropped or copied text a
// plain-text entry named after its first line (`savetxtdata`), the clipboard a page entry with
// its pictures when the book says so (setting 47), dropped files an import with pages last.
// Also brings the main window back and opens the batch import from the drop window's menu.
class DropCapture : public QObject {
    Q_OBJECT
public:
    DropCapture(WindowParts parts, DropWindow* drop, ImportArea* import);

    // `savetxtdata(text)`: false when nothing was added.
    bool savetxtdata(const QString& text);
    // "新建目录粘贴(&N)".
    bool newEntryFromClipboard();
    void importFiles(const QStringList& queue);

signals:
    void entryAdded(int index);

private:
    bool pasteAsPage() const; // setting 47
    std::filesystem::path scratch() const;
    bool addWithFile(const std::filesystem::path& file, const std::string& nameGbk);
    void showMainWindow(bool maximized);

    WindowParts parts_;
    DropWindow* drop_;
    ImportArea* import_;
    int serial_ = 0;
};

} // namespace qk::ui
