/*
 * Applies the book's window look to the live main window each time the book settings applier
 * reports that its settings were applied. apply copies the colours into a LookPaint shared with
 * WindowLookStyle, then loads pictures, restyles widgets and repaints them in a fixed order. The
 * style reads the same LookPaint whenever it paints, so later changes show without installing the
 * style again. Widgets are found by object name under the window. Steps that change a layout or a
 * delegate check first for their own earlier change, so repeated applies do not pile up.
 */
#include "ui/appearance/window_look_area.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>

#include "ui/appearance/banner_bar.h"
#include "ui/appearance/window_look_style.h"
#include "ui/catalog/catalog_look.h"
#include "ui/content/content_area.h"
#include "ui/content/picture_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/session/book_settings_applier.h"
#include "ui/widgets/row_height_delegate.h"

namespace fs = std::filesystem;

namespace qk::ui {
namespace {

// Banner height used when no visible tool bar in the top area gives a size hint above zero.
constexpr int kDefaultToolbarHeight = 30;
// Row height given to the search result and bookmark trees once the catalog shows a picture.
constexpr int kTreeItemHeight = 20;

// A background picture: loaded, or deleted from the book when it is not a picture.
QPixmap loadOrDelete(const std::optional<fs::path>& file) {
    // When no file is named, the result is an empty pixmap and nothing is deleted.
    if (!file) return {};
    QPixmap pm(QString::fromStdString(file->string()));
    // A named file that Qt cannot read as a picture is removed, and so is a file that is missing.
    // The error code swallows a failed removal, and the null pixmap is still returned, so the look
    // falls back to plain colours.
    if (pm.isNull()) {
        std::error_code ec;
        fs::remove(*file, ec);
    }
    return pm;
}

} // namespace

// paint_ is shared with the style, so later apply calls reach it. The style is parented to this
// object and is destroyed with it. If Panel13 is absent, the current-entry bar gets no gradient.
WindowLookArea::WindowLookArea(const WindowParts& parts)
    : QObject(parts.window), parts_(parts), paint_(std::make_shared<LookPaint>()),
      buttons_(parts.window) {
    setObjectName(QStringLiteral("WindowLookArea"));
    style_ = new WindowLookStyle(paint_);
    style_->setParent(this);
    banner_ = new BannerBar(parts.window);
    // The style's catalogTab compares widgets against this tab bar to pick out the tabs it draws
    // itself.
    paint_->catalogTabs = parts.catalog->pageControl()->tabBar();
    entryBar_ = parts.content->findChild<QWidget*>(QStringLiteral("Panel13"));
    if (entryBar_) entryBar_->installEventFilter(this);
    if (parts.bookSettings)
        connect(parts.bookSettings, &BookSettingsApplier::applied, this, &WindowLookArea::apply);
}

WindowLookArea::~WindowLookArea() = default;

void WindowLookArea::apply(const view::BookOptions& options) {
    const appearance::WindowLook& look = options.look;
    LookPaint& p = *paint_;
    // When the book asks for plain menus, every owner-drawn menu path in the style is switched
    // off.
    p.menusDrawn = !look.plainMenus;
    p.main = fromWinColor(look.mainColor);
    p.button = fromWinColor(look.buttonColor);
    p.menuBackground = fromWinColor(look.menuBackground);
    p.menuSelectedBackground = fromWinColor(look.menuSelectedBackground);
    p.menuText = fromWinColor(look.menuTextColor);
    p.menuSelectedText = fromWinColor(look.menuSelectedTextColor);

    // The order of `loadiniset`.
    loadbtlimg(look);
    // The window picture must be loaded before setformc runs and before the style paints catalog
    // tabs, because both read it.
    loadbkimg(look);
    loadbtpic(look);
    p.gradient = look.gradient;
    showtreepictrue(look);
    setformc();
    styleWidgets();
    showCatalogPages(look.hiddenCatalogPages);
    inicolorbutton();
    loadbtpicture(look);
    // A single repaint after all the steps lets menus, bars and tabs pick up the new paint values
    // together.
    parts_.window->update();
}

void WindowLookArea::loadbtlimg(const appearance::WindowLook& look) {
    paint_->toolbarPicture = loadOrDelete(look.toolbarPicture);
}

void WindowLookArea::loadbkimg(const appearance::WindowLook& look) {
    paint_->windowPicture = loadOrDelete(look.windowPicture);
}

void WindowLookArea::loadbtpic(const appearance::WindowLook& look) {
    // The banner matches the tallest visible tool bar docked at the top, counting direct children
    // only and leaving out the banner itself.
    int height = 0;
    for (QToolBar* bar : parts_.window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar != banner_ && !bar->isHidden() &&
            parts_.window->toolBarArea(bar) == Qt::TopToolBarArea)
            height = std::max(height, bar->sizeHint().height());
    banner_->showBanner(look.banner, height > 0 ? height : kDefaultToolbarHeight);
}

void WindowLookArea::showtreepictrue(const appearance::WindowLook& look) {
    QTreeView* catalog = parts_.catalog->catalogTree();
    QPixmap pm;
    if (look.catalogPicture) pm = QPixmap(QString::fromStdString(look.catalogPicture->string()));
    // Errors are ignored: the catalog keeps the list colour.
    if (!pm.isNull()) {
        // The standard window colour with the picture over it.
        QPalette palette = catalog->palette();
        // The white under the picture shows through its transparent parts. If the picture is unset
        // or unreadable, the catalog's Base brush stays as it was.
        palette.setBrush(QPalette::Base, QBrush(QColor(Qt::white), pm));
        catalog->setPalette(palette);
    }
    // The search result tree takes the catalog tree's colour and background.
    if (auto* results = parts_.window->findChild<QAbstractItemView*>(QStringLiteral("seTree"))) {
        QPalette palette = results->palette();
        palette.setBrush(QPalette::Base, catalog->palette().brush(QPalette::Base));
        results->setPalette(palette);
    }
    // Without a catalog picture, the item heights of the other trees are left alone.
    if (pm.isNull()) return;
    // The search result and bookmark trees get the catalog's item height.
    for (const char* name : {"seTree", "mlsqTreeView1"}) {
        auto* tree = parts_.window->findChild<QAbstractItemView*>(QString::fromLatin1(name));
        // The delegate check installs the height delegate only once per tree across repeated
        // applies.
        if (tree && !qobject_cast<RowHeightDelegate*>(tree->itemDelegate()))
            tree->setItemDelegate(new RowHeightDelegate(kTreeItemHeight, tree));
    }
}

void WindowLookArea::inicolorbutton() {
    // The editor's command bar: the first button at 2, the next 4 after it, the others 2 apart.
    auto* first = parts_.window->findChild<QWidget*>(QStringLiteral("ColorButton23"));
    QWidget* row = first ? first->parentWidget() : nullptr;
    auto* box = row ? qobject_cast<QBoxLayout*>(row->layout()) : nullptr;
    // The property marks a layout that was already adjusted, so repeated applies do not add a
    // second spacer.
    if (!box || box->property("qkCommandBar").toBool()) return;
    box->setProperty("qkCommandBar", true);
    // The spacing between all buttons becomes the gap between the second and third positions. The
    // spacer after the first button adds the difference for the first gap: for example, lefts 0,
    // 10, 14 give a spacing of 4 and an extra 6.
    const std::vector<int> lefts = appearance::commandButtonLefts(std::vector<int>{0, 0, 0});
    box->setSpacing(lefts[2] - lefts[1]);
    box->insertSpacing(box->indexOf(first) + 1, (lefts[1] - lefts[0]) - (lefts[2] - lefts[1]));
}

void WindowLookArea::setformc() {
    const LookPaint& p = *paint_;
    QPalette palette = parts_.window->palette();
    // The background source lies under every panel that shows the window.
    if (!p.windowPicture.isNull())
        palette.setBrush(QPalette::Window, QBrush(p.main, p.windowPicture));
    else
        palette.setBrush(QPalette::Window, p.main);
    // The Button colour goes into the same palette that the style's splitter fill reads.
    palette.setColor(QPalette::Button, p.button);
    parts_.window->setPalette(palette);
    // The picture view keeps its own brush, so it gets the plain main colour without the picture.
    if (PictureViewWidget* picture = parts_.content->pictureView())
        picture->setBackgroundBrush(p.main);
    // The catalog tabs are drawn from the window picture and colour, so they are repainted with
    // the new values.
    parts_.catalog->pageControl()->tabBar()->update();
}

void WindowLookArea::styleWidgets() {
    // The identity check skips widgets that already use the style, so setStyle is not repeated on
    // them. Only widgets that exist now are adopted; ones created later keep their style until the
    // next apply.
    auto adopt = [this](QWidget* w) {
        if (w && w->style() != style_) w->setStyle(style_);
    };
    if (auto* main = qobject_cast<QMainWindow*>(parts_.window)) adopt(main->menuBar());
    for (QMenu* m : parts_.window->findChildren<QMenu*>())
        adopt(m);
    for (QToolBar* t : parts_.window->findChildren<QToolBar*>())
        adopt(t);
    for (QSplitter* s : parts_.window->findChildren<QSplitter*>())
        for (int i = 0; i < s->count(); ++i)
            adopt(s->handle(i));
    adopt(parts_.catalog->pageControl()->tabBar());
}

void WindowLookArea::showCatalogPages(const std::array<bool, 4>& hidden) {
    QTabWidget* pages = parts_.catalog->pageControl();
    // Only tabs covered by both the page control's count and the four flags are touched; any extra
    // tabs keep their visibility.
    for (int i = 0; i < pages->count() && i < static_cast<int>(hidden.size()); ++i)
        pages->setTabVisible(i, !hidden[static_cast<std::size_t>(i)]);
}

void WindowLookArea::loadbtpicture(const appearance::WindowLook& look) {
    std::vector<fs::path> folders;
    // The settings folder's pictures at start-up, then the book's own.
    if (parts_.folders && !parts_.folders->settings.empty())
        folders.push_back(parts_.folders->settings / "inid.files" / "btpic");
    // The book's folders come after the settings folder, so a file in a book folder overrides a
    // settings-folder file of the same name.
    folders.insert(folders.end(), look.buttonPictureFolders.begin(),
                   look.buttonPictureFolders.end());
    buttons_.load(folders);
}

bool WindowLookArea::eventFilter(QObject* watched, QEvent* event) {
    // The current-entry bar takes the gradient like the tool bars.
    if (watched == entryBar_ && event->type() == QEvent::Paint && paint_->gradient.on) {
        QPainter painter(entryBar_);
        paint_->paintBar(&painter, entryBar_->rect(), false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
