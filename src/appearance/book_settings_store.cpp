/*
 * Reads and writes one book's settings through SettingDef descriptions, each naming where a value
 * lives: the display or start record (held in memory as byte strings), an INI key, a file in the
 * book folder, the version information, the user's custom-skin choice or an about picture. value()
 * renders every setting as GBK text. set() parses text back, validating, clamping and routing it.
 * Record writes only mark the record changed, while INI, file and picture writes happen at once.
 * save() writes only the records marked changed.
 */
#include "appearance/book_settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "appearance/about_info.h"
#include "appearance/custom_skin_choice.h"
#include "appearance/dialog_pictures.h"
#include "shell/delphi_time.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/safe_path.h"
#include "shell/start_settings.h"

namespace fs = std::filesystem;

namespace qk::appearance {
namespace {

// The dialogs' number fields: blanks around, an optional sign, decimal digits.
std::optional<long long> number(std::string_view text) {
    std::string t = gbk::trim(text);
    // from_chars rejects a leading '+', so it is dropped first; " +42 " gives 42, "-7" gives -7,
    // and "4.5" or blank gives nullopt.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    long long n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return n;
}

std::optional<bool> flagValue(std::string_view text) {
    // Matching ignores case; any other word gives nullopt, so set reports an error rather than
    // guessing.
    const std::string t = gbk::lower(gbk::trim(text));
    if (t == "1" || t == "true" || t == "on" || t == "yes") return true;
    if (t == "0" || t == "false" || t == "off" || t == "no") return false;
    return std::nullopt;
}

// "#RRGGBB" or a decimal Windows colour value.
std::optional<std::uint32_t> colorValue(std::string_view text) {
    const std::string t = gbk::trim(text);
    if (t.size() == 7 && t[0] == '#') {
        std::uint32_t rgb = 0;
        // Example: "#FF8000" parses to 0xFF8000 and is split into red 255, green 128 and blue 0
        // for winRgb.
        auto [p, ec] = std::from_chars(t.data() + 1, t.data() + 7, rgb, 16);
        if (ec != std::errc() || p != t.data() + 7) return std::nullopt;
        return winRgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb));
    }
    auto n = number(t);
    // A decimal value is taken as an already stored colour number and must lie in 0..0xFFFFFF.
    if (!n || *n < 0 || *n > 0xFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

std::string hexColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    char buf[8];
    // The buffer of 8 holds '#', six hex digits and the terminator.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
    return buf;
}

std::string readAll(const fs::path& file) {
    std::string s;
    // A failed read gives empty text, which the constructor treats as too short.
    if (!fileutil::readFile(file, s)) s.clear();
    return s;
}

fs::path iniPath(const fs::path& folder, const SettingDef& d) {
    return folder / fs::path(d.iniFile);
}

// A stored picture path names its file by the name part inside "db/pic/"; nothing outside it
// is ever deleted.
void deleteStoredPicture(const fs::path& picFolder, std::string_view storedGbk) {
    // Example: "D:\pics\windowtb.bmp" removes db/pic/windowtb.bmp; a name that isPlainRelative
    // rejects removes nothing.
    std::string name(storedGbk);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty() || !safepath::isPlainRelative(name)) return;
    fileutil::removeQuietly(picFolder / safepath::fromGbk(name));
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // equivalent returns false with ec set when either path is missing, so the lexical comparison
    // still catches equal spellings.
    return fs::equivalent(a, b, ec) || a.lexically_normal() == b.lexically_normal();
}

} // namespace

bool refusedBookName(std::string_view nameGbk) {
    const std::string t = gbk::trim(nameGbk);
    // The comparison is done in GBK because the stored and entered text is GBK.
    return t.empty() || t == gbk::fromUtf8(kDefaultBookNameUtf8);
}

std::string bookNameRefusalUtf8() {
    return "请输入书名！";
}

std::string pictureExtension(std::string_view base, std::string_view fileNameGbk) {
    const std::string lower = gbk::lower(fileNameGbk);
    // The extension is every listed suffix found anywhere in the lower-cased name, in list order.
    // Example: "a.jpg.bmp" gives ".bmp.jpg", "photo.png" gives "", and qkbkimage never gets
    // ".swf".
    if (base == "windowtb" || base == "qkbkimage") {
        std::string ext;
        for (const char* e : {".bmp", ".jpg", ".gif", ".swf"}) {
            if (base == "qkbkimage" && std::string_view(e) == ".swf") continue;
            if (lower.find(e) != std::string::npos) ext += e;
        }
        return ext;
    }
    // Other bases take the real extension of the last path component, with its case kept.
    std::string name(fileNameGbk);
    std::replace(name.begin(), name.end(), '\\', '/');
    return safepath::toGbk(safepath::fromGbk(name).extension());
}

