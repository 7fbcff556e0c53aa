/*
 * Applies skins to the main window through one SkinFrame and keeps the number of the skin in
 * force. `getimage` reads a built-in skin from the program file's skin pack, or hands the book's
 * custom skin file to `getimagenew`. `readerBookShown` builds the two skin menus once and takes
 * the start skin from a byte of the book's display record. The event filter puts the skin in force
 * back when the window is shown again in reader mode without its frame.
 */
#include "ui/skin/skin_area.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>

#include "bookexe/program_file.h"
#include "online/skin_package.h"
#include "packing/pack_keys.h"
#include "shell/display_settings.h"
#include "ui/main/main_state.h"
#include "ui/session/book_settings_applier.h"
#include "ui/skin/skin_frame.h"
#include "ui/skin/skin_texts.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// "80.启动时默认皮肤" in the display settings record.
constexpr std::size_t kStartSkinOffset = 1040;

} // namespace

SkinArea::SkinArea(const WindowParts& parts, Hooks hooks)
    : QObject(parts.window), parts_(parts), hooks_(std::move(hooks)) {
    frame_ = new SkinFrame(parts_.window);
    popup_ = new QMenu(parts_.window);
    popup_->setObjectName(QStringLiteral("SkinPopupMenu"));
    // The title bar's pop-up menu opens only in reader mode.
    connect(frame_, &SkinFrame::menuRequested, this, [this](const QPoint& at) {
        if (parts_.state && parts_.state->readerMode) popup_->popup(at);
    });
    parts_.window->installEventFilter(this);
}

bool SkinArea::getimage(int number, const QString& title) {
    if (number == online::kNoSkin) return false;
    if (number == online::kCustomSkin) {
        // Without a `bookTemp` hook the custom skin is looked up from an empty path.
        const fs::path bookTemp = hooks_.bookTemp ? hooks_.bookTemp() : fs::path();
        return getimagenew(online::bookCustomSkinFile(bookTemp), title);
    }
    // The number is recorded before the pack is read, so it stays recorded even when reading
    // fails.
    skinInForce_ = number;
    // An explicitly set program file wins; otherwise the folders' program file is used, and an
    // empty path results when neither is there.
    const fs::path program =
        programFile_.empty() && parts_.folders ? parts_.folders->programFile : programFile_;
    fs::path bookTemp = hooks_.bookTemp ? hooks_.bookTemp() : fs::path();
    // Without a book folder, pack pictures are unpacked into the general temp work folder.
    if (bookTemp.empty() && parts_.folders) bookTemp = parts_.folders->tempWork;
    bookexe::FileSpan pack;
    online::SkinPictures skin;
    // Any failure leaves the ordinary frame, without a message.
    if (!bookexe::findSkinPack(program, pack) ||
        !online::readPackSkin(program, pack.offset, number, bookTemp, pack::kDefaultBookKeys,
                              skin) ||
        !frame_->apply(skin))
        return false;
    if (!title.isEmpty()) frame_->setTitle(title);
    return true;
}

bool SkinArea::getimagenew(const fs::path& pfFile, const QString& title) {
    online::SkinPictures skin;
    if (!online::readCustomSkin(pfFile, skin)) {
        // An unreadable custom file leaves no skin recorded as in force.
        skinInForce_ = online::kNoSkin;
        return false;
    }
    if (!frame_->apply(skin)) return false;
    skinInForce_ = online::kCustomSkin;
    if (!title.isEmpty()) frame_->setTitle(title);
    return true;
}

void SkinArea::readerBookShown() {
    buildMenus();
    if (!parts_.bookSettings) return;
    const std::string& record = parts_.bookSettings->options().displayRecord.bytes;
    const std::size_t at = kStartSkinOffset;
    // A record too short to hold this byte gives 0; the byte is read unsigned, so the number is 0
    // to 255.
    const int number = record.size() > at ? static_cast<unsigned char>(record[at]) : 0;
    getimage(number, parts_.window->windowTitle());
}

void SkinArea::buildMenus() {
    // Built once; a later call returns at once while the menu still exists.
    if (menu_) return;
    menu_ = parts_.menu(QStringLiteral("SkinMenu"), skintexts::skinMenu());
    fillMenu(menu_, false);
    fillMenu(popup_, true);
}

void SkinArea::fillMenu(QMenu* menu, bool popup) {
    // Entries 1 to `kPackSkins` in each menu, named like "MenuSkin3" and "PopupSkin3".
    for (int n = 1; n <= online::kPackSkins; ++n) {
        auto* a = menu->addAction(skintexts::skinName(n, popup));
        a->setObjectName(QStringLiteral("%1Skin%2").arg(popup ? "Popup" : "Menu").arg(n));
        // The choice holds for this run only.
        connect(a, &QAction::triggered, this,
                [this, n] { getimage(n, parts_.window->windowTitle()); });
    }
    menu->addSeparator();
    auto* none = menu->addAction(skintexts::skinName(online::kNoSkin));
    none->setObjectName(QStringLiteral("%1Skin0").arg(popup ? "Popup" : "Menu"));
    connect(none, &QAction::triggered, this, [this] {
        // Choosing no skin only drops the frame for this run; the book's record is not touched.
        skinInForce_ = online::kNoSkin;
        frame_->remove();
    });
}

bool SkinArea::eventFilter(QObject* watched, QEvent* event) {
    // Shown again in reader mode: the skin in force comes back without a new title.
    if (watched == parts_.window && event->type() == QEvent::Show && parts_.state &&
        parts_.state->readerMode && skinInForce_ != online::kNoSkin && !frame_->shown())
        getimage(skinInForce_, QString());
    // The event is never consumed; the window still handles it as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
