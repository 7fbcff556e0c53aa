/*
 * Carries a book's stored settings onto the main window and into a content book. The constructor
 * adds a hidden top toolbar holding the "关于" action and a notice label. apply() stores the
 * options, then sets the caption, notice, about button, support address, viewer-only state,
 * catalog look, editor background and window placement, and emits applied. options_ is kept
 * because the about box and the automatic expansion read it later. A handler on the session's
 * entry changes reruns the collapse-to-current pass whenever autoExpand is on.
 */
#include "ui/session/book_settings_applier.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_look.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "ui/text/text_format_settings.h"

namespace qk::ui {

void fillContentBook(ContentBook& book, const view::BookOptions& options) {
    view::DisplayOptions d = options.display;
    // The folders and the offline state are the opener's.
    d.offlineReading = book.display.offlineReading;
    d.downloadSite = book.display.downloadSite;
    if (d.pageTemplate.templatePath.empty()) d.pageTemplate = book.display.pageTemplate;
    book.display = std::move(d);
    book.browseOnly = options.browseOnly;
    book.saveWithoutAsking = options.edit.saveWithoutAsking;
    book.saveAsPlainText = options.edit.saveAsPlainText;
    book.homeEntry = options.catalog.homeEntry;
}

BookSettingsApplier::BookSettingsApplier(const WindowParts& parts)
    : QObject(parts.window), parts_(parts) {
    bar_ = new QToolBar(parts.window);
    bar_->setObjectName(QStringLiteral("BookBar"));
    bar_->setMovable(false);
    about_ = bar_->addAction(tr8("关于"));
    about_->setObjectName(QStringLiteral("SpeedButton78"));
    about_->setVisible(false);
    connect(about_, &QAction::triggered, this, &BookSettingsApplier::showAbout);
    notice_ = new QLabel(bar_);
    notice_->setObjectName(QStringLiteral("NoticeLine"));
    notice_->setTextFormat(Qt::PlainText);
    noticeAction_ = bar_->addWidget(notice_);
    noticeAction_->setVisible(false);
    // The bar stays hidden until apply() finds a notice or an about button to show.
    bar_->setVisible(false);
    parts.window->addToolBar(Qt::TopToolBarArea, bar_);

    // The handler reads options_ when the change arrives, so a later apply() that turns autoExpand
    // off stops the expansion.
    connect(parts.session, &BookSession::currentEntryChanged, this, [this] {
        // After the catalog has followed the session.
        if (options_.catalog.autoExpand)
            QTimer::singleShot(0, this, [this] { expandCurrentOnly(); });
    });
}

void BookSettingsApplier::apply(const view::BookOptions& options) {
    options_ = options;
    const view::BookWindowOptions& w = options.window;
    // An empty caption leaves the title as it was. An empty notice hides its action, and the bar
    // hides only when neither the notice nor the about button is shown.
    if (!w.captionGbk.empty()) parts_.window->setWindowTitle(fromGbk(w.captionGbk));
    notice_->setText(fromGbk(w.noticeGbk));
    noticeAction_->setVisible(!w.noticeGbk.empty());
    about_->setVisible(w.aboutButton);
    bar_->setVisible(!w.noticeGbk.empty() || w.aboutButton);
    // An empty contact leaves the support address as it was.
    if (!w.contactGbk.empty()) parts_.notices->setSupportAddress(w.contactGbk);
    parts_.state->viewerOnly = options.browseOnly;
    applyCatalog(options.catalog);
    applyPlacement(w);
    emit applied();
}

void BookSettingsApplier::applyCatalog(const view::BookCatalogOptions& c) {
    applyCatalogLook(parts_.catalog->catalogTree(), c.fontNameGbk, c.fontSize, c.fontColor,
                     c.background);
    if (RichTextView* text = parts_.content->textView()) {
        // The reading format comes from options_, which apply() has already stored, so this must
        // run after that assignment.
        text->setReadingFormat(readingFormatOf(options_.displayRecord));
        QPalette p = text->editor()->palette();
        p.setColor(QPalette::Base, fromWinColor(c.editorBackground));
        text->editor()->setPalette(p);
    }
    if (c.autoExpand) expandCurrentOnly();
}

void BookSettingsApplier::applyPlacement(const view::BookWindowOptions& w) {
    if (!w.placement) return;
    const WindowPlacement& p = *w.placement;
    QRect r(p.left, p.top, p.width, p.height);
    // A position from another screen layout is moved onto this one.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        if (!avail.isEmpty()) {
            r.setSize(r.size().boundedTo(avail.size()));
            if (!avail.intersects(r)) r.moveTopLeft(avail.topLeft());
        }
    }
    parts_.window->setGeometry(r);
    // The maximised flag is added to the window's current state rather than replacing it.
    if (p.maximised)
        parts_.window->setWindowState(parts_.window->windowState() | Qt::WindowMaximized);
}

void BookSettingsApplier::expandCurrentOnly() {
    // "48.未阅读的目录自动收起": only the way to the selected entry stays open.
    QTreeView* tree = parts_.catalog->catalogTree();
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid()) return;
    // Collapsing everything and then expanding the current index and each of its parents up to the
    // root leaves only that path open. Nothing changes when no entry is current.
    tree->collapseAll();
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        tree->expand(i);
    tree->scrollTo(current);
}

void BookSettingsApplier::showAbout() {
    const view::BookWindowOptions& w = options_.window;
    QString text = tr8("书名:") + fromGbk(w.aboutBookNameGbk);
    // Each optional line is added only when its value is non-empty; the book-name line is always
    // there, even when the name is empty.
    auto line = [&](const char* label, const std::string& value) {
        if (!value.empty()) text += QLatin1Char('\n') + tr8(label) + fromGbk(value);
    };
    line("作者:", w.aboutAuthorGbk);
    line("联系:", w.contactGbk);
    line("主站：", w.aboutWebGbk);
    line("版权：", w.aboutCopyrightGbk);
    QMessageBox box(QMessageBox::Information, tr8("关于"), text, QMessageBox::Ok, parts_.window);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.exec();
}

} // namespace qk::ui