PictureResult storePicture(const fs::path& bookFolder, std::string_view base,
                           std::string_view chosenGbk, std::string_view storedGbk) {
    const fs::path pic = bookFolder / "db" / "pic";
    const std::string chosen = gbk::trim(chosenGbk);
    // If the choice equals the stored one, the stored value is returned untouched. Otherwise every
    // qkbkimage .bmp, .jpg and .gif is removed first, even for an empty choice, so at most one
    // background file remains.
    if (base == "qkbkimage") {
        // The page background stays while the choice is the stored one.
        if (!chosen.empty() && chosen == gbk::trim(storedGbk)) return {{}, std::string(storedGbk)};
        for (const char* e : {".bmp", ".jpg", ".gif"})
            fileutil::removeQuietly(pic / (std::string("qkbkimage") + e));
    }
    if (chosen.empty()) {
        // An empty choice deletes the stored picture and gives an empty key value.
        deleteStoredPicture(pic, storedGbk);
        return {{}, {}};
    }
    const fs::path source = safepath::fromGbk(chosen);
    const fs::path target =
        pic / safepath::fromGbk(std::string(base) + pictureExtension(base, chosen));
    // This is checked before deleting: if the user picked the very file in db/pic, deleting the
    // stored picture first would destroy the source.
    const bool same = sameFile(source, target);
    if (!same) deleteStoredPicture(pic, storedGbk);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return {Status::error("no such picture file: " + source.string()), {}};
    if (!same) {
        fileutil::ensureDir(pic);
        std::string data;
        if (!fileutil::readFile(source, data))
            return {Status::error("cannot read " + source.string()), {}};
        if (Status st = fileutil::writeFileAtomic(target, data); !st) return {st, {}};
    }
    // The key value is the full target path in GBK.
    return {{}, safepath::toGbk(target)};
}

BookSettingsStore::BookSettingsStore(fs::path bookFolder) : folder_(std::move(bookFolder)) {
    // The display record is built from the INI files on load; save decodes it back.
    display_ = encodeDisplaySettings(readsoftinis(displaySettingsFile(folder_)));
    std::string start = readAll(startSettingsFile(folder_));
    // A start file of at least kSize bytes is used with the extra bytes dropped. A shorter or
    // missing file gets fresh start settings for now, marked changed so the first save writes
    // them.
    if (start.size() >= StartSettings::kSize) {
        start_ = start.substr(0, StartSettings::kSize);
    } else {
        start_ = encodeStartSettings(newBookStartSettings(dtime::now()));
        startChanged_ = true;
    }
}

