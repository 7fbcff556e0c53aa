/*
 * Builds the window's page commands, wires their hooks to the window parts, and fills the "网页"
 * menu with them. The hooks read the book, current entry and import settings from `parts_` each
 * time they are called, not once at construction. Link actions that the text link controller
 * resolves for catalog links and navigation words are handed to the content area's
 * `followLinkAction`. Each time the menu is about to open, the six authoring actions are enabled
 * or disabled from `authoring(parts_)`; back and forward are left as they are.
 */
#include "ui/links/page_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "import/importer.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/links/page_commands.h"
#include "ui/links/text_link_controller.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"

namespace qk::ui {

PageArea::PageArea(WindowParts parts, TextLinkController* textLinks,
                   std::function<bool()> saveCatalog)
    : QObject(parts.window), parts_(std::move(parts)) {
    ContentArea* content = parts_.content;
    PageCommands::Hooks h;
    // Capturing `this` rather than a book pointer means each command works on whatever book
    // `bookForEditing` hands out when the command runs.
    h.book = [this] { return bookForEditing(parts_); };
    h.currentEntry = [this] { return parts_.catalog->commands()->currentNode(); };
    h.importSettings = [this] { return importSettingsOf(parts_); };
    h.saveCatalog = std::move(saveCatalog);
    h.showEntry = [content](int index) { content->showEntry(index); };
    h.message = [this](const QString& text) { parts_.notices->mymessage(text); };
    // The catalog numbering setting of the link pages is not kept by any panel yet.
    h.numbering = [] { return false; };
    // Parented to this page area, so Qt deletes the commands together with it.
    commands_ = new PageCommands(content, std::move(h), this);

    // Catalog links and navigation words in the text view go where page links go.
    connect(textLinks, &TextLinkController::linkActionResolved, content,
            [content](const view::LinkAction& a, const view::TextLinkTarget&) {
                content->followLinkAction(a);
            });

    QMenu* menu = parts_.menu(QStringLiteral("PageMenu"), QStringLiteral("网页(&W)"));
    // A null name adds a separator. The other names must match the object names PageCommands gives
    // its actions, because `action()` looks them up in a hash by name.
    const char* order[] = {"B1",   "QJ",   nullptr, "ColorButton5", nullptr, "N166",
                           "N187", "N186", nullptr, "N195",         "N36"};
    for (const char* name : order) {
        if (!name)
            menu->addSeparator();
        else
            menu->addAction(commands_->action(QString::fromLatin1(name)));
    }
    // This runs again on every opening, so the enabled state follows the authoring state at that
    // moment rather than at construction.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const bool author = authoring(parts_);
        for (const char* name : {"ColorButton5", "N166", "N187", "N186", "N195", "N36"})
            commands_->action(QString::fromLatin1(name))->setEnabled(author);
    });
}

} // namespace qk::ui
