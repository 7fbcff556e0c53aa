#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"
#include "catalog/properties/property_model.h"

// The entry property panel ("属性(&S)"): fills the model from the current entry's record,
// applies it back with the panel's rules and reports what lies outside the record (link
// data, program link, music) for the content store and the viewers to keep. The UI disables
// the rest of the window while `isOpen()`.
namespace qk::catalog {

struct ApplyContext {
    // Where "outmusic" is written for an outside music address.
    std::filesystem::path tempWorkFolder;
    // Whether a music file (GBK path) exists; unset: the file system is asked.
    std::function<bool(const std::string&)> fileExists;
};

enum class MusicChange { none, set, clear };

struct ApplyResult : EditResult {
    // Link data to store for the entry (the link scheme keeps it): a direct web address (record
    // byte 163 is now 2; the page view shows it) or an outside file (byte 163 now 1).
    std::optional<std::string> webAddress;
    std::optional<std::string> linkedFile;
    // "25.链接外部文件": the program link of this entry (empty = none).
    std::string programLink;
    // "20.当前目录视频、音乐": the music taken over (lower-cased name, or the "outmusic" file).
    MusicChange music = MusicChange::none;
    std::string musicFile;
};

class PropertyPanel {
public:
    // Fills the model from `entry` and opens the panel; with an empty catalog (no
    // entry) the refusal "请先新建目录!".
    EditResult open(CatalogNode* entry, const EntryExtras& extras = {});

    // "确定": checks the two link rules first (a refusal applies nothing and
    // leaves the panel open), then applies every page in the panel's order, marks the catalog
    // changed and closes.
    ApplyResult apply(CatalogBook& book, const ApplyContext& context = {});

    // "关闭": closes without applying.
    void close();

    // Icon buttons "1".."20" and "初始" (0): the number goes into the active icon field; with
    // "5.与显示图标一样" the selected icon follows the display icon.
    void pickIcon(int number);

    bool isOpen() const { return open_; }
    CatalogNode* entry() const { return entry_; }
    PropertyModel& model() { return model_; }
    const PropertyModel& model() const { return model_; }

private:
    bool open_ = false;
    CatalogNode* entry_ = nullptr;
    EntryExtras extras_;
    PropertyModel model_;
};

// The model of one record (what the panel shows).
PropertyModel modelOf(const EntryRecord& record, const EntryExtras& extras = {});

// A level field's text -> 0..255 (not a number: 0; beyond the range: the nearest bound).
std::uint8_t readLevelField(std::string_view text);

} // namespace qk::catalog
