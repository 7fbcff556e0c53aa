#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <filesystem>

#include "appearance/skin_geometry.h"

namespace qk::online {
struct SkinPictures;
}

namespace qk::ui {

// The settings dialog's small preview of a skin (its own `getimage`/`getimagenew`): a window in
// miniature painted with the skin's frame, without touching any window's style.
class SkinPreview : public QWidget {
    Q_OBJECT
public:
    explicit SkinPreview(QWidget* parent = nullptr);

    // Skin `number` of `programFile`'s pack (1-5), or a custom skin file (20); anything else,
    // or a skin that cannot be read, shows the plain miniature.
    void showSkin(int number, const std::filesystem::path& programFile,
                  const std::filesystem::path& customSkinFile = {});
    bool skinShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool take(const online::SkinPictures& skin);

    std::array<QPixmap, 11> pictures_;
    appearance::SkinMetrics metrics_;
    bool shown_ = false;
    bool centreClose_ = false;
};

} // namespace qk::ui
