/*
 * Holds the drop window's decisions with no window calls: alpha to opacity, the import order of
 * dropped paths, the window's place clamped to the screen, clipboard de-duplication, colour labels
 * and the program-wide key filter. Only ClipboardMemory keeps state between calls, and filterKey
 * may clear FilterState::printAllowance.
 */
#include "import/drop/drop_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "shell/gbk.h"

namespace qk::import::drop {

double opacityOf(int alpha) {
    // Alpha is clamped before dividing: 300 gives 1.0 and 120 gives about 0.47.
    return std::clamp(alpha, 0, 255) / 255.0;
}

std::vector<std::string> dropQueue(const std::vector<std::string>& paths) {
    std::vector<std::string> others, pages;
    for (const std::string& p : paths) {
        std::string cut = p.substr(0, 254);
        (gbk::lower(cut).find(".htm") != std::string::npos ? pages : others)
            .push_back(std::move(cut));
    }
    others.insert(others.end(), pages.begin(), pages.end());
    return others;
}

Rect creationPlace(int screenWidth, int r1, int r2, int width, int height) {
    return {screenWidth - 3 * r1 - 180, 30 + r2, width, height};
}

std::optional<int> settingInt(std::string_view text) {
    const std::string t = gbk::trim(text);
    int v = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    // Surrounding blanks are trimmed, but any other extra text fails: " 42 " gives 42, while
    // "42px" and "" give nothing.
    if (t.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

Rect placeFromSettings(const StoredPlace& s, const Rect& current, int screenWidth, int screenHeight,
                       int taskBar, int r, int r2) {
    Rect out = current;
    if (s.top) out.top = *s.top + 3 * r;
    if (s.left) out.left = *s.left + r2;
    if (s.height) out.height = *s.height;
    if (s.width) out.width = *s.width;
    // With screen height 1080, height 600 and task bar 40, the top is at most 430. A window taller
    // than the screen gets top 0.
    out.top = std::max(0, std::min(out.top, screenHeight - out.height - taskBar - 10));
    out.left = std::max(0, std::min(out.left, screenWidth - out.width - 20));
    return out;
}

bool ClipboardMemory::take(std::string_view textGbk) {
    const std::string t = gbk::trim(textGbk);
    if (t.empty() || t == last_) return false;
    last_ = t;
    return true;
}

ColourLabels colourLabels(int red, int green, int blue) {
    char hex[8];
    // Masking keeps each hex part to two digits, while the decimal labels stay unmasked: red 300
    // gives "R=300" and hex "2C".
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", red & 255, green & 255, blue & 255);
    return {"R=" + std::to_string(red), "G=" + std::to_string(green), "B=" + std::to_string(blue),
            std::string("$") + hex};
}

KeyAction filterKey(const KeyPress& k, FilterState& s) {
    // Reading keys turn pages while a reader reads the catalog.
    if (s.readerMode && !s.readingKeysOff && s.catalogTabActive && !k.ctrl && !k.alt && !k.shift) {
        if (k.key == Key::Space) return KeyAction::NextPage;
        if (k.key == Key::Enter) return KeyAction::PreviousPage;
    }
    if (k.ctrl && k.key == Key::N && !s.catalogHasFocus) return KeyAction::Swallow;
    if (s.protectedPdfShown && ((k.ctrl && !k.shift && k.key == Key::F) || k.key == Key::F8 ||
                                (k.ctrl && k.shift && k.key == Key::S)))
        return KeyAction::Swallow;
    const bool guarded = s.browseOnly && !s.catalogEmpty;
    if (guarded && s.textViewReadOnly && s.noCopy) {
        auto swallow = [&](KeyAction a) {
            s.printAllowance = false;
            return a;
        };
        if (k.key == Key::ContextMenu) return swallow(KeyAction::SwallowNoRight);
        // With an allowance, a Ctrl key goes on to the print test below and the allowance stays.
        // Ctrl+F falls to the next test instead, so Ctrl+Shift+F is swallowed unless the search
        // box has focus.
        if (k.ctrl && k.key != Key::F) {
            if (!s.printAllowance) return swallow(KeyAction::Swallow);
        } else if ((k.shift && !s.searchBoxHasFocus) || k.alt) {
            return swallow(KeyAction::Swallow);
        }
    }
    if (guarded && s.noPrint && k.ctrl && k.key == Key::P) return KeyAction::Swallow;
    return KeyAction::Pass;
}

} // namespace qk::import::drop
