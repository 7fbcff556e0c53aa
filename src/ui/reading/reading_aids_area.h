#pragma once

#include <QObject>

#include "ui/links/annotation_links.h"
#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class AnnotationPanel;
class AnnotationTip;
class BookmarksTab;
class MediaPanel;
class NotesPanel;

// The reading aids around the content: favourites and bookmarks, the reading-notes pad,
// annotations and the entry's media. Annotation links of both views reach it through the link
// follower.
class ReadingAidsArea : public QObject, public AnnotationLinks {
    Q_OBJECT
public:
    explicit ReadingAidsArea(WindowParts parts);

    BookmarksTab* bookmarks() const { return bookmarks_; }
    NotesPanel* notes() const { return notes_; }
    AnnotationPanel* annotations() const { return annotations_; }
    MediaPanel* media() const { return media_; }
    AnnotationTip* tip() const { return tip_; }

    // The annotation of `keyGbk` in the tooltip (`Panel40`) near the pointer.
    bool showAnnotation(const std::string& keyGbk) override;
    std::string annotationStore() const override;

    // "读书笔记" (`SpeedButton21Click`).
    void SpeedButton21Click();

private:
    void say(const QString& text);
    void openHelp();

    WindowParts parts_;
    BookmarksTab* bookmarks_ = nullptr;
    NotesPanel* notes_ = nullptr;
    AnnotationPanel* annotations_ = nullptr;
    MediaPanel* media_ = nullptr;
    AnnotationTip* tip_ = nullptr;
};

} // namespace qk::ui
