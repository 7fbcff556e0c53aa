#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "ui/main/window_parts.h"
#include "view/links/linked_file.h"
#include "view/links/text_links.h"

namespace qk::ui {

class AnnotationLinks;
class DesktopLauncher;
class TextLinkController;

// The links that leave the catalog: "vi-" file addresses and file-coloured text links (play,
// open, or a program run after a question), web-coloured text links (`link1Click`), "zs-"
// annotations and annotation-coloured text, and "linebook-" addresses that start the program
// again for another book. Catalog links stay with the content area; this class also hands the
// text view's links the state of the shown entry, so navigation words know where they are.
class LinkFollower : public QObject {
    Q_OBJECT
public:
    LinkFollower(WindowParts parts, TextLinkController* textLinks);
    ~LinkFollower() override;

    // Where annotation links go (not owned; may be null: such clicks do nothing).
    void setAnnotations(AnnotationLinks* annotations) { annotations_ = annotations; }
    // The desktop opener for files and addresses; tests point it at a recorder.
    DesktopLauncher& launcher() const { return *launcher_; }

    // A page address the content area did not take as an entry link (GBK).
    void followAddress(const std::string& hrefGbk);
    // A followed text link of the web, file or annotation kind.
    void followTextLink(const view::TextLinkTarget& target);

signals:
    // Another copy of the program was started for a "linebook-" address.
    void bookStarted(const QStringList& arguments);

private:
    void followFile(const std::string& fileGbk, const std::string& marker,
                    const std::string& parameters);
    void openWebLink(const std::string& targetGbk);
    view::FileLookup lookup() const;
    void message(const std::string& gbk);

    WindowParts parts_;
    AnnotationLinks* annotations_ = nullptr;
    std::unique_ptr<DesktopLauncher> launcher_;
};

} // namespace qk::ui
