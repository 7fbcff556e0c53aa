#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>

#include "ui/main/window_parts.h"
#include "view/book_options.h"

class QAction;
class QLabel;
class QToolBar;

namespace qk::ui {

struct ContentBook;

// The book's settings, as they hold for the window, put into a content book before it is
// opened: the display options (the folders stay the caller's), browse-only, the edit settings
// and the home entry.
void fillContentBook(ContentBook& book, const view::BookOptions& options);

// Applies a book's settings to the window when a book opens (`loadiniset`): the caption, the
// notice line, the "关于" button and the support address, the catalog's font and colours and
// its automatic expansion, the editor background and the stored window position. The book
// area and the reader call it once their book is open.
class BookSettingsApplier : public QObject {
    Q_OBJECT
public:
    explicit BookSettingsApplier(const WindowParts& parts);

    void apply(const view::BookOptions& options);
    // The settings in force since the last apply().
    const view::BookOptions& options() const { return options_; }

    QLabel* noticeLine() const { return notice_; }
    QAction* aboutAction() const { return about_; }

signals:
    // The settings were applied (on loading them and after the settings dialogs);
    // the window's look follows them.
    void applied(const qk::view::BookOptions& options);

private:
    void applyCatalog(const view::BookCatalogOptions& c);
    void applyPlacement(const view::BookWindowOptions& w);
    void expandCurrentOnly();
    void showAbout();

    WindowParts parts_;
    view::BookOptions options_;
    QPointer<QToolBar> bar_;
    QLabel* notice_ = nullptr;
    QAction* about_ = nullptr;
    QAction* noticeAction_ = nullptr;
};

} // namespace qk::ui
