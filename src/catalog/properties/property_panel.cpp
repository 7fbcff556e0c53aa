/*
 * Fills the panel model from an entry's record and, on apply, checks the two link rules before any
 * write, then writes the pages to the record. Fields with a "with sub entries" box also go to
 * every descendant. Apply then re-derives the images and reports data kept outside the record
 * (link data, program link, music) in the ApplyResult. `open` must come first. A successful apply
 * closes the panel, while a refusal leaves it open and unchanged. An `Applier` remembers whether
 * any change reached the descendants, so the tree is told once, at the end.
 */
#include "catalog/properties/property_panel.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"
#include "catalog/properties/icon_numbers.h"
#include "catalog/properties/property_messages.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

namespace qk::catalog {

namespace {

using RecordFn = std::function<void(EntryRecord&)>;

// Applies a record change to the entry, and with `withSub` to every descendant as well.
class Applier {
public:
    explicit Applier(CatalogNode* entry) : entry_(entry) {}

    // The entry is changed first, then each descendant. `subTouched_` is set by any call with
    // `withSub`, even when the entry has no descendants.
    void apply(bool withSub, const RecordFn& fn) {
        fn(entry_->record());
        if (!withSub) return;
        forEachDescendant(entry_, [&](CatalogNode* n) { fn(n->record()); });
        subTouched_ = true;
    }
    // Tells the tree about every node whose record or image may have changed.
    void notify(CatalogTree& tree) {
        // After any sub-entry change, every node of the subtree (the entry included) is reported;
        // otherwise only the entry is.
        if (subTouched_)
            forEachInSubtree(entry_, [&](CatalogNode* n) { tree.recordChanged(n); });
        else
            tree.recordChanged(entry_);
    }

private:
    CatalogNode* entry_;
    bool subTouched_ = false;
};

bool defaultFileExists(const std::string& gbkPath) {
    std::error_code ec;
    // The `error_code` overload makes a failing path check count as "absent" rather than throw.
    return std::filesystem::exists(safepath::fromGbk(gbkPath), ec);
}

bool hasContent(const EntryRecord& r) {
    // A data length of zero or below counts as an empty entry.
    return r.dataLength() >= 1;
}

} // namespace

// Out-of-range text is clamped by its sign: "300" gives 255, "-5" gives 0, and a 30-digit number
// gives 255. Text that is not wholly a number, such as "12x" or "+5", gives 0.
std::uint8_t readLevelField(std::string_view text) {
    std::string t = gbk::trim(text);
    long long v = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    // An empty text already fails `from_chars` with `invalid_argument`. A partial parse leaves `p`
    // short of `end`.
    if (t.empty() || p != end || ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) return t[0] == '-' ? 0 : 255;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<std::uint8_t>(v);
}

// Record values outside both icon ranges show as icon 0. Flags show as set only when their byte is
// exactly 1, and auto paging is the inverse of byte 90. The web address is shown only for link
// kind 2. Every "with sub entries" box starts unchecked.
PropertyModel modelOf(const EntryRecord& r, const EntryExtras& extras) {
    PropertyModel m;
    m.icons.displayIcon = std::to_string(iconNumberOf(r.imageIndex()));
    m.icons.selectedIcon = std::to_string(iconNumberOf(r.selectedImageIndex()));

    m.rights.readLevel.value = std::to_string(r.readLevel());
    m.rights.editLevel.value = std::to_string(r.editLevel());
    m.rights.copyLevel.value = std::to_string(r.copyLevel());
    m.rights.printLevel.value = std::to_string(r.printLevel());
    m.rights.points.value = std::to_string(r.points());
    m.rights.entryLevel.value = std::to_string(r.entryLevel());

    m.music.hasMusic = !extras.musicFile.empty();
    m.music.musicFile = extras.musicFile;
    m.music.playPreviousMusic = r.playPreviousMusic() == 1;
    m.music.programLink = extras.programLink;
    m.music.entryFilePath = extras.linkedFile;

    // A stored mode above 2 shows as the default mode 0, for example 5 gives 0.
    m.pageTurn.mode = r.pageTurnMode() <= 2 ? r.pageTurnMode() : 0;
    m.pageTurn.nameOnPicture = r.nameOnPageTurn() == 1;
    m.pageTurn.autoPaging = r.noAutoPaging() != 1;

    m.other.expandOnOpen = r.expandOnOpen() == 1;
    m.other.filesLinked = r.filesLinked() == 1;
    m.other.useTemplate = r.useTemplate() == 1;
    m.other.pictureAsPage = r.pictureAsPage() == 1;
    m.other.webAddress = r.linkKind() == 2 ? extras.webAddress : std::string();

    m.info.entryId = r.entryId();
    m.info.created = r.created();
    m.info.modified = r.modified();
    m.info.dataSize = r.dataLength();

    m.document.issuingUnit = r.issuingUnit();
    m.document.documentNumber = r.documentNumber();
    m.document.publishDate = r.publishDate();
    m.document.effectiveDate = r.effectiveDate();
    m.document.fileStatus = r.fileStatus();
    return m;
}

// A null entry is refused and leaves the panel's state as it was. The extras are kept so apply can
// tell a new linked file and a removed music from unchanged ones.
EditResult PropertyPanel::open(CatalogNode* entry, const EntryExtras& extras) {
    if (!entry) return EditResult::refuse(msg::kNoEntries);
    entry_ = entry;
    extras_ = extras;
    model_ = modelOf(entry->record(), extras);
    open_ = true;
    return EditResult::ok(entry);
}

void PropertyPanel::close() {
    open_ = false;
}

// Numbers outside 0..20 are ignored. When the selected field is active, the display field is never
// touched.
void PropertyPanel::pickIcon(int number) {
    if (number < 0 || number > kMaxIconNumber) return;
    std::string text = std::to_string(number);
    if (model_.icons.activeField == IconField::display) {
        model_.icons.displayIcon = text;
        if (model_.icons.selectedSameAsDisplay) model_.icons.selectedIcon = text;
    } else {
        model_.icons.selectedIcon = text;
    }
}

ApplyResult PropertyPanel::apply(CatalogBook& book, const ApplyContext& context) {
    ApplyResult result;
    // The refusal applies when the panel is not open, including after a successful apply or
    // `close`.
    if (!open_ || !entry_) {
        static_cast<EditResult&>(result) = EditResult::refuse(msg::kNoEntries);
        return result;
    }
    CatalogNode* node = entry_;
    EntryRecord& rec = node->record();
    const PropertyModel& m = model_;

    // The link rules first, so a refusal leaves the entry as it was.
    std::string filePath = gbk::trim(m.music.entryFilePath);
    // A linked file counts as new only if its trimmed path differs from the one shown at open, so
    // an unchanged path passes even when the entry has content.
    bool newLinkedFile = !filePath.empty() && filePath != extras_.linkedFile;
    if (newLinkedFile && hasContent(rec)) {
        static_cast<EditResult&>(result) = EditResult::refuse(msg::kOutsideFileNeedsEmptyEntry);
        return result;
    }
    std::string address = gbk::trim(m.other.webAddress);
    // The entry is refused only when it has content and no link yet (kind 0). An entry already of
    // link kind 1 or 2 may take an address.
    if (!address.empty() && rec.linkKind() == 0 && hasContent(rec)) {
        static_cast<EditResult&>(result) = EditResult::refuse(msg::kWebAddressNeedsEmptyEntry);
        return result;
    }

    Applier on(node);
    // 1. Document attributes (the setters cut at 40, 40, 10, 10 and 6 bytes).
    rec.setIssuingUnit(m.document.issuingUnit);
    rec.setDocumentNumber(m.document.documentNumber);
    rec.setPublishDate(m.document.publishDate);
    rec.setEffectiveDate(m.document.effectiveDate);
    rec.setFileStatus(m.document.fileStatus);
    // 2. Linked files inside the entry.
    rec.setFilesLinked(m.other.filesLinked ? 1 : 0);
    // 3. and 4. Link data.
    if (newLinkedFile) {
        // If both a new file and an address are given, the link kind ends as 2, but both result
        // fields are set.
        rec.setLinkKind(1);
        result.linkedFile = filePath;
    }
    if (!address.empty()) {
        rec.setLinkKind(2);
        result.webAddress = address;
    }
    // 5. The program link.
    result.programLink = gbk::trim(m.music.programLink);
    // 6. Levels.
    const RightsPage& lv = m.rights;
    // Each level is parsed once and captured by value, so the entry and its descendants get the
    // same byte. For example, "300" gives 255 everywhere.
    std::uint8_t copy = readLevelField(lv.copyLevel.value);
    std::uint8_t print = readLevelField(lv.printLevel.value);
    std::uint8_t points = readLevelField(lv.points.value);
    std::uint8_t read = readLevelField(lv.readLevel.value);
    std::uint8_t level = readLevelField(lv.entryLevel.value);
    std::uint8_t edit = readLevelField(lv.editLevel.value);
    on.apply(lv.copyLevel.withSubEntries, [=](EntryRecord& r) { r.setCopyLevel(copy); });
    on.apply(lv.printLevel.withSubEntries, [=](EntryRecord& r) { r.setPrintLevel(print); });
    on.apply(lv.points.withSubEntries, [=](EntryRecord& r) { r.setPoints(points); });
    on.apply(lv.readLevel.withSubEntries, [=](EntryRecord& r) { r.setReadLevel(read); });
    on.apply(lv.entryLevel.withSubEntries, [=](EntryRecord& r) { r.setEntryLevel(level); });
    on.apply(lv.editLevel.withSubEntries, [=](EntryRecord& r) { r.setEditLevel(edit); });
    // 7. Page turning and display flags.
    const PageTurnPage& pt = m.pageTurn;
    std::uint8_t mode = pt.mode <= 2 ? pt.mode : 0;
    on.apply(pt.modeWithSub, [=](EntryRecord& r) { r.setPageTurnMode(mode); });
    std::uint8_t name = pt.nameOnPicture ? 1 : 0;
    on.apply(pt.nameWithSub, [=](EntryRecord& r) { r.setNameOnPageTurn(name); });
    // The record keeps the inverse: a checked "auto paging" box stores 0.
    std::uint8_t noPaging = pt.autoPaging ? 0 : 1;
    on.apply(pt.autoPagingWithSub, [=](EntryRecord& r) { r.setNoAutoPaging(noPaging); });
    std::uint8_t prevMusic = m.music.playPreviousMusic ? 1 : 0;
    on.apply(m.music.playPreviousWithSub,
             [=](EntryRecord& r) { r.setPlayPreviousMusic(prevMusic); });
    std::uint8_t pictures = m.other.pictureAsPage ? 1 : 0;
    on.apply(m.other.pictureAsPageWithSub, [=](EntryRecord& r) { r.setPictureAsPage(pictures); });
    std::uint8_t tmpl = m.other.useTemplate ? 1 : 0;
    on.apply(m.other.useTemplateWithSub, [=](EntryRecord& r) { r.setUseTemplate(tmpl); });
    // This flag has no sub-entry box and is written to the entry only.
    rec.setExpandOnOpen(m.other.expandOnOpen ? 1 : 0);
    // 8. Icons; the images follow.
    int displayNo = readIconField(m.icons.displayIcon);
    // With "same as display", the selected field's text is ignored.
    int selectedNo =
        m.icons.selectedSameAsDisplay ? displayNo : readIconField(m.icons.selectedIcon);
    std::uint8_t display = displayIconValue(displayNo);
    // Number 0 gives display value 2 but selected value 0. Number 15 gives 26 for both.
    std::uint8_t selected = selectedIconValue(selectedNo);
    bool iconsSub = m.icons.withSubEntries;
    on.apply(iconsSub, [=](EntryRecord& r) {
        r.setImageIndex(display);
        r.setSelectedImageIndex(selected);
    });
    // A node whose image is `kImageMarked` keeps it. Every other node has its image derived again
    // from the new indexes.
    auto rederive = [](CatalogNode* n) {
        if (n->imageIndex != kImageMarked) deriveImage(n);
    };
    if (iconsSub)
        forEachInSubtree(node, rederive);
    else
        rederive(node);
    // 9. Music or video.
    std::string music = gbk::trim(m.music.musicFile);
    if (m.music.hasMusic && !music.empty()) {
        // Only with a temp folder is an outside address written, as one CRLF-terminated line, to
        // "outmusic". A failed write leaves the music unchanged. Without a temp folder the address
        // is checked like a file name instead.
        if (m.music.musicIsOutsideLink && !context.tempWorkFolder.empty()) {
            std::filesystem::path out = context.tempWorkFolder / msg::kOutMusicFile;
            if (fileutil::writeFileAtomic(out, music + "\r\n")) {
                result.music = MusicChange::set;
                result.musicFile = safepath::toGbk(out);
            }
        } else {
            // A caller-supplied existence check takes precedence over the file system.
            const auto& exists = context.fileExists
                                     ? context.fileExists
                                     : std::function<bool(const std::string&)>(defaultFileExists);
            if (exists(music) || gbk::find(music, "http://") != std::string::npos ||
                gbk::find(music, "www.") != std::string::npos) {
                result.music = MusicChange::set;
                result.musicFile = gbk::lower(music);
            }
        }
    } else if (!m.music.hasMusic && !extras_.musicFile.empty()) {
        // Clearing happens only when the box is unchecked and the entry had music at open. A
        // checked box with an empty name changes nothing.
        result.music = MusicChange::clear;
    }
    // 10. Done.
    on.notify(book.tree);
    savemarkzt(book);
    open_ = false;
    result.outcome = EditOutcome::done;
    // The result names the edited entry even when its descendants changed too.
    result.node = node;
    return result;
}

} // namespace qk::catalog
