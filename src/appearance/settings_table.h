#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Every setting of the software and book settings dialogs: where it is stored (a field of the
// display or start settings record, or an INI key of the book folder), how its value is
// written, and its clamps and defaults. The dialogs and `qkb settings` both go through
// BookSettingsStore with this table, so the two can never store a value differently.
namespace qk::appearance {

// VersionInfo: section "softinfo" of the home folder's "qksoftinfo.ini", reached through
// VersionInfoAccess.
// File: a picture file of the book folder named by `iniFile`.
// UserSkin: the user's custom skin choice ("inipz.ini" of the settings folder).
enum class SettingStore { Display, Start, Ini, VersionInfo, File, UserSkin };

enum class SettingKind {
    Flag,          // byte 1 when on
    InverseFlag,   // byte 0 when on
    ElevenFlag,    // byte 11 when on ("26.不显示登录框直接登录")
    Byte,          // number 0..255
    Int32,         // number
    Color,         // 4-byte Windows colour 0x00BBGGRR, shown "#RRGGBB"
    RgbBytes,      // three bytes red, green, blue, shown "#RRGGBB"
    Text,          // length-prefixed GBK string cut to `width` bytes
    Choice,        // one of `choices`
    IniText,       // INI value as typed (cut to `width` bytes when set)
    IniPicture,    // INI path of a picture copied into "db/pic/" under a fixed base name
    RecordPicture, // record path of a picture copied into "db/pic/" (the drop window's)
    CatalogIcon,   // a 16 x 16 BMP copied to `iniFile` ("db/mlfiles/N.bmp")
    ButtonPicture, // a BMP copied to `iniFile` ("db/btpic/…") when 16 to 32 pixels high
    AboutPicture   // INI path of an about picture copied into the about folder
};

// How a typed number becomes the stored one.
enum class Clamp {
    None,
    ScrollSpeed,  // not a number 25, above 200 200
    HomeEntry,    // shown N stored N-1; not a number or below 0 stores 0
    PageTurnTime, // above 120 120, 1 becomes 2, not a number 0
    Margin,       // capped at 255, not a number 0
    KeepOnError,  // not a number leaves the stored value
    Transition    // stored numbers 0-10, 12-21 and 50; 11 is never stored
};

struct SettingDef {
    const char* key;     // "display:740", "start:229", "db/txtinifile.ini[txt]bttxt"
    const char* caption; // UTF-8, as the dialog shows it
    SettingStore store;
    SettingKind kind;
    std::size_t offset = 0; // record field
    std::size_t width = 0;  // text capacity in bytes
    Clamp clamp = Clamp::None;
    const char* iniFile = nullptr; // relative to the book folder, "/" separated
    const char* section = nullptr;
    const char* iniKey = nullptr;
    const char* defaultText = ""; // INI default shown; for records the shown value of 0
    const char* pictureBase = nullptr;
    // A second record field written with the same value (start record copies).
    SettingStore mirrorStore = SettingStore::Display;
    std::size_t mirrorOffset = 0;
    std::span<const int> choices = {};
    bool software = true; // the software dialog's; false for the book dialog's
    bool secret = false;  // printed masked by `list`
};

std::span<const SettingDef> settingTable();
// Nullptr when the key is not in the table.
const SettingDef* findSetting(std::string_view key);

// The transition list: caption index 0..20 to the stored number (11..20 store one more);
// index 21 is "随机效果" (50).
int transitionStoredNumber(int captionIndex);
// The caption index of a stored number; -1 when none has it.
int transitionCaptionIndex(int storedNumber);
inline constexpr int kTransitionRandom = 50;
inline constexpr int kTransitionCaptions = 22;
// UTF-8 caption of the list entry.
const char* transitionCaption(int captionIndex);

// The book name the dialog starts with; refused as a name.
inline constexpr const char* kDefaultBookNameUtf8 = "在线电子书";
inline constexpr const char* kDefaultBookVersion = "1.0.0.0";
// The table key of the book name ("20.书  名").
inline constexpr const char* kBookNameSetting = "start:443";

} // namespace qk::appearance
