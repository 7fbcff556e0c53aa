/*
 * Pins the pure rules behind the drop window. dropQueue orders dropped files, opacityOf turns
 * alpha values into opacity, and creationPlace and placeFromSettings place the window on screen.
 * ClipboardMemory takes each clipboard text only once, and colourLabels formats a colour. The
 * key-filter table maps each key press and FilterState to an action. filterKey can change the
 * state it is given, as the print allowance shows.
 */
#include <gtest/gtest.h>

#include "import/drop/drop_rules.h"

namespace {

using namespace qk::import::drop;

TEST(DropRules, PagesAreImportedLast) {
    // Pages (.htm and .html in any case) move to the end. The other files keep their order and go
    // first.
    EXPECT_EQ(dropQueue({"/d/a.htm", "/d/b.doc", "/d/C.HTML", "/d/e.txt"}),
              (std::vector<std::string>{"/d/b.doc", "/d/e.txt", "/d/a.htm", "/d/C.HTML"}));
    const std::string longPath(300, 'x');
    // A 300-character path is cut to 254 characters.
    EXPECT_EQ(dropQueue({longPath})[0].size(), 254u);
}

TEST(DropRules, Transparency) {
    // Each alpha constant is its value over 255.
    EXPECT_NEAR(opacityOf(kAlphaShown), 120 / 255.0, 1e-9);
    EXPECT_NEAR(opacityOf(kAlphaHover), 220 / 255.0, 1e-9);
    EXPECT_NEAR(opacityOf(kAlphaLeft), 100 / 255.0, 1e-9);
    // An alpha above 255 gives full opacity, 1.0.
    EXPECT_EQ(opacityOf(300), 1.0);
}

TEST(DropRules, PlacingTheWindow) {
    // With screen width 1920 and a 67 by 56 window, the window lands 27 + 180 from the right edge
    // at top 39.
    EXPECT_EQ(creationPlace(1920, 9, 9, 67, 56), (Rect{1920 - 27 - 180, 39, 67, 56}));
    const Rect current{10, 20, 67, 56};
    StoredPlace s{100, 200, 60, 70};
    // A stored place with all four values replaces the current one; the pinned result is {203,
    // 106, 70, 60}.
    EXPECT_EQ(placeFromSettings(s, current, 1920, 1080, 40, 2, 3), (Rect{203, 106, 70, 60}));
    // Kept on screen, never below 0.
    s = {5000, 5000, std::nullopt, std::nullopt};
    // Far too large values are pulled back so the window ends 20 short of the right edge and 40 +
    // 10 above the bottom. Missing sizes keep the current 67 by 56.
    EXPECT_EQ(placeFromSettings(s, current, 1920, 1080, 40, 0, 0),
              (Rect{1920 - 67 - 20, 1080 - 56 - 40 - 10, 67, 56}));
    s = {-50, -50, std::nullopt, std::nullopt};
    // Negative values are raised to 0.
    EXPECT_EQ(placeFromSettings(s, current, 1920, 1080, 40, 0, 0), (Rect{0, 0, 67, 56}));
    // Missing or bad values keep the current place.
    EXPECT_EQ(placeFromSettings({}, current, 1920, 1080, 40, 9, 9), current);
    // Surrounding spaces are accepted, but trailing letters and empty text give no number.
    EXPECT_EQ(settingInt(" 42 "), 42);
    EXPECT_FALSE(settingInt("4x"));
    EXPECT_FALSE(settingInt(""));
}

TEST(DropRules, ClipboardMonitorTakesATextOnce) {
    ClipboardMemory m;
    // A new text is taken.
    EXPECT_TRUE(m.take("hello"));
    // The same text with only surrounding white space added counts as already taken.
    EXPECT_FALSE(m.take(" hello \r\n"));
    // Blank text is never taken.
    EXPECT_FALSE(m.take("  "));
    EXPECT_TRUE(m.take("other"));
    // A different text came in between, so "hello" counts as new again.
    EXPECT_TRUE(m.take("hello"));
}

TEST(DropRules, ColourLabels) {
    const ColourLabels l = colourLabels(255, 8, 171);
    EXPECT_EQ(l.red, "R=255");
    EXPECT_EQ(l.green, "G=8");
    EXPECT_EQ(l.blue, "B=171");
    // Hex is "$" followed by red, green and blue as two uppercase digits each, so 8 becomes "08".
    EXPECT_EQ(l.hex, "$FF08AB");
}

TEST(DropRules, KeyFilterTable) {
    // Reader mode turns space and Enter into page keys.
    FilterState reader;
    reader.readerMode = true;
    // The guarded state: browse-only, a non-empty catalog, a read-only text view and no copying.
    FilterState guarded;
    guarded.browseOnly = true;
    guarded.catalogEmpty = false;
    guarded.textViewReadOnly = true;
    guarded.noCopy = true;
    // Like the guarded state, but guarding printing and not copying.
    FilterState noPrint = guarded;
    noPrint.noCopy = false;
    noPrint.noPrint = true;
    // Reader mode with the reading keys switched off.
    FilterState offSetting = reader;
    offSetting.readingKeysOff = true;
    FilterState focusedCatalog;
    focusedCatalog.catalogHasFocus = true;
    FilterState pdf;
    pdf.protectedPdfShown = true;
    // Guarded, but with a search box focused, where Shift selection must still work.
    FilterState searchBox = guarded;
    searchBox.searchBoxHasFocus = true;
    struct Case {
        const char* what;
        FilterState state;
        // KeyPress lists the key, then Ctrl, Shift and Alt.
        KeyPress key;
        KeyAction action;
    } cases[] = {
        {"space reads on", reader, {Key::Space}, KeyAction::NextPage},
        {"enter reads back", reader, {Key::Enter}, KeyAction::PreviousPage},
        {"setting 46 turns them off", offSetting, {Key::Space}, KeyAction::Pass},
        {"space outside reader mode", FilterState{}, {Key::Space}, KeyAction::Pass},
        {"ctrl+n swallowed", FilterState{}, {Key::N, true}, KeyAction::Swallow},
        {"ctrl+n in the catalog", focusedCatalog, {Key::N, true}, KeyAction::Pass},
        {"ctrl+c guarded", guarded, {Key::C, true}, KeyAction::Swallow},
        {"ctrl+f still searches", guarded, {Key::F, true}, KeyAction::Pass},
        {"shift+arrow guarded", guarded, {Key::Other, false, true}, KeyAction::Swallow},
        {"shift in a search box", searchBox, {Key::Other, false, true}, KeyAction::Pass},
        {"alt+key guarded", guarded, {Key::Other, false, false, true}, KeyAction::Swallow},
        {"context menu key", guarded, {Key::ContextMenu}, KeyAction::SwallowNoRight},
        {"plain key passes", guarded, {Key::Other}, KeyAction::Pass},
        {"ctrl+c without guard", FilterState{}, {Key::C, true}, KeyAction::Pass},
        {"ctrl+p print guard", noPrint, {Key::P, true}, KeyAction::Swallow},
        {"ctrl+c print guard only", noPrint, {Key::C, true}, KeyAction::Pass},
        {"pdf ctrl+f", pdf, {Key::F, true}, KeyAction::Swallow},
        {"pdf f8", pdf, {Key::F8}, KeyAction::Swallow},
        {"pdf ctrl+f8", pdf, {Key::F8, true}, KeyAction::Swallow},
        {"pdf alt+f8", pdf, {Key::F8, false, false, true}, KeyAction::Swallow},
        {"pdf ctrl+shift+s", pdf, {Key::S, true, true}, KeyAction::Swallow},
        {"pdf ctrl+s", pdf, {Key::S, true}, KeyAction::Pass},
    };
    // Each case is copied because filterKey may change the state it gets, so the table stays as
    // written.
    for (Case c : cases)
        EXPECT_EQ(filterKey(c.key, c.state), c.action) << c.what;
}

TEST(DropRules, PrintButtonAllowsCtrlUntilTheNextSwallow) {
    FilterState s;
    s.browseOnly = true;
    s.catalogEmpty = false;
    s.textViewReadOnly = true;
    s.noCopy = true;
    // printAllowance lets Ctrl+P through once while copying is guarded.
    s.printAllowance = true;
    EXPECT_EQ(filterKey({Key::P, true}, s), KeyAction::Pass);
    // A swallowed Alt key clears the allowance.
    EXPECT_EQ(filterKey({Key::Other, false, false, true}, s), KeyAction::Swallow);
    EXPECT_FALSE(s.printAllowance);
    // With the allowance gone, the copy guard applies again.
    EXPECT_EQ(filterKey({Key::C, true}, s), KeyAction::Swallow);
}

} // namespace
