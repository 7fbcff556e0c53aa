#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/record_codec.h"

// The 376-byte entry record: one per catalog node, also the unit the server keeps, bookmarks
// copy and category references duplicate. The bytes are the truth; the accessors below name
// the fields and every byte that has no accessor is carried unchanged.
//
// Reading password: the block lives in the record's password area, bytes 96..129, and nowhere
// else: marker at 98 (above 30 = protected), the 30-byte block at 99..128 (the 24-byte block
// of the password routines, then 6 spare bytes), the inherit flag at 129. The protection test,
// the Shift-range marking and the password panel all use these bytes; the document number
// (211..251) is never written by password code.
namespace qk::catalog {

inline constexpr std::size_t kRecordSize = 376;

// Byte offsets of the named fields.
namespace rec {
inline constexpr std::size_t kEntryId = 0; // ShortString[40]
inline constexpr std::size_t kEntryIdMax = 40;
inline constexpr std::size_t kVersion = 41;
inline constexpr std::size_t kCreated = 42; // ShortString[19]
inline constexpr std::size_t kModified = 62;
inline constexpr std::size_t kTimeMax = 19;
inline constexpr std::size_t kDataLength = 84; // int32
inline constexpr std::size_t kPlayPreviousMusic = 89;
inline constexpr std::size_t kNoAutoPaging = 90;
inline constexpr std::size_t kPageTurnMode = 92;
inline constexpr std::size_t kNameOnPageTurn = 95;
inline constexpr std::size_t kPasswordArea = 96; // 34 bytes, 96..129
inline constexpr std::size_t kPasswordAreaSize = 34;
inline constexpr std::size_t kPasswordMarker = 98;
inline constexpr std::size_t kPasswordBlock = 99; // 30 bytes, 99..128
inline constexpr std::size_t kPasswordBlockSize = 30;
inline constexpr std::size_t kPasswordInherit = 129;
inline constexpr std::size_t kCreator = 130; // ShortString[12]
inline constexpr std::size_t kCreatorMax = 12;
inline constexpr std::size_t kReadLevel = 143;
inline constexpr std::size_t kEditLevel = 144;
inline constexpr std::size_t kUseTemplate = 145;
inline constexpr std::size_t kImageIndex = 146;
inline constexpr std::size_t kSelectedImageIndex = 147;
inline constexpr std::size_t kFontSize = 148;  // int32
inline constexpr std::size_t kFontColor = 152; // int32, 0x00BBGGRR
inline constexpr std::size_t kFontStyle = 156; // bit 0 bold, 1 italic, 2 underline, 3 strike
inline constexpr std::size_t kOnServer = 157;
inline constexpr std::size_t kContentKind = 158;
inline constexpr std::size_t kPrintForbidden = 159;
inline constexpr std::size_t kCopyForbidden = 161;
inline constexpr std::size_t kFilesLinked = 162;
inline constexpr std::size_t kLinkKind = 163;
inline constexpr std::size_t kExpandOnOpen = 164;
inline constexpr std::size_t kCopyLevel = 165;
inline constexpr std::size_t kPrintLevel = 166;
inline constexpr std::size_t kPictureAsPage = 167;
inline constexpr std::size_t kWordWrap = 168;
inline constexpr std::size_t kNoDrag = 169;
inline constexpr std::size_t kIssuingUnit = 170; // ShortString[40]
inline constexpr std::size_t kDocumentNumber = 211;
inline constexpr std::size_t kAttributeMax = 40;
inline constexpr std::size_t kPublishDate = 252; // ShortString[10]
inline constexpr std::size_t kEffectiveDate = 263;
inline constexpr std::size_t kDateMax = 10;
inline constexpr std::size_t kFileStatus = 274; // ShortString[6]
inline constexpr std::size_t kFileStatusMax = 6;
inline constexpr std::size_t kSpareText = 281;  // ShortString[40], empty at creation
inline constexpr std::size_t kSpareShort = 322; // ShortString[19], empty at creation
inline constexpr std::size_t kPoints = 342;
inline constexpr std::size_t kEntryLevel = 343;
inline constexpr std::size_t kIsCategory = 344;
inline constexpr std::size_t kIsReference = 345;
inline constexpr std::size_t kSaveCounter = 346;
inline constexpr std::size_t kSubfolder = 347;
inline constexpr std::size_t kSearchOnServer = 348;
inline constexpr std::size_t kRunFlags = 349; // 4 bytes, cleared at every load
inline constexpr std::size_t kRunFlagsSize = 4;
inline constexpr std::size_t kSaveTime = 360;   // double
inline constexpr std::size_t kSearchTime = 368; // double
} // namespace rec

inline constexpr std::uint8_t kCurrentRecordVersion = 3;
// A marker above this value means the entry has a reading password.
inline constexpr std::uint8_t kProtectedMarker = 30;

// Settings a new entry takes from the session that creates it.
struct NewEntryOptions {
    std::string creator;           // login name (GBK), cut to 12 bytes
    std::size_t entriesBefore = 0; // entries already in the catalog (data subfolder rule)
    double now = 0;                // creation time; 0 = the clock
    bool richTextActive = false;   // content kind 0 when the rich-text editor is shown, else 10
    std::uint8_t imageIndex = 0;
    std::uint8_t selectedImageIndex = 0;
};

class EntryRecord {
public:
    using Bytes = std::array<std::uint8_t, kRecordSize>;

