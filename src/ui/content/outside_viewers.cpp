#include "ui/content/outside_viewers.h"

#include "ui/content/desktop_launcher.h"
#include "ui/content/viewer_detection.h"
#include "view/display_dispatcher.h"

namespace qk::ui {

void OutsideViewers::detect(view::DisplayDispatcher& dispatcher) {
    // Office documents are converted by LibreOffice and shown as PDF, never hosted by the
    // page view, so nothing is registered for them with the desktop.
    detected_ = true;
    const bool office = !officeProgram().empty();
    for (int i = 1; i < view::kViewerCount; ++i) {
        const auto v = static_cast<view::Viewer>(i);
        bool present = false;
        switch (v) {
        case view::Viewer::Word:
        case view::Viewer::Word2007:
        case view::Viewer::Excel:
        case view::Viewer::Excel2007:
        case view::Viewer::PowerPoint:
        case view::Viewer::PowerPoint2007:
        case view::Viewer::Wps:
            present = office; // converted to PDF
            break;
        case view::Viewer::Acrobat:
            present = true; // the PDF view
            break;
        default:
            present = !getexeexists(view::viewerExtension(v)).empty();
            break;
        }
        present_[static_cast<std::size_t>(i)] = present;
        dispatcher.setViewerPresent(v, present);
    }
}

OutsideViewers::Outcome OutsideViewers::openAfterDisplay(const catalog::EntryRecord& record,
                                                         std::filesystem::path file) {
    const int kind = record.contentKind();
    if ((kind != view::kind::Flash && kind != view::kind::Ceb && kind != view::kind::Gd) ||
        view::hasNoContent(record.dataLength(), kind))
        return Outcome::NotOutside;
    // Only this entry's own working file is handed over.
    if (file.filename().string().find(record.entryId()) == std::string::npos) file.clear();
    const bool system = kind == view::kind::Flash
                            ? !getexeexists(".swf").empty()
                            : present_[static_cast<std::size_t>(view::viewerOf(kind))];
    if (system && !file.empty() && launcher_.open(file, file.parent_path()))
        return Outcome::OpenedOutside;
    return kind == view::kind::Flash ? Outcome::NoFlashViewer : Outcome::MissingViewer;
}

} // namespace qk::ui
