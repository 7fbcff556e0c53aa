#pragma once

#include <QObject>

#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class AnnotationPanel;
class BookmarksTab;
class MediaPanel;
class NotesPanel;

// The reading aids around the content: favourites and bookmarks, the reading-notes pad,
// annotations and the entry's media.
class ReadingAidsArea : public QObject {
    Q_OBJECT
public:
    explicit ReadingAidsArea(WindowParts parts);

    BookmarksTab* bookmarks() const { return bookmarks_; }
    NotesPanel* notes() const { return notes_; }
    AnnotationPanel* annotations() const { return annotations_; }
    MediaPanel* media() const { return media_; }

    // "读书笔记" (`SpeedButton21Click`).
    void SpeedButton21Click();

private:
    void say(const QString& text);

    WindowParts parts_;
    BookmarksTab* bookmarks_ = nullptr;
    NotesPanel* notes_ = nullptr;
    AnnotationPanel* annotations_ = nullptr;
    MediaPanel* media_ = nullptr;
};

} // namespace qk::ui
