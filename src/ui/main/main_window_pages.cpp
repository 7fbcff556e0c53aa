// The main window's page commands: back and forward over linked entries, the page link
// editor, the catalog link pages and the page turned into a picture.
#include <QAction>
#include <QChildEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "import/importer.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/text_view.h"
#include "ui/links/page_commands.h"
#include "ui/links/text_link_controller.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"

namespace qk::ui {

namespace {

// The text view's link controller is made when the text tools first need it. This finds it
// once it is complete (a child is announced before its own constructor has run).
class TextLinkWatcher : public QObject {
public:
    TextLinkWatcher(std::function<void(TextLinkController*)> found, QObject* parent)
        : QObject(parent), found_(std::move(found)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QTimer::singleShot(0, this, [this, child] {
                if (auto* c = qobject_cast<TextLinkController*>(child.data())) found_(c);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(TextLinkController*)> found_;
};

} // namespace

void MainWindow::wirePages() {
    PageCommands::Hooks h;
    h.book = [this]() -> catalog::CatalogBook* {
        if (!book_ || state_.readerMode || state_.viewerOnly) return nullptr;
        // The shown entry's edits go into its data file before the catalog changes.
        content_->flush();
        if (content_->isModified() && !content_->savedata()) return nullptr;
        return book_.get();
    };
    h.currentEntry = [this] { return catalog_->commands()->currentNode(); };
    h.importSettings = [this] {
        import::ImportSettings s;
        s.workingFolder = bookLocation_.workingFolder;
        s.tempWork = folders_.tempWork;
        s.tempData = folders_.tempData;
        s.importLog = import::importLogFile(folders_.home);
        s.add.creator = state_.userName;
        return s;
    };
    h.saveCatalog = [this] { return saveCatalog(); };
    h.showEntry = [this](int index) {
        content_->showEntry(index);
        catalog_->commands()->selectEntry(index);
        state_.currentEntry = index;
    };
    h.message = [this](const QString& text) { notices_->mymessage(text); };
    // The catalog numbering setting of the link pages is not kept by any panel yet.
    h.numbering = [] { return false; };
    pageCommands_ = new PageCommands(content_, std::move(h), this);

    // Catalog links and navigation words in the text view go where page links go.
    auto followTextLinks = [this](TextLinkController* c) {
        if (c->property("qkFollowedByContent").toBool()) return;
        c->setProperty("qkFollowedByContent", true);
        connect(c, &TextLinkController::linkActionResolved, content_,
                [this](const view::LinkAction& a, const view::TextLinkTarget&) {
                    content_->followLinkAction(a);
                });
    };
    if (auto* c = content_->textView()->findChild<TextLinkController*>()) followTextLinks(c);
    content_->textView()->installEventFilter(new TextLinkWatcher(followTextLinks, this));

    QMenu* menu = menuNamed(QStringLiteral("PageMenu"), QStringLiteral("网页(&W)"));
    const char* order[] = {"B1",   "QJ",   nullptr, "ColorButton5", nullptr, "N166",
                           "N187", "N186", nullptr, "N195",         "N36"};
    for (const char* name : order) {
        if (!name)
            menu->addSeparator();
        else
            menu->addAction(pageCommands_->action(QString::fromLatin1(name)));
    }
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const bool author = book_ && !state_.readerMode && !state_.viewerOnly;
        for (const char* name : {"ColorButton5", "N166", "N187", "N186", "N195", "N36"})
            pageCommands_->action(QString::fromLatin1(name))->setEnabled(author);
    });
}

} // namespace qk::ui
