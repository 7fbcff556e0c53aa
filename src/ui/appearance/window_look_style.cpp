/*
 * Draws the owner-drawn parts of the main window on top of the desktop style. Colours, pictures
 * and the menus switch are read from a LookPaint held by a shared pointer and never changed here.
 * drawPrimitive and drawControl intercept menu panels, menu and menu bar items, tool bars,
 * splitters and the catalog tab bar. Each falls back to QProxyStyle when the switch is off, when
 * the widget is of another type, or when the paint helper declines. sizeFromContents and
 * pixelMetric give drawn menu items and catalog tabs the sizes and margins that drawMenuItem and
 * drawCatalogTab paint into.
 */
#include "ui/appearance/window_look_style.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>

#include "ui/catalog/catalog_look.h"

namespace qk::ui {
namespace {

// QProxyStyle takes ownership of the style it is given, so a new instance is created from the
// application style's name rather than handing over the application's own style. Fusion covers a
// name the factory does not know.
QStyle* desktopStyle() {
    // The proxy owns its base: a fresh instance of the application's style.
    const QString name = QApplication::style() ? QApplication::style()->name() : QString();
    QStyle* base = QStyleFactory::create(name);
    return base ? base : QStyleFactory::create(QStringLiteral("Fusion"));
}

// Height of a drawn menu separator; its line sits at the rounded middle, 5 pixels down for a
// height of 9.
constexpr int kSeparatorHeight = 9;
// Least height of a drawn menu item; a taller font raises it to the font height plus 6.
constexpr int kItemHeight = 20;
// Side length of the icon pixmap drawn in the image column.
constexpr int kIconSize = 16;

// Menu texts carry the shortcut after a tab character: "Open", a tab, then "Ctrl+O" gives the
// caption "Open" here and the shortcut "Ctrl+O" below. Text without a tab has no shortcut.
QString captionOf(const QString& text) {
    const int tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}
QString shortcutOf(const QString& text) {
    const int tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : text.mid(tab + 1);
}

// The selected item's frame: a rectangle with 6 x 6 rounded corners.
void selectedFrame(QPainter* p, const QRect& r, const QColor& fill, const QColor& line) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(line, 1));
    p->setBrush(fill);
    // The half-pixel inset puts the 1-pixel antialiased pen on pixel centres inside r.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p->restore();
}

} // namespace

WindowLookStyle::WindowLookStyle(std::shared_ptr<const LookPaint> look)
    : QProxyStyle(desktopStyle()), look_(std::move(look)) {}

bool WindowLookStyle::catalogTab(const QWidget* widget) const {
    // Matches only the one tab bar stored in the shared paint, by identity, and gives false once
    // that pointer is empty.
    return widget && look_->catalogTabs && widget == look_->catalogTabs.data();
}

void WindowLookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenu:
        // Fills the menu background, then the image column in the main colour down the leading
        // side. In left-to-right menus the column is widened by the 1-pixel panel width so it
        // meets the frame.
        if (menus() && qobject_cast<const QMenu*>(widget)) {
            painter->fillRect(option->rect, look_->menuBackground);
            QRect column = option->rect;
            // In right-to-left menus, a rect from x 0 to 199 gets a column starting at 179.
            if (option->direction == Qt::RightToLeft)
                column.setLeft(column.right() - kImageColumn);
            else
                column.setWidth(kImageColumn + pixelMetric(PM_MenuPanelWidth, option, widget));
            painter->fillRect(column, look_->main);
            return;
        }
        break;
    case PE_FrameMenu:
        // Drawn menus get a one-pixel frame in a darker main colour instead of the desktop frame.
        if (menus() && qobject_cast<const QMenu*>(widget)) {
            painter->save();
            painter->setPen(look_->main.darker(150));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        break;
    case PE_PanelMenuBar:
        if (menus()) {
            painter->fillRect(option->rect, look_->main);
            return;
        }
        break;
    case PE_PanelToolBar:
        // paintBar reports whether it drew anything; when it returns false, the desktop tool bar
        // is drawn instead.
        if (qobject_cast<const QToolBar*>(widget) && look_->paintBar(painter, option->rect, true))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WindowLookStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case CE_MenuItem:
        if (menus() && qobject_cast<const QMenu*>(widget)) {
            drawMenuItem(option, painter, widget);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        if (menus() && qobject_cast<const QMenu*>(widget)) {
            painter->fillRect(option->rect, look_->menuBackground);
            return;
        }
        break;
    case CE_MenuBarItem:
        if (menus() && qobject_cast<const QMenuBar*>(widget)) {
            drawMenuBarItem(option, painter, widget);
            return;
        }
        break;
    case CE_MenuBarEmptyArea:
        if (menus() && qobject_cast<const QMenuBar*>(widget)) {
            painter->fillRect(option->rect, look_->main);
            return;
        }
        break;
    case CE_ToolBar:
        if (qobject_cast<const QToolBar*>(widget) && look_->paintBar(painter, option->rect, true))
            return;
        break;
    case CE_Splitter:
        // The splitters take the button colour (`setformc`).
        if (look_->button.isValid()) painter->fillRect(option->rect, look_->button);
        // There is no return here, so the desktop style still draws the handle over the filled
        // colour.
        break;
    case CE_TabBarTabShape:
        if (catalogTab(widget)) {
            drawCatalogTab(option, painter, widget);
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (catalogTab(widget)) {
            // A label option of another type falls through to the desktop style.
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                // The caption 5 pixels right of and 4 below the tab's corner, transparent.
                painter->save();
                painter->setPen(option->palette.color(QPalette::WindowText));
                painter->drawText(option->rect.adjusted(5, 4, 0, 0),
                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic |
                                      Qt::TextSingleLine,
                                  tab->text);
                painter->restore();
                return;
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void WindowLookStyle::drawMenuItem(const QStyleOption* option, QPainter* p,
                                   const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // An option that is not a menu item option draws nothing.
    if (!item) return;
    const QRect r = item->rect;
    const bool rtl = item->direction == Qt::RightToLeft;
    // The image column is exactly kImageColumn wide at the leading edge, and the text area is the
    // rest. For r from x 0 to 199 in right-to-left order, the column spans 180 to 199 and the text
    // 0 to 179.
    QRect column(rtl ? r.right() - kImageColumn + 1 : r.left(), r.top(), kImageColumn, r.height());
    QRect text = rtl ? r.adjusted(0, 0, -kImageColumn, 0) : r.adjusted(kImageColumn, 0, 0, 0);
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    const QString caption = captionOf(item->text);
    // A separator's caption is "-": never blank.
    if (!separator && caption.trimmed().isEmpty() && item->icon.isNull()) {
        // A blank item with no icon is drawn as a gap: plain background, with no image column.
        p->fillRect(r, look_->menuBackground);
        return;
    }
    p->fillRect(text, look_->menuBackground);
    p->fillRect(column, look_->main);

    const bool enabled = item->state & State_Enabled;
    // Separators never show as selected.
    const bool selected = (item->state & State_Selected) && !separator;
    // Disabled items keep the disabled colour even when selected; only an enabled, selected item
    // takes the selected text colour.
    QColor ink = enabled ? look_->menuText : fromWinColor(appearance::kDisabledMenuText);
    if (selected) {
        selectedFrame(p, text, look_->menuSelectedBackground, look_->menuSelectedText);
        if (enabled) ink = look_->menuSelectedText;
    }

    if (!item->icon.isNull()) {
        const QPixmap pm = item->icon.pixmap(QSize(kIconSize, kIconSize),
                                             enabled ? QIcon::Normal : QIcon::Disabled,
                                             item->checked ? QIcon::On : QIcon::Off);
        // The icon sits 2 pixels in and is centred against a 20-pixel row, so in a row 24 pixels
        // high it lands 3 pixels down.
        p->drawPixmap(column.left() + 2, column.top() + 1 + (column.height() - 20) / 2, pm);
    }
    // A checked item gets a black 8-pixel dot, about centred in the column and drawn over any
    // icon.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        p->drawEllipse(QRectF(column.center().x() - 3.5, column.center().y() - 3.5, 8, 8));
        p->restore();
    }

    if (separator) {
        const int y = r.top() + qRound(r.height() / 2.0);
        p->save();
        p->setPen(fromWinColor(appearance::kMenuSeparator));
        p->drawLine(r.left() + 10, y, r.right() - 2, y);
        p->restore();
        return;
    }

    p->save();
    p->setFont(item->font);
    // The leading space keeps the caption off the column; sizeFromContents measures the same
    // string.
    const QString shown = QLatin1Char(' ') + caption;
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine |
                      (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The default item is drawn twice: first a copy in the disabled colour, one pixel down and to
    // the right, then the text itself, which gives it a raised look.
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        p->setPen(fromWinColor(appearance::kDisabledMenuText));
        p->drawText(text.translated(1, 1), flags, shown);
    }
    p->setPen(ink);
    p->drawText(text, flags, shown);
    const QString shortcut = shortcutOf(item->text);
    if (!shortcut.isEmpty())
        p->drawText(text.adjusted(0, 0, -16, 0),
                    Qt::AlignVCenter | Qt::TextSingleLine | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                    shortcut + QLatin1Char(' '));
    p->restore();

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu arrow is 8 pixels square and sits 4 pixels from the trailing edge. Its
        // palette is set to ink so it matches the text, and it is drawn through proxy() so this
        // style's own overrides apply.
        QStyleOption arrow = *option;
        const int size = 8;
        arrow.rect = QRect(rtl ? r.left() + 4 : r.right() - size - 4,
                           r.top() + (r.height() - size) / 2, size, size);
        arrow.palette.setColor(QPalette::ButtonText, ink);
        arrow.palette.setColor(QPalette::WindowText, ink);
        arrow.palette.setColor(QPalette::Text, ink);
        proxy()->drawPrimitive(rtl ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, p,
                               widget);
    }
}

void WindowLookStyle::drawMenuBarItem(const QStyleOption* option, QPainter* p,
                                      const QWidget*) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item) return;
    const QRect r = item->rect;
    p->fillRect(r, look_->main);
    const bool enabled = item->state & State_Enabled;
    // Sunken covers a menu bar item whose menu is open; a disabled item never gets the frame.
    const bool selected = (item->state & State_Selected) || (item->state & State_Sunken);
    QColor ink = enabled ? look_->menuText : fromWinColor(appearance::kDisabledMenuText);
    if (selected && enabled) {
        selectedFrame(p, r, look_->menuSelectedBackground, look_->menuSelectedText);
        ink = look_->menuSelectedText;
    }
    p->save();
    p->setFont(item->font);
    p->setPen(ink);
    p->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                captionOf(item->text));
    p->restore();
}

