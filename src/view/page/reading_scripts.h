#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/status.h"

// Scripts appended to pages shown to readers (auto-scroll, copy guard) and their web-engine
// counterparts. The appended bytes are the book format's; the engine scripts are what the
// page view injects, because the appended ones target an older event model.
namespace qk::view {

// Auto-scroll interval in milliseconds: the stored byte when it lies in 1-200, else 25.
int scrollInterval(std::uint8_t stored);
// "更快": 7 ms less, never below 1 (a stored 0 counts as 25 first).
std::uint8_t fasterInterval(std::uint8_t stored);
// "变慢": 7 ms more, at most 200 (a stored 0 counts as 25 first).
std::uint8_t slowerInterval(std::uint8_t stored);

struct ReadingScriptOptions {
    std::uint8_t storedInterval = 25;
    bool autoScrollOff = false;
    bool copyProtected = false;   // book-wide no-copy 2, or entry byte 161 = 1
    bool catalogTabActive = true; // adds the select-start guard
};

struct ReadingScript {
    std::string text;            // bytes to append (empty: nothing)
    bool clearClipboard = false; // `htmlnocopy` empties the clipboard afterwards
};

// The text `htmlgdcopy` appends, or `htmlnocopy`'s when auto-scroll is off.
ReadingScript readingScript(const ReadingScriptOptions& options);

// `htmlgdcopy`: appends the reading scripts when the page path contains ".htm" and either
// `readOnlyFlag` or `textViewReadOnly` holds. Returns what was appended (the caller clears the
// clipboard when asked).
ReadingScript htmlgdcopy(const std::filesystem::path& page, bool readOnlyFlag,
                         bool textViewReadOnly, const ReadingScriptOptions& options,
                         Status* status = nullptr);

// What the web engine must refuse on the shown page.
struct PageGuard {
    bool noCopy = false;      // no context menu, selection, copy, cut or drag
    bool noPrint = false;     // no printing
    bool selectionToo = true; // the appended script's select guard (the catalog-tab condition);
                              // the engine refuses selecting under noCopy either way
};

// UTF-8 JavaScript the page view injects into every page while a guard is in force. It keeps
// the clipboard and the X11 primary selection untouched by never letting a selection form.
std::string engineGuardScript(const PageGuard& guard);

// UTF-8 JavaScript with the auto-scroll behaviour for the web engine: a double click starts
// scrolling one pixel per interval, a left click stops it, the page end stops it.
std::string engineScrollScript(int intervalMs);

} // namespace qk::view
