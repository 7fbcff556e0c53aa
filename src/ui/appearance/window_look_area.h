#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "ui/appearance/look_paint.h"
#include "ui/appearance/tool_button_pictures.h"
#include "ui/main/window_parts.h"
#include "view/book_options.h"

namespace qk::ui {

class BannerBar;
class WindowLookStyle;

// The interior look of the main window, applied whenever the book's settings are (the book
// opens in author or reader mode, the settings dialog's OK): in the order of `loadiniset` the
// tool-bar background (`loadbtlimg`), the window background (`loadbkimg`), the banner
// (`loadbtpic`), the gradient (`setimagecolor`) and the catalog background (`showtreepictrue`),
// then the colours (`setformc`), the owner-drawn menus, the catalog tabs, the editor's command
// bar (`inicolorbutton`) and the tool-button pictures (`loadbtpicture`). Background pictures that
// cannot be loaded are deleted.
class WindowLookArea : public QObject {
    Q_OBJECT
public:
    explicit WindowLookArea(const WindowParts& parts);
    ~WindowLookArea() override;

    void apply(const view::BookOptions& options);

    const LookPaint& paint() const { return *paint_; }
    BannerBar* banner() const { return banner_; }
    WindowLookStyle* style() const { return style_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadbtlimg(const appearance::WindowLook& look);
    void loadbkimg(const appearance::WindowLook& look);
    void loadbtpic(const appearance::WindowLook& look);
    void showtreepictrue(const appearance::WindowLook& look);
    void setformc();
    void styleWidgets();
    void showCatalogPages(const std::array<bool, 4>& hidden);
    void inicolorbutton();
    void loadbtpicture(const appearance::WindowLook& look);

    WindowParts parts_;
    std::shared_ptr<LookPaint> paint_;
    WindowLookStyle* style_ = nullptr;
    BannerBar* banner_ = nullptr;
    ToolButtonPictures buttons_;
    QPointer<QWidget> entryBar_;
};

} // namespace qk::ui
