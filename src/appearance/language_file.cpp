/*
 * Applies a GBK INI language file on top of an existing message table and caption set.
 * applyLanguageText parses the text, sets the foreign caption, then walks fixed sections. Numbered
 * keys go into the captions, the messages or the returned control list. Menu and password keys
 * overwrite only entries the captions already hold. loadlang only reads the file and hands the
 * text on, so the same work can run over text in memory.
 */
#include "appearance/language_file.h"

#include <string>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/version.h"

namespace fs = std::filesystem;

namespace qk::appearance {
namespace {

using Prop = ControlText::Property;

// Reads "<prefix>1".."<prefix><count>" of a section and hands each present value on.
template <typename F>
void forNumberedKeys(const IniFile& ini, const char* section, const char* prefix, int count, F f) {
    // A missing section is skipped. Within a present section each key is tested with hasKey, so a
    // key that is present with an empty value still replaces the text with an empty one.
    if (!ini.hasSection(section)) return;
    for (int n = 1; n <= count; ++n) {
        std::string key = prefix + std::to_string(n);
        if (ini.hasKey(section, key)) f(n, ini.value(section, key));
    }
}

void readMenu(const IniFile& ini, const char* section,
              std::vector<std::pair<std::string, std::string>>& menu) {
    for (auto& [name, caption] : menu)
        caption = ini.value(section, name, caption);
}

} // namespace

LanguageResult applyLanguageText(std::string_view iniText, MessageTable& messages,
                                 Captions& captions) {
    LanguageResult r;
    r.loaded = true;
    const IniFile ini = IniFile::parse(iniText);
    // This is set before any key is read and whatever the file holds, so even an empty file
    // switches the caption.
    messages.setCaption(std::string(kForeignAppTitle) + " " + kVersion);

    forNumberedKeys(ini, "PageControl", "TabSheet", 4, [&](int n, std::string v) {
        captions.tabs[static_cast<std::size_t>(n - 1)] = v;
    });
    // Hints never go into Captions: every present key from 1 to 105 becomes a Hint entry in the
    // control list.
    forNumberedKeys(ini, "SButtonHint", "SpeedButton", 105, [&](int n, std::string v) {
        r.controls.push_back({"SpeedButton" + std::to_string(n), Prop::Hint, std::move(v)});
    });
    forNumberedKeys(ini, "SButtonCa", "SpeedButton", Captions::kToolbarSlots,
                    [&](int n, std::string v) {
                        // A slot that already has text (a built-in caption, when `captions` came
                        // from defaults()) is replaced in place, so assignments() carries the new
                        // text. A slot without text gets no caption entry, so its text goes to the
                        // control list instead.
                        std::string& slot = captions.toolbar[static_cast<std::size_t>(n)];
                        if (!slot.empty())
                            slot = std::move(v);
                        else
                            r.controls.push_back(
                                {"SpeedButton" + std::to_string(n), Prop::Caption, std::move(v)});
                    });
    // These sections' texts have no place in Captions. Key n becomes a caption for the control
    // named prefix plus n; for example, key Button3 of section ButtonCa goes to the control
    // Button3.
    const struct {
        const char* section;
        const char* prefix;
        int count;
    } plain[] = {
        {"ColorButtonCa", "ColorButton", 27}, {"ButtonCa", "Button", 53}, {"LableCa", "Label", 53}};
    for (const auto& p : plain)
        forNumberedKeys(ini, p.section, p.prefix, p.count, [&](int n, std::string v) {
            r.controls.push_back({p.prefix + std::to_string(n), Prop::Caption, std::move(v)});
        });

    forNumberedKeys(ini, "USERTS", "mstsarr", MessageTable::kSlots, [&](int n, std::string v) {
        // '|' (0x7C) can be the second byte of a GBK character; only whole ones become breaks.
        std::string text = gbk::replaceAll(v, "|", "\n");
        // The INI reader drops trailing blanks; this text is followed by a count.
        if (n == 107) text += ' ';
        messages.set(n, std::move(text));
    });

    // readMenu looks up only object names already in the menu, using the current caption as the
    // default. Unknown keys in POPMENU1 and POPMENU2 are therefore ignored, and missing keys keep
    // their text.
    readMenu(ini, "POPMENU1", captions.catalogMenu);
    readMenu(ini, "POPMENU2", captions.contentMenu);

    captions.readingPasswordTitle = ini.value("BLSTR", "readtsmm", captions.readingPasswordTitle);
    captions.entryPasswordTitle = ini.value("BLSTR", "mltsmm", captions.entryPasswordTitle);
    captions.bookPasswordTitle = ini.value("BLSTR", "openbtsmm", captions.bookPasswordTitle);
    return r;
}

LanguageResult loadlang(const fs::path& file, MessageTable& messages, Captions& captions) {
    std::error_code ec;
    std::string text;
    // A missing or unreadable file gives a LanguageResult with loaded false and leaves both tables
    // as they were.
    if (!fs::is_regular_file(file, ec) || !fileutil::readFile(file, text)) return {};
    return applyLanguageText(text, messages, captions);
}

} // namespace qk::appearance
