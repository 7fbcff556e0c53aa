/*
 * Routes links that do not stay in the catalog: page addresses from the content area and followed
 * text links both end in the file, annotation, web or book-starting paths. The view functions
 * classify each link; this class acts on their decisions through a DesktopLauncher it owns, the
 * annotation links it is given and the content area's asker. The constructor also installs the
 * state provider used by text links, which combines the shown entry's link state with the
 * annotation store text.
 */
#include "ui/links/link_follower.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStringList>

#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/change/asker.h"
#include "ui/content/content_area.h"
#include "ui/content/content_texts.h"
#include "ui/content/desktop_launcher.h"
#include "ui/links/annotation_links.h"
#include "ui/links/text_link_controller.h"
#include "ui/session/book_session.h"
#include "view/links/page_navigation.h"
#include "view/links/web_address.h"

namespace qk::ui {

LinkFollower::LinkFollower(WindowParts parts, TextLinkController* textLinks)
    : QObject(parts.window), parts_(std::move(parts)),
      launcher_(std::make_unique<DesktopLauncher>()) {
    setObjectName(QStringLiteral("LinkFollower"));
    ContentArea* content = parts_.content;
    // Navigation words ("前一页", "返回父目录", ...) resolve against the shown entry.
    textLinks->setStateProvider([this, content] {
        view::LinkState state = content->linkState();
        if (annotations_) state.annotations = annotations_->annotationStore();
        return state;
    });
    connect(textLinks, &TextLinkController::textLinkFollowed, this, &LinkFollower::followTextLink);
    connect(content, &ContentArea::linkRequested, this, &LinkFollower::followAddress);
}

LinkFollower::~LinkFollower() = default;

void LinkFollower::followAddress(const std::string& href) {
    view::NavigationContext ctx;
    // The program path given to classification is the configured program file, falling back to the
    // running executable when folders are missing or name no file.
    ctx.programPath = parts_.folders && !parts_.folders->programFile.empty()
                          ? parts_.folders->programFile.string()
                          : QCoreApplication::applicationFilePath().toStdString();
    const view::NavigationDecision d = view::classifyNavigation(href, ctx);
    using Action = view::NavigationDecision::Action;
    switch (d.action) {
    case Action::FileLink:
        followFile(d.target, d.marker, {});
        break;
    case Action::Annotation:
        if (annotations_) annotations_->showAnnotation(d.key);
        break;
    case Action::OpenBook: {
        // Another copy of the program with "linkbook" + key; never through a shell.
        QStringList args;
        // The first command element is the program and the rest are its arguments; the signal
        // carries the arguments only and is emitted only when the start succeeded.
        for (std::size_t i = 1; i < d.command.size(); ++i)
            args << QString::fromStdString(d.command[i]);
        if (QProcess::startDetached(QString::fromStdString(d.command[0]), args))
            emit bookStarted(args);
        break;
    }
    // Other actions, such as entry links, are left alone here.
    default:
        break;
    }
}

void LinkFollower::followTextLink(const view::TextLinkTarget& t) {
    switch (t.kind) {
    case view::LinkKind::Web:
        openWebLink(t.target);
        break;
    case view::LinkKind::File: {
        // Only "##3" marks a media file to play here; other parameters go to a program.
        const view::FileTarget f = view::splitFileTarget(t.target);
        const bool play = f.marker == "##3";
        // The file name is trimmed and lower-cased before lookup; the parameters pass through
        // whatever the marker.
        followFile(gbk::lower(gbk::trim(f.file)), play ? f.marker : std::string(), f.parameters);
        break;
    }
    case view::LinkKind::Annotation:
        if (annotations_) annotations_->showAnnotation(t.linkText);
        break;
    default:
        break; // catalog links: the content area
    }
}

void LinkFollower::followFile(const std::string& file, const std::string& marker,
                              const std::string& parameters) {
    // The lookup folders are built afresh for each file, so they follow the book that is open now.
    const view::FileAction a = view::fileLinkAction(file, marker, parameters, lookup());
    using Kind = view::FileAction::Kind;
    switch (a.kind) {
    case Kind::Play:
        launcher_->play(a.path);
        return;
    case Kind::Open:
        // A file opens with its own folder as the working folder; a failed open shows the
        // missing-file message.
        if (!launcher_->open(a.path, a.path.parent_path()))
            message(view::missingFileMessage(safepath::toGbk(a.path)));
        return;
    case Kind::ConfirmProgram: {
        // A program that came with a book runs only when the user says so.
        const QString name = QString::fromStdString(a.path.filename().string());
        // The question defaults to no; any answer but Yes leaves the program unstarted.
        if (parts_.content->asker().ask(content_texts::askRunBookProgram(name), false) !=
            Answer::Yes)
            return;
        // The argument list starts with the program path, followed by the link's parameters.
        std::vector<std::string> argv{a.path.string()};
        argv.insert(argv.end(), a.parameters.begin(), a.parameters.end());
        if (!launcher_->run(argv)) message(view::missingFileMessage(safepath::toGbk(a.path)));
        return;
    }
    case Kind::Missing:
        message(a.message);
        return;
    }
}

void LinkFollower::openWebLink(const std::string& target) {
    view::WebLinkAction a = view::webLinkAction(target);
    // A home page result has no address of its own: the support address is classified instead, and
    // if that also comes back as home page nothing is opened.
    if (a.kind == view::WebLinkAction::Kind::OpenHomePage) {
        // The maker's address is the support address the program was given.
        if (!parts_.notices || parts_.notices->supportAddress().empty()) return;
        a = view::webLinkAction(parts_.notices->supportAddress());
        if (a.kind == view::WebLinkAction::Kind::OpenHomePage) return;
    }
    // The desktop's opener picks the browser or the mail program.
    launcher_->open(std::filesystem::path(a.address), {});
}

view::FileLookup LinkFollower::lookup() const {
    view::FileLookup l;
    if (parts_.folders) l.programFolder = parts_.folders->home;
    if (parts_.session) l.bookFileFolder = parts_.session->folder();
    // The current folder is the book's folder when a book is open, else the program's home; both
    // are empty without folders or a session.
    l.currentFolder = !l.bookFileFolder.empty() ? l.bookFileFolder : l.programFolder;
    return l;
}

void LinkFollower::message(const std::string& gbkText) {
    // An empty text shows nothing, so callers may pass a message that the view left empty.
    if (gbkText.empty()) return;
    parts_.content->asker().inform(fromGbk(gbkText));
}

} // namespace qk::ui
