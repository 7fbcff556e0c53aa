/*
 * These helpers over WindowParts decide whether the open book may be changed by the author. They
 * also gather, from the session, the window state and the folder set, what an edit or an import of
 * that book needs.
 */
#include "ui/main/window_parts.h"

#include "import/importer.h"
#include "ui/content/content_area.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"

namespace qk::ui {

bool authoring(const WindowParts& parts) {
    return parts.session->isLocal() && parts.session->book() && !parts.state->readerMode &&
           !parts.state->viewerOnly;
}

catalog::CatalogBook* bookForEditing(const WindowParts& parts) {
    if (!authoring(parts)) return nullptr;
    // The flush comes before the isModified check so pending typing counts as a change. If
    // savedata fails, nullptr stops the caller before it changes a book that still holds unsaved
    // edits.
    parts.content->flush();
    if (parts.content->isModified() && !parts.content->savedata()) return nullptr;
    return parts.session->book();
}

import::ImportSettings importSettingsOf(const WindowParts& parts){import::ImportSettings s;
s.workingFolder = parts.session->folder();
s.tempWork = parts.folders->tempWork;
s.tempData = parts.folders->tempData;
s.importLog = import::importLogFile(parts.folders->home);
s.add.creator = parts.state->userName;
return s;
} // namespace qk::ui

} // namespace qk::ui
