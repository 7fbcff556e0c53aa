#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The drop window's rules, free of any window: the order dropped files are imported in, the
// window's transparency and place, the clipboard monitor's memory, the colour picker's labels
// and the application's key filter (reading keys, copy and print guards).
namespace qk::import::drop {

// Transparency (alpha out of 255): shown, while the mouse is over the panel, after it left.
inline constexpr int kAlphaShown = 120;
inline constexpr int kAlphaHover = 220;
inline constexpr int kAlphaLeft = 100;
inline constexpr int kHoverTestMs = 200;
double opacityOf(int alpha);

// Dropped paths in drop order, each cut to 254 characters; pages (".htm" in the lower-cased
// path) go after all others.
std::vector<std::string> dropQueue(const std::vector<std::string>& paths);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Where the window starts: x = screen width - 3 * r1 - 180, y = 30 + r2 (r1, r2 in 0..9).
Rect creationPlace(int screenWidth, int r1, int r2, int width, int height);

// `form7dw`: the stored place ("form7" keys as read; nothing for a missing or bad value keeps
// the current one), moved by 3 * r down and r2 right (r, r2 in 0..9) and kept on screen: top at
// most screen height - height - task bar - 10, left at most screen width - width - 20, neither
// below 0.
struct StoredPlace {
    std::optional<int> top, left, height, width;
};
Rect placeFromSettings(const StoredPlace& stored, const Rect& current, int screenWidth,
                       int screenHeight, int taskBar, int r, int r2);
// A settings value as an integer; nothing when it is not one.
std::optional<int> settingInt(std::string_view text);

// The clipboard monitor's memory: a trimmed, non-empty text different from the last one taken.
class ClipboardMemory {
public:
    // True when `textGbk` should become an entry (and is remembered).
    bool take(std::string_view textGbk);
    void forget() { last_.clear(); }

private:
    std::string last_;
};

// The colour picker's labels: "R=" red, "G=" green, "B=" blue, "$" + RRGGBB in hex.
struct ColourLabels {
    std::string red, green, blue, hex;
};
ColourLabels colourLabels(int red, int green, int blue);

// The application's key filter, one table for the whole program.
enum class Key { Other, Space, Enter, N, C, F, P, S, F8, ContextMenu };
struct KeyPress {
    Key key = Key::Other;
    bool ctrl = false, shift = false, alt = false;
};
struct FilterState {
    bool readerMode = false;
    bool readingKeysOff = false; // book setting 46
    bool catalogTabActive = true;
    bool catalogHasFocus = false;
    bool browseOnly = false;
    bool catalogEmpty = true;
    bool textViewReadOnly = false;
    bool noCopy = false;  // a no-copy book or the entry's copying forbidden
    bool noPrint = false; // the entry's printing forbidden (record byte 159)
    bool searchBoxHasFocus = false;
    bool printAllowance = false; // given by the print button, until the guard next swallows
    // A PDF shown without copying allowed: Ctrl+F, F8, Ctrl+F8, Alt+F8 and Ctrl+Shift+S do
    // nothing while it is shown.
    bool protectedPdfShown = false;
};
enum class KeyAction {
    Pass,
    NextPage,     // Space while reading
    PreviousPage, // Enter while reading
    Swallow,
    SwallowNoRight, // the context-menu key: "没有该项权限!"
};
// Decides a key press; `state.printAllowance` is used up when a key is swallowed.
KeyAction filterKey(const KeyPress& key, FilterState& state);

} // namespace qk::import::drop