void WindowLookStyle::drawCatalogTab(const QStyleOption* option, QPainter* p,
                                     const QWidget* widget) const {
    // catalogTab has already matched widget to the stored tab bar, so this cast yields that bar.
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    const QWidget* control = bar->parentWidget() ? bar->parentWidget() : bar;
    // The tab's place among the shown tabs.
    const int at = bar->tabAt(option->rect.center());
    int index = 0;
    for (int i = 0; i < at; ++i)
        index += bar->isTabVisible(i) ? 1 : 0;
    // catalogTabFill works in the tab widget's coordinates, so the tab rect is moved by the bar's
    // position and the result is moved back before drawing. This keeps the tab's picture aligned
    // with the window picture behind the page control.
    const QPoint origin = bar->pos();
    const QRect inControl = option->rect.translated(origin);
    const appearance::Rect fill = appearance::catalogTabFill(
        {inControl.x(), inControl.y(), inControl.width(), inControl.height()}, index,
        control->width(), control->height());
    p->save();
    // The clip keeps the picture, the shade and the edges inside this tab.
    p->setClipRect(option->rect, Qt::IntersectClip);
    if (!look_->windowPicture.isNull())
        p->drawPixmap(QRect(fill.left, fill.top, fill.width, fill.height).translated(-origin),
                      look_->windowPicture);
    else
        p->fillRect(option->rect, look_->main);
    const bool selected = option->state & State_Selected;
    // The shown page's tab stands out: the others lie a little in its shade.
    if (!selected) p->fillRect(option->rect, QColor(0, 0, 0, 28));
    p->setPen(look_->main.darker(160));
    // Only the top, left and right lines are drawn; a selected tab's sides reach one pixel lower
    // and join the page below.
    const QRect edge = option->rect.adjusted(0, 0, -1, selected ? 0 : -1);
    p->drawLine(edge.topLeft(), edge.topRight());
    p->drawLine(edge.topLeft(), edge.bottomLeft());
    p->drawLine(edge.topRight(), edge.bottomRight());
    p->restore();
}

QSize WindowLookStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                        const QSize& size, const QWidget* widget) const {
    if (type == CT_MenuItem && menus() && qobject_cast<const QMenu*>(widget)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return {kImageColumn + 20, kSeparatorHeight};
            const QFontMetrics fm(item->font);
            const QString shortcut = shortcutOf(item->text);
            // The width is the column, the caption with its leading space, and 12. A shortcut adds
            // its advance with a trailing space plus 28, and a submenu adds 16. The result is
            // never narrower than the desktop size, and the height is the larger of 20 and the
            // font height plus 6.
            int width =
                kImageColumn + fm.horizontalAdvance(QLatin1Char(' ') + captionOf(item->text)) + 12;
            if (!shortcut.isEmpty())
                width += fm.horizontalAdvance(shortcut + QLatin1Char(' ')) + 28;
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu) width += 16;
            return {std::max(width, size.width()), std::max(kItemHeight, fm.height() + 6)};
        }
    }
    if (type == CT_TabBarTab && catalogTab(widget)) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            const QFontMetrics fm(widget->font());
            // The tab is the caption width plus 14 by the font height plus 10, which fits the
            // label drawn 5 pixels right and 4 pixels down.
            return {fm.horizontalAdvance(tab->text) + 14, fm.height() + 10};
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int WindowLookStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    // These margins apply only to drawn menus; otherwise the desktop values are used.
    if (menus() && qobject_cast<const QMenu*>(widget)) {
        switch (metric) {
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return 2;
        case PM_MenuPanelWidth:
            return 1;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace qk::ui