    EntryRecord() { bytes_.fill(0); }
    // Copies up to 376 bytes; a shorter source leaves the rest zero, a longer one is cut.
    static EntryRecord fromBytes(std::span<const std::uint8_t> src);
    static EntryRecord fromBytes(std::string_view src);
    // Defaults of a freshly created entry (new entry id, times, password area filler, ...).
    static EntryRecord makeNew(const NewEntryOptions& opt);

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    // Texts are GBK; setters cut at the field's maximum without splitting a character.
    std::string entryId() const { return reader().str(rec::kEntryId, rec::kEntryIdMax); }
    void setEntryId(std::string_view v) { writer().str(rec::kEntryId, rec::kEntryIdMax, v); }
    std::uint8_t version() const { return bytes_[rec::kVersion]; }
    void setVersion(std::uint8_t v) { bytes_[rec::kVersion] = v; }
    std::string created() const { return reader().str(rec::kCreated, rec::kTimeMax); }
    void setCreated(std::string_view v) { writer().str(rec::kCreated, rec::kTimeMax, v); }
    std::string modified() const { return reader().str(rec::kModified, rec::kTimeMax); }
    void setModified(std::string_view v) { writer().str(rec::kModified, rec::kTimeMax, v); }
    // Entry data file length minus 13; 252 = saved without content; 0 = no data file yet.
    std::int32_t dataLength() const { return reader().i32(rec::kDataLength); }
    void setDataLength(std::int32_t v) { writer().i32(rec::kDataLength, v); }

    std::uint8_t playPreviousMusic() const { return bytes_[rec::kPlayPreviousMusic]; }
    void setPlayPreviousMusic(std::uint8_t v) { bytes_[rec::kPlayPreviousMusic] = v; }
    std::uint8_t noAutoPaging() const { return bytes_[rec::kNoAutoPaging]; }
    void setNoAutoPaging(std::uint8_t v) { bytes_[rec::kNoAutoPaging] = v; }
    std::uint8_t pageTurnMode() const { return bytes_[rec::kPageTurnMode]; }
    void setPageTurnMode(std::uint8_t v) { bytes_[rec::kPageTurnMode] = v; }
    std::uint8_t nameOnPageTurn() const { return bytes_[rec::kNameOnPageTurn]; }
    void setNameOnPageTurn(std::uint8_t v) { bytes_[rec::kNameOnPageTurn] = v; }

    // Reading password (see the note at the top of this file).
    std::uint8_t passwordMarker() const { return bytes_[rec::kPasswordMarker]; }
    void setPasswordMarker(std::uint8_t v) { bytes_[rec::kPasswordMarker] = v; }
    bool hasPassword() const { return passwordMarker() > kProtectedMarker; }
    std::span<const std::uint8_t> passwordBlock() const {
        return {bytes_.data() + rec::kPasswordBlock, rec::kPasswordBlockSize};
    }
    std::span<std::uint8_t> passwordBlock() {
        return {bytes_.data() + rec::kPasswordBlock, rec::kPasswordBlockSize};
    }
    std::uint8_t passwordInherit() const { return bytes_[rec::kPasswordInherit]; }
    void setPasswordInherit(std::uint8_t v) { bytes_[rec::kPasswordInherit] = v; }

