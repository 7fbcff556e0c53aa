#pragma once

#include <QProxyStyle>
#include <memory>

#include "ui/appearance/look_paint.h"

// The style given to the main window's menus, menu bar, tool bars and catalog tab bar: the
// owner-drawn menus (`MenueDrawItem`), the tool-bar backgrounds and gradient, and the catalog
// tabs drawn with the background source (`PageControl1DrawTab`). Everything else, and all of
// it while the book asks for plain menus and pictures are missing, is the desktop style's.
namespace qk::ui {

class WindowLookStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit WindowLookStyle(std::shared_ptr<const LookPaint> look);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The width of the image column of a menu item.
    static constexpr int kImageColumn = 20;

private:
    bool menus() const { return look_->menusDrawn; }
    bool catalogTab(const QWidget* widget) const;
    void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawMenuBarItem(const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const;
    void drawCatalogTab(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    std::shared_ptr<const LookPaint> look_;
};

} // namespace qk::ui