std::string BookSettingsStore::value(const SettingDef& d) const {
    if (d.store == SettingStore::VersionInfo)
        return versionInfo_ ? versionInfo_->value(d.iniKey) : std::string();
    if (d.store == SettingStore::UserSkin) {
        if (userSettings_.empty()) return {};
        // Gives the kept custom skin file's path, or empty when no user folder is set or no skin
        // is kept.
        auto kept = customSkinChoice(userSettings_ / d.iniFile);
        return kept ? safepath::toGbk(kept->file) : std::string();
    }
    if (d.store == SettingStore::File) {
        const fs::path file = folder_ / fs::path(d.iniFile);
        std::error_code ec;
        // The value is the file's own path while it exists, and empty otherwise.
        return fs::is_regular_file(file, ec) ? safepath::toGbk(file) : std::string();
    }
    if (d.store == SettingStore::Ini) {
        return readinifile(iniPath(folder_, d), d.section, d.iniKey, d.defaultText);
    }
    // Every remaining store is a record read at d.offset.
    RecordReader r(record(d.store));
    const std::size_t o = d.offset;
    switch (d.kind) {
    case SettingKind::Flag:
        // Flag is on at byte 1, InverseFlag at byte 0 and ElevenFlag at byte 11; e.g. byte 5 reads
        // "0" for all three.
        return r.u8(o) == 1 ? "1" : "0";
    case SettingKind::InverseFlag:
        return r.u8(o) == 0 ? "1" : "0";
    case SettingKind::ElevenFlag:
        return r.u8(o) == 11 ? "1" : "0";
    case SettingKind::Byte:
    case SettingKind::Choice: {
        const int v = r.u8(o);
        // A stored 0 is shown as the definition's default text when there is one, so 0 and the
        // default read alike.
        if (v == 0 && *d.defaultText) return d.defaultText;
        return std::to_string(v);
    }
    case SettingKind::Int32: {
        const std::int32_t v = r.i32(o);
        // HomeEntry is stored zero-based and shown one-based, e.g. 0 shows "1"; the widening keeps
        // INT32_MAX + 1 from overflowing.
        if (d.clamp == Clamp::HomeEntry) return std::to_string(static_cast<long long>(v) + 1);
        return std::to_string(v);
    }
    case SettingKind::Color: {
        const std::uint32_t c = r.u32(o);
        // The low byte is red: a stored 0x0080FF shows as "#FF8000".
        return hexColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    case SettingKind::RgbBytes:
        return hexColor(r.u8(o), r.u8(o + 1), r.u8(o + 2));
    case SettingKind::Text:
    case SettingKind::RecordPicture: {
        std::string s = r.str(o, d.width);
        // Unlike the number case, an empty text's default is converted from UTF-8 to GBK.
        if (s.empty() && *d.defaultText) return gbk::fromUtf8(d.defaultText);
        return s;
    }
    case SettingKind::IniText:
    case SettingKind::IniPicture:
    case SettingKind::CatalogIcon:
    case SettingKind::ButtonPicture:
    case SettingKind::AboutPicture:
        // These kinds give empty text when their definition names a record store.
        break;
    }
    return {};
}

void BookSettingsStore::writeNumber(const SettingDef& d, long long n) {
    // Int32 is written as four bytes and every other kind as one byte, keeping the low 8 bits; a
    // Start write marks start_ and any other store marks display_.
    auto put = [&](SettingStore s, std::size_t off) {
        RecordWriter w(record(s));
        if (d.kind == SettingKind::Int32)
            w.i32(off, static_cast<std::int32_t>(n));
        else
            w.u8(off, static_cast<std::uint8_t>(n));
        (s == SettingStore::Start ? startChanged_ : displayChanged_) = true;
    };
    put(d.store, d.offset);
    // A zero mirrorOffset means no mirror; otherwise the same number is written into the mirror
    // record too.
    if (d.mirrorOffset) put(d.mirrorStore, d.mirrorOffset);
}

Status BookSettingsStore::setRecord(const SettingDef& d, std::string_view v) {
    const std::size_t o = d.offset;
    switch (d.kind) {
    case SettingKind::Flag:
    case SettingKind::InverseFlag:
    case SettingKind::ElevenFlag: {
        auto f = flagValue(v);
        if (!f) return Status::error("a flag is 1 or 0");
        // Example: "on" stores 1 for Flag, 0 for InverseFlag and 11 for ElevenFlag.
        long long stored = d.kind == SettingKind::Flag          ? (*f ? 1 : 0)
                           : d.kind == SettingKind::InverseFlag ? (*f ? 0 : 1)
                                                                : (*f ? 11 : 0);
        writeNumber(d, stored);
        return {};
    }
    case SettingKind::Choice: {
        auto n = number(v);
        if (!n || std::find(d.choices.begin(), d.choices.end(), *n) == d.choices.end())
            return Status::error("not one of the values this setting takes");
        writeNumber(d, *n);
        // The display choice at offset 727 is also copied to "btimgpo" of section "pic" in
        // db/setinifile.ini, written at once rather than on save.
        if (d.offset == 727 && d.store == SettingStore::Display)
            writeinifile(folder_ / "db" / "setinifile.ini", "pic", "btimgpo", std::to_string(*n));
        return {};
    }
    case SettingKind::Byte:
    case SettingKind::Int32: {
        auto n = number(v);
        // Unreadable text becomes 0 unless the clamp below decides otherwise.
        long long stored = n.value_or(0);
        switch (d.clamp) {
        case Clamp::ScrollSpeed:
            // Example: blank gives 25 and "500" gives 200; there is no lower bound here, but the
            // Byte clamp below turns "-5" into 0.
            stored = !n ? 25 : std::min(*n, 200LL);
            break;
        case Clamp::HomeEntry:
            // Example: "3" stores 2, while "0", a negative number or blank stores 0.
            stored = (!n || *n <= 0) ? 0 : *n - 1;
            break;
        case Clamp::PageTurnTime:
            // Example: "1" becomes 2, "150" becomes 120, "-3" becomes 0 and blank becomes 0.
            stored = !n ? 0 : *n > 120 ? 120 : *n == 1 ? 2 : std::max(*n, 0LL);
            break;
        case Clamp::KeepOnError:
            // Unreadable text leaves the stored value as it is and reports success.
            if (!n) return {};
            break;
        case Clamp::Transition:
            // Only numbers that transitionCaptionIndex knows are accepted.
            if (!n || transitionCaptionIndex(static_cast<int>(*n)) < 0)
                return Status::error("not a stored transition number (0-10, 12-21, 50)");
            break;
        case Clamp::Margin:
        case Clamp::None:
            break;
        }
        // Byte values are clamped to 0..255 and everything to the int32 range, so the cast in put
        // stays in range; "99999999999" as Int32 stores 2147483647.
        if (d.kind == SettingKind::Byte) stored = std::clamp(stored, 0LL, 255LL);
        stored = std::clamp<long long>(stored, INT32_MIN, INT32_MAX);
        writeNumber(d, stored);
        return {};
    }
    case SettingKind::Color: {
        auto c = colorValue(v);
        if (!c) return Status::error("a colour is #RRGGBB");
        // The colour goes in as one four-byte value; RgbBytes below splits it into three bytes,
        // red first.
        RecordWriter(record(d.store)).u32(o, *c);
        displayChanged_ = true;
        return {};
    }
    case SettingKind::RgbBytes: {
        auto c = colorValue(v);
        if (!c) return Status::error("a colour is #RRGGBB");
        RecordWriter w(record(d.store));
        w.u8(o, *c & 0xFF);
        w.u8(o + 1, (*c >> 8) & 0xFF);
        w.u8(o + 2, (*c >> 16) & 0xFF);
        displayChanged_ = true;
        return {};
    }
    case SettingKind::Text: {
        // The start record's text at offset 443 is checked as the book name; a blank or default
        // name is refused with the dialog's message.
        if (d.store == SettingStore::Start && d.offset == 443 && refusedBookName(v))
            return Status::error(bookNameRefusalUtf8());
        RecordWriter(record(d.store)).str(o, d.width, v);
        (d.store == SettingStore::Start ? startChanged_ : displayChanged_) = true;
        return {};
    }
    case SettingKind::RecordPicture: {
        // The current path is read so storePicture can delete it when it is replaced.
        const std::string stored = RecordReader(record(d.store)).str(o, d.width);
        PictureResult r = storePicture(folder_, d.pictureBase, v, stored);
        // On failure the record keeps its old path.
        if (!r.status) return r.status;
        RecordWriter(record(d.store)).str(o, d.width, r.keyValue);
        displayChanged_ = true;
        return {};
    }
    case SettingKind::IniText:
    case SettingKind::IniPicture:
    case SettingKind::CatalogIcon:
    case SettingKind::ButtonPicture:
    case SettingKind::AboutPicture:
        break;
    }
    // Reached only by the INI and file kinds, which have no record form.
    return Status::error("not a record setting");
}

Status BookSettingsStore::setVersionInfoValue(const SettingDef& d, std::string_view v) {
    if (!versionInfo_) return Status::error("no version information file");
    // The file version of book programs is the book version.
    const SettingDef* version = findSetting("start:572");
    return versionInfo_->write(
        {{d.iniKey, gbk::cut(v, d.width)}, {kFileVersionKey, version ? value(*version) : ""}});
}

Status BookSettingsStore::setPictureFile(const SettingDef& d, std::string_view v) {
    // The target is a fixed path inside the book folder, and a blank choice removes it.
    const fs::path target = folder_ / fs::path(d.iniFile);
    const std::string chosen = gbk::trim(v);
    if (chosen.empty()) {
        fileutil::removeQuietly(target);
        return {};
    }
    const fs::path source = safepath::fromGbk(chosen);
    // Choosing the file already in place does nothing.
    if (sameFile(source, target)) return {};
    std::string bytes;
    if (!fileutil::readFile(source, bytes)) return Status::error("cannot read " + source.string());
    // bmpSize reads the bytes as a BMP, so any other format gives no size.
    const auto size = bmpSize(bytes);
    // A catalog icon of a refused size gets the refusal message and leaves the existing file. A
    // button picture of another height removes the existing target and reports success.
    if (d.kind == SettingKind::CatalogIcon) {
        if (!size || !catalogIconSizeAccepted(size->first, size->second))
            return Status::error(catalogIconRefusalUtf8());
    } else if (!size || !toolButtonPictureKept(size->second)) {
        // A button picture of another height is not kept.
        fileutil::removeQuietly(target);
        return {};
    }
    fileutil::ensureDir(target.parent_path());
    return fileutil::writeFileAtomic(target, bytes);
}

Status BookSettingsStore::set(const SettingDef& d, std::string_view valueGbk) {
    // Dispatch order: version information, files, user skin, about pictures, then records, and INI
    // keys last.
    if (d.store == SettingStore::VersionInfo) return setVersionInfoValue(d, valueGbk);
    if (d.store == SettingStore::File) return setPictureFile(d, valueGbk);
    if (d.store == SettingStore::UserSkin) {
        if (gbk::trim(valueGbk).empty()) {
            // No custom skin chosen any more.
            if (!userSettings_.empty())
                for (const char* key : {"pffile", "pfdata", "pfname"})
                    writeinifile(userSettings_ / d.iniFile, "pf", key, "");
            return {};
        }
        if (userSettings_.empty()) return Status::error("no user settings folder");
        // Choosing the file also selects skin 20, as the dialog does.
        if (Status st =
                chooseCustomSkin(userSettings_ / d.iniFile, safepath::fromGbk(gbk::trim(valueGbk)));
            !st)
            return st;
        // Selecting skin 20 goes back through set, so it marks the display record changed, and its
        // error is returned.
        if (const SettingDef* skin = findSetting("display:1040")) return set(*skin, "20");
        return {};
    }
    if (d.kind == SettingKind::AboutPicture) {
        const AboutPicture which =
            std::string_view(d.iniKey) == "aboutpic1" ? AboutPicture::Header : AboutPicture::Logo;
        if (gbk::trim(valueGbk).empty()) {
            deleteAboutPicture(folder_, which);
            return {};
        }
        const fs::path chosen = safepath::fromGbk(gbk::trim(valueGbk));
        // Choosing the picture already stored does nothing.
        if (sameFile(chosen, aboutPicture(folder_, which))) return {};
        return storeAboutPicture(folder_, which, chosen);
    }
    if (d.store != SettingStore::Ini) return setRecord(d, valueGbk);
    const fs::path file = iniPath(folder_, d);
    if (d.kind == SettingKind::IniPicture) {
        // INI pictures work like record pictures: the stored path is read from the INI and the new
        // key value is written back at once.
        PictureResult r =
            storePicture(folder_, d.pictureBase, valueGbk, readinifile(file, d.section, d.iniKey));
        if (!r.status) return r.status;
        valueGbk = r.keyValue;
        if (!writeinifile(file, d.section, d.iniKey, r.keyValue))
            return Status::error("cannot write " + file.string());
        return {};
    }
    // Plain INI settings are written as given, without validation.
    if (!writeinifile(file, d.section, d.iniKey, valueGbk))
        return Status::error("cannot write " + file.string());
    return {};
}

void BookSettingsStore::storeBookDialogState(const WindowPlacement& window) {
    StartSettings placed;
    // The placement is converted through a StartSettings, and only its four window fields are
    // copied into start_.
    storeWindowPlacement(placed, window);
    RecordWriter w(start_);
    w.i32(StartSettings::Offsets::windowLeft, placed.windowLeft);
    w.i32(StartSettings::Offsets::windowTop, placed.windowTop);
    w.i32(StartSettings::Offsets::windowWidth, placed.windowWidth);
    w.i32(StartSettings::Offsets::windowHeight, placed.windowHeight);
    // Bytes 226 and 227 of the start record are zeroed; like the window fields, they reach disk on
    // save.
    w.u8(226, 0);
    w.u8(227, 0);
    startChanged_ = true;
}

Status BookSettingsStore::save() {
    if (displayChanged_) {
        // Each flag is cleared only after its write succeeds, so a failed save writes that record
        // again next time.
        if (Status st = savesoftinis(decodeDisplaySettings(display_), folder_); !st) return st;
        displayChanged_ = false;
    }
    if (startChanged_) {
        if (Status st = fileutil::writeFileAtomic(startSettingsFile(folder_), start_); !st)
            return st;
        startChanged_ = false;
    }
    return {};
}

} // namespace qk::appearance