    std::string creator() const { return reader().str(rec::kCreator, rec::kCreatorMax); }
    void setCreator(std::string_view v) { writer().str(rec::kCreator, rec::kCreatorMax, v); }
    std::uint8_t readLevel() const { return bytes_[rec::kReadLevel]; }
    void setReadLevel(std::uint8_t v) { bytes_[rec::kReadLevel] = v; }
    std::uint8_t editLevel() const { return bytes_[rec::kEditLevel]; }
    void setEditLevel(std::uint8_t v) { bytes_[rec::kEditLevel] = v; }
    std::uint8_t useTemplate() const { return bytes_[rec::kUseTemplate]; }
    void setUseTemplate(std::uint8_t v) { bytes_[rec::kUseTemplate] = v; }
    std::uint8_t imageIndex() const { return bytes_[rec::kImageIndex]; }
    void setImageIndex(std::uint8_t v) { bytes_[rec::kImageIndex] = v; }
    std::uint8_t selectedImageIndex() const { return bytes_[rec::kSelectedImageIndex]; }
    void setSelectedImageIndex(std::uint8_t v) { bytes_[rec::kSelectedImageIndex] = v; }
    std::int32_t fontSize() const { return reader().i32(rec::kFontSize); }
    void setFontSize(std::int32_t v) { writer().i32(rec::kFontSize, v); }
    std::int32_t fontColor() const { return reader().i32(rec::kFontColor); }
    void setFontColor(std::int32_t v) { writer().i32(rec::kFontColor, v); }
    std::uint8_t fontStyle() const { return bytes_[rec::kFontStyle]; }
    void setFontStyle(std::uint8_t v) { bytes_[rec::kFontStyle] = v; }
    std::uint8_t onServer() const { return bytes_[rec::kOnServer]; }
    void setOnServer(std::uint8_t v) { bytes_[rec::kOnServer] = v; }
    std::uint8_t contentKind() const { return bytes_[rec::kContentKind]; }
    void setContentKind(std::uint8_t v) { bytes_[rec::kContentKind] = v; }
    std::uint8_t printForbidden() const { return bytes_[rec::kPrintForbidden]; }
    void setPrintForbidden(std::uint8_t v) { bytes_[rec::kPrintForbidden] = v; }
    std::uint8_t copyForbidden() const { return bytes_[rec::kCopyForbidden]; }
    void setCopyForbidden(std::uint8_t v) { bytes_[rec::kCopyForbidden] = v; }
    std::uint8_t filesLinked() const { return bytes_[rec::kFilesLinked]; }
    void setFilesLinked(std::uint8_t v) { bytes_[rec::kFilesLinked] = v; }
    std::uint8_t linkKind() const { return bytes_[rec::kLinkKind]; }
    void setLinkKind(std::uint8_t v) { bytes_[rec::kLinkKind] = v; }
    std::uint8_t expandOnOpen() const { return bytes_[rec::kExpandOnOpen]; }
    void setExpandOnOpen(std::uint8_t v) { bytes_[rec::kExpandOnOpen] = v; }
    std::uint8_t copyLevel() const { return bytes_[rec::kCopyLevel]; }
    void setCopyLevel(std::uint8_t v) { bytes_[rec::kCopyLevel] = v; }
    std::uint8_t printLevel() const { return bytes_[rec::kPrintLevel]; }
    void setPrintLevel(std::uint8_t v) { bytes_[rec::kPrintLevel] = v; }
    std::uint8_t pictureAsPage() const { return bytes_[rec::kPictureAsPage]; }
    void setPictureAsPage(std::uint8_t v) { bytes_[rec::kPictureAsPage] = v; }
    std::uint8_t wordWrap() const { return bytes_[rec::kWordWrap]; }
    void setWordWrap(std::uint8_t v) { bytes_[rec::kWordWrap] = v; }
    std::uint8_t noDrag() const { return bytes_[rec::kNoDrag]; }
    void setNoDrag(std::uint8_t v) { bytes_[rec::kNoDrag] = v; }

