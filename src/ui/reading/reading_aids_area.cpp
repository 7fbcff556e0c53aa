/*
 * Builds and wires the reading aids: the bookmarks tab, notes pad, annotation panel, media panel,
 * annotation tooltip and read-only guard. Messages from the bookmarks, annotation, media and notes
 * aids all go to say, which shows them in an information box titled like the main window. The
 * object registers itself with the link follower as the annotation handler, so annotation links
 * resolve through showAnnotation against the annotation store. That store is cleared whenever a
 * book opens. The notes pad opens the file named in the book's start settings under the
 * reading-notes folder.
 */
#include "ui/reading/reading_aids_area.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include "online/help_book.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/start_settings.h"
#include "ui/app/gbk_text.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/links/link_follower.h"
#include "ui/reading/annotation_panel.h"
#include "ui/reading/annotation_tip.h"
#include "ui/reading/bookmarks_tab.h"
#include "ui/reading/media_panel.h"
#include "ui/reading/notes_panel.h"
#include "ui/reading/tab_read_only.h"
#include "ui/session/book_session.h"
#include "view/reading/annotation_store.h"

namespace qk::ui {

ReadingAidsArea::ReadingAidsArea(WindowParts parts)
    : QObject(parts.window), parts_(std::move(parts)) {
    bookmarks_ = new BookmarksTab(parts_);
    notes_ = new NotesPanel(parts_.window);
    RichTextView* text = parts_.content->textView();
    // Without a text view, the annotation panel is built with a null editor.
    annotations_ = new AnnotationPanel(parts_.window, text ? text->editor() : nullptr);
    media_ = new MediaPanel(parts_);
    connect(bookmarks_, &BookmarksTab::message, this, &ReadingAidsArea::say);
    connect(annotations_, &AnnotationPanel::message, this, &ReadingAidsArea::say);
    connect(media_, &MediaPanel::message, this, &ReadingAidsArea::say);
    connect(notes_, &NotesPanel::failed, this, &ReadingAidsArea::say);

    auto* notesAction = new QAction(tr8("读书笔记"), this);
    notesAction->setObjectName(QStringLiteral("SpeedButton21"));
    connect(notesAction, &QAction::triggered, this, &ReadingAidsArea::SpeedButton21Click);
    auto* annotate = new QAction(tr8(view::notetext::kAdd), this);
    annotate->setObjectName(QStringLiteral("Z2"));
    connect(annotate, &QAction::triggered, annotations_, &AnnotationPanel::Z2Click);
    QMenu* menu = parts_.menu(QStringLiteral("ViewMenu"), tr8("查看(&V)"));
    menu->addSeparator();
    menu->addAction(notesAction);
    menu->addAction(annotate);

    // One route for annotation links: the link follower's ("zs-" pages, coloured words).
    if (auto* follower = parts_.window->findChild<LinkFollower*>(QStringLiteral("LinkFollower")))
        follower->setAnnotations(this);
    tip_ = new AnnotationTip(parts_.window);
    // Showing the favourites page makes the editors read-only.
    new TabReadOnly(parts_);
    connect(annotations_, &AnnotationPanel::helpRequested, this, &ReadingAidsArea::openHelp);
    // Annotations last for the open book only.
    connect(parts_.session, &BookSession::bookOpened, this,
            [this] { annotations_->store().clear(); });
}

void ReadingAidsArea::say(const QString& text) {
    QMessageBox::information(parts_.window, parts_.window->windowTitle(), text);
}

bool ReadingAidsArea::showAnnotation(const std::string& key) {
    // A key missing from the store returns false without showing anything, leaving the link to its
    // caller.
    const std::optional<std::string> text = annotations_->store().lookup(key);
    if (!text) return false;
    // Stored text is GBK, so it is converted before being shown at the current pointer position.
    tip_->showNear(fromGbk(*text), QCursor::pos());
    return true;
}

std::string ReadingAidsArea::annotationStore() const {
    // The whole store as text, passed on for the link follower's use.
    return annotations_->store().text();
}

void ReadingAidsArea::openHelp() {
    // The help book is read in the browser (the original ran a second copy of itself).
    if (!parts_.folders) return;
    // The topic is the "add annotation" caption converted from UTF-8 to GBK; if no address
    // results, nothing opens.
    const std::string address =
        online::helpTopicAddress(parts_.folders->home, gbk::fromUtf8(view::notetext::kAdd));
    if (!address.empty())
        QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(address)));
}

void ReadingAidsArea::SpeedButton21Click() {
    // Needs both the program folders and an open book's folder; if either is missing, the button
    // does nothing.
    if (!parts_.folders || parts_.session->folder().empty()) return;
    const StartSettings s = readfilestart1(startSettingsFile(parts_.session->folder()));
    // A book whose start settings name no notes file gets no pad.
    if (s.notesFileName.empty()) return;
    // The GBK file name from the settings becomes a path under the reading-notes folder.
    notes_->open(parts_.folders->readingNotes / safepath::fromGbk(s.notesFileName));
}

} // namespace qk::ui
