#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "ui/main/window_parts.h"

class QAction;
class QLabel;
class QSpinBox;
class QToolBar;

namespace qk::ui {

class ContentArea;

// Whether the PDF shown may be copied: the software setting "25.PDF文件不显示工具栏" of the
// book in `bookFolder` is ticked, and neither the book nor the entry forbids copying. Only
// then has the PDF view a tool bar and its keys.
bool pdfCopyingAllowed(ContentArea& content, const std::filesystem::path& bookFolder);

// The PDF view's own tool bar, since the toolkit's PDF view has none: previous and next page,
// the page number, zoom in, out and to the width, print and save a copy. It shows over the
// PDF only while copying it is allowed; a protected PDF has none.
class PdfToolBar : public QObject {
    Q_OBJECT
public:
    // `print` is the print command (the entry's print right is its business).
    PdfToolBar(WindowParts parts, std::function<void()> print);

    QToolBar* toolBar() const { return bar_; }
    QAction* action(const QString& objectName) const;
    // "另存副本": asks for a file, then copies the document there.
    void saveCopyClick();
    bool saveCopyTo(const QString& file) const;

private:
    void documentChanged();
    void pageChanged(int page);
    void zoomBy(double factor);

    WindowParts parts_;
    std::function<void()> print_;
    QToolBar* bar_ = nullptr;
    QSpinBox* page_ = nullptr;
    QLabel* pages_ = nullptr;
};

} // namespace qk::ui