    // The five document attributes.
    std::string issuingUnit() const { return reader().str(rec::kIssuingUnit, rec::kAttributeMax); }
    void setIssuingUnit(std::string_view v) {
        writer().str(rec::kIssuingUnit, rec::kAttributeMax, v);
    }
    std::string documentNumber() const {
        return reader().str(rec::kDocumentNumber, rec::kAttributeMax);
    }
    void setDocumentNumber(std::string_view v) {
        writer().str(rec::kDocumentNumber, rec::kAttributeMax, v);
    }
    std::string publishDate() const { return reader().str(rec::kPublishDate, rec::kDateMax); }
    void setPublishDate(std::string_view v) { writer().str(rec::kPublishDate, rec::kDateMax, v); }
    std::string effectiveDate() const { return reader().str(rec::kEffectiveDate, rec::kDateMax); }
    void setEffectiveDate(std::string_view v) {
        writer().str(rec::kEffectiveDate, rec::kDateMax, v);
    }
    std::string fileStatus() const { return reader().str(rec::kFileStatus, rec::kFileStatusMax); }
    void setFileStatus(std::string_view v) {
        writer().str(rec::kFileStatus, rec::kFileStatusMax, v);
    }

    std::uint8_t points() const { return bytes_[rec::kPoints]; }
    void setPoints(std::uint8_t v) { bytes_[rec::kPoints] = v; }
    std::uint8_t entryLevel() const { return bytes_[rec::kEntryLevel]; }
    void setEntryLevel(std::uint8_t v) { bytes_[rec::kEntryLevel] = v; }
    bool isCategory() const { return bytes_[rec::kIsCategory] == 1; }
    void setCategory(bool v) { bytes_[rec::kIsCategory] = v ? 1 : 0; }
    bool isReference() const { return bytes_[rec::kIsReference] == 1; }
    void setReference(bool v) { bytes_[rec::kIsReference] = v ? 1 : 0; }
    std::uint8_t saveCounter() const { return bytes_[rec::kSaveCounter]; }
    void setSaveCounter(std::uint8_t v) { bytes_[rec::kSaveCounter] = v; }
    std::uint8_t subfolder() const { return bytes_[rec::kSubfolder]; }
    void setSubfolder(std::uint8_t v) { bytes_[rec::kSubfolder] = v; }
    std::uint8_t searchOnServer() const { return bytes_[rec::kSearchOnServer]; }
    void setSearchOnServer(std::uint8_t v) { bytes_[rec::kSearchOnServer] = v; }
    void clearRunFlags();
    double saveTime() const { return reader().f64(rec::kSaveTime); }
    void setSaveTime(double v) { writer().f64(rec::kSaveTime, v); }
    double searchTime() const { return reader().f64(rec::kSearchTime); }
    void setSearchTime(double v) { writer().f64(rec::kSearchTime, v); }

    // Brings a record of an older version up to date, as loading does: version 1 loses its
    // points, versions 1 and 2 lose the two file times; both then carry version 3.
    void upgradeVersion();

    // "3\" for subfolder 3, "" for 0 (stored form); the server form uses '/'.
    std::string subfolderText(char separator = '\\') const;
    // Stored relative name of the entry data file: subfolder text + entry id.
    std::string dataFileName(char separator = '\\') const;

    bool operator==(const EntryRecord& other) const { return bytes_ == other.bytes_; }

private:
    RecordReader reader() const { return RecordReader(std::span<const std::uint8_t>(bytes_)); }
    RecordWriter writer() { return RecordWriter(std::span<std::uint8_t>(bytes_)); }
    Bytes bytes_;
};

// A new entry id: a GUID text with braces, 38 characters, upper-case hex.
std::string newEntryId();

// Data subfolder of a new entry: entries already in the catalog / 500, halves to even, + 1.
std::uint8_t subfolderForNewEntry(std::size_t entriesBefore);

} // namespace qk::catalog
