#pragma once

#include <QIcon>
#include <array>
#include <filesystem>

// The catalog's image list: 0-36 as the record's image indexes use them (1 branch, 2 leaf,
// 3-12 the built-in icons, 13-21 content kinds, 22-36 the book's own pictures) and 37 for a
// marked entry. Pictures are drawn at first use; the book's own come from its "db/mlfiles".
namespace qk::ui {

class CatalogIcons {
public:
    static constexpr int kCount = 43;

    static CatalogIcons& instance();

    QIcon icon(int imageIndex) const;
    // Loads the book's pictures "11.bmp" .. "20.bmp" as images 22..31 (missing ones are drawn).
    void loadBookPictures(const std::filesystem::path& bookFolder);
    // Whether the book picture of icon number 11..20 exists.
    bool hasBookPicture(int iconNumber) const;
    // The ten built-in pictures drawn again ("初始化").
    void resetBuiltIn();

private:
    CatalogIcons() = default;
    void ensure() const;
    mutable bool drawn_ = false;
    mutable std::array<QIcon, kCount> icons_;
    std::array<bool, 10> bookPictures_{};
};

} // namespace qk::ui
