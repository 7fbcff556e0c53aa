// The main window's side of the catalog: opening a book folder, the catalog commands' menus
// and tool bar, the property panel and the link between catalog selection and content area.
#include <QAction>
#include <QFileDialog>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

#include "catalog/editing/catalog_images.h"
#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/catalog/book_folder.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_icons.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/properties/property_panel_widget.h"

namespace qk::ui {

void MainWindow::wireCatalog() {
    CatalogCommands* commands = catalog_->commands();
    auto* open = new QAction(QString::fromUtf8(catalogtexts::kOpenBook), this);
    open->setObjectName(QStringLiteral("OpenBookFolder"));
    connect(open, &QAction::triggered, this, &MainWindow::chooseBookFolder);
    menuNamed(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"))->addAction(open);
    menuBar()->addMenu(commands->menu());
    addToolBar(commands->toolBar());

    commands->setMessenger([this](const QString& text) { notices_->mymessage(text); });
    commands->setBeforeEdit([this] {
        // The shown entry's edits go into its data file while its index still names it.
        content_->flush();
        return !content_->isModified() || content_->savedata();
    });
    connect(commands, &CatalogCommands::currentEntryChanged, this,
            [this, commands](int old, int now) {
                state_.currentEntry = now;
                if (!book_ || now < 0) return;
                if (content_->treeChange(now) == ContentArea::SwitchResult::Stayed) {
                    commands->selectEntry(old);
                    state_.currentEntry = old;
                }
            });
    connect(content_, &ContentArea::currentEntryChanged, commands, [this, commands](int index) {
        commands->selectEntry(index);
        state_.currentEntry = index;
    });
    connect(commands, &CatalogCommands::catalogEdited, this, [this] {
        if (book_) state_.catalogChanged = book_->catalogChanged;
    });
    connect(commands, &CatalogCommands::saveRequested, this, [this] { saveCatalog(); });
    connect(commands, &CatalogCommands::panelOpened, this,
            [this](bool isOpen) { splitter_->setEnabled(!isOpen); });

    properties_ = new PropertyPanelWidget(this);
    properties_->setMessenger([this](const QString& text) { notices_->mymessage(text); });
    connect(properties_, &PropertyPanelWidget::panelOpened, this,
            [this](bool isOpen) { splitter_->setEnabled(!isOpen); });
    connect(properties_, &PropertyPanelWidget::applied, this, [this] {
        if (book_) state_.catalogChanged = book_->catalogChanged;
    });
    connect(properties_, &PropertyPanelWidget::builtInIconsReset, this, [this] {
        CatalogIcons::instance().resetBuiltIn();
        catalog_->catalogTree()->viewport()->update();
    });
    connect(commands, &CatalogCommands::propertiesRequested, this, [this, commands] {
        properties_->setBook(book_.get());
        properties_->S1Click(book_ ? commands->currentNode() : nullptr);
    });
}

void MainWindow::chooseBookFolder() {
    const QString dir =
        QFileDialog::getExistingDirectory(this, QString::fromUtf8(catalogtexts::kOpenBook),
                                          QString::fromStdString(state_.dialogFolder.string()));
    if (dir.isEmpty()) return;
    openBookFolder(std::filesystem::path(dir.toStdString()));
}

bool MainWindow::openBookFolder(const std::filesystem::path& folder) {
    OpenedBook opened = loadBookFolder(folder);
    if (!opened.ok()) {
        notices_->mymessage(QString::fromStdString(opened.message));
        return false;
    }
    // Leave the book that is open: its edits and catalog are saved first.
    flushEditorIntoEntry();
    saveCatalog();
    content_->closeBook();
    CatalogCommands* commands = catalog_->commands();
    commands->setBook(nullptr);

    book_ = std::move(opened.book);
    bookLocation_ = opened.location;
    state_.bookId = gbk::fromUtf8(folder.filename().string());
    state_.catalogLoaded = true;
    state_.catalogChanged = false;
    state_.dialogFolder = folder.parent_path();
    CatalogIcons::instance().loadBookPictures(folder);

    ContentBook cb;
    cb.book = book_.get();
    cb.folders.working = folder;
    cb.folders.tempData = folders_.tempData;
    cb.folders.bookIdGbk = state_.bookId;
    cb.folders.keys = book_->keys;
    cb.programTemp = folders_.temp;
    content_->openBook(cb);

    commands->setWorkingFolder(folder);
    commands->setTemplateFolder(folders_.tempWork);
    catalog::AddSettings add;
    add.creator = state_.userName;
    commands->setAddSettings(add);
    commands->setBook(book_.get());
    properties_->setBook(book_.get());
    catalog::ApplyContext context;
    context.tempWorkFolder = folders_.tempWork;
    properties_->setApplyContext(context);
    std::array<bool, 10> pictures{};
    for (int n = 11; n <= 20; ++n)
        pictures[static_cast<std::size_t>(n - 11)] = CatalogIcons::instance().hasBookPicture(n);
    properties_->setBookPictures(pictures);

    setWindowTitle(texts::applicationTitle() + QStringLiteral(" - ") +
                   QString::fromStdString(folder.filename().string()));
    if (!book_->tree.empty()) {
        state_.currentEntry = 0;
        content_->treeChange(0);
    }
    return true;
}

bool MainWindow::saveCatalog() {
    if (!book_) return true;
    const Status s = saveBookCatalog(*book_, bookLocation_);
    if (!s) {
        notices_->reportError(0, toGbk(QString::fromStdString(s.message())));
        return false;
    }
    state_.catalogChanged = book_->catalogChanged;
    return true;
}

} // namespace qk::ui
