#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "ui/main/window_parts.h"

class QMenu;

namespace qk::ui {

class SkinFrame;

// Skins of the main window (`getimage`, `getimagenew`). In reader mode, once the book's
// settings are in, the book's skin is applied with the window caption as title, and the menu
// "皮肤设置(&P)" and the title bar's pop-up menu offer the built-in skins for this run. Skin 0,
// or a skin that cannot be read, keeps the ordinary window.
class SkinArea : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The book's subfolder of the temp work folder (empty without a book).
        std::function<std::filesystem::path()> bookTemp;
    };

    SkinArea(const WindowParts& parts, Hooks hooks);

    // Applies skin `number` (1-5 from the program's skin pack, 20 the book's custom skin);
    // `title`, when not empty, becomes the title text and the caption. False when the window
    // keeps its ordinary frame.
    bool getimage(int number, const QString& title);
    // Applies a custom skin file (".pf" with its pictures beside it).
    bool getimagenew(const std::filesystem::path& pfFile, const QString& title);
    int skinInForce() const { return skinInForce_; }
    SkinFrame* frame() const { return frame_; }
    QMenu* popupMenu() const { return popup_; }

    // The file whose skin pack is read (the running program unless set).
    void setProgramFile(const std::filesystem::path& file) { programFile_ = file; }

    // Reader mode has shown its book: the book's skin and the skin menus.
    void readerBookShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void fillMenu(QMenu* menu, bool popup);

    WindowParts parts_;
    Hooks hooks_;
    SkinFrame* frame_ = nullptr;
    QPointer<QMenu> menu_;
    QMenu* popup_ = nullptr;
    std::filesystem::path programFile_;
    int skinInForce_ = 0;
};

} // namespace qk::ui
