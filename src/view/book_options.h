#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "appearance/window_look.h"
#include "shell/book_settings.h"
#include "view/display_dispatcher.h"

// What a book's settings (`loadiniset`) mean for the window, the catalog, the editor and the
// display: one place decides, the author's window and the reader's window apply the result.
namespace qk::view {

struct BookWindowOptions {
    std::string captionGbk; // empty: the program's own caption
    std::string noticeGbk;  // the notice line; hidden when blank
    bool aboutButton = false;
    std::string aboutBookNameGbk, aboutAuthorGbk, aboutWebGbk, aboutCopyrightGbk;
    std::string contactGbk;                   // replaces the support address when not empty
    std::optional<WindowPlacement> placement; // a stored position worth restoring
    std::string bookGuid;
};

struct BookCatalogOptions {
    std::string fontNameGbk;
    int fontSize = 9;
    std::uint32_t fontColor = 0;  // Windows colour value
    std::uint32_t background = 0; // Windows colour value
    std::uint32_t editorBackground = 0;
    bool autoExpand = false;
    int homeEntry = 0; // index of the "首页" entry
};

struct BookEditOptions {
    bool saveWithoutAsking = false;
    bool saveAsPlainText = false;
    bool textFirstLineAsName = false; // imported ".txt" files named by their first line
    bool pageNameFromFile = true;
};

struct BookOptions {
    BookWindowOptions window;
    BookCatalogOptions catalog;
    BookEditOptions edit;
    bool browseOnly = false;
    // The display settings with the book's values in them; the folders are the caller's.
    DisplayOptions display;
    // The record itself, for the text formats (view/text_format_record.h).
    DisplaySettings displayRecord;
    // Colours, backgrounds, banner, gradient and tool-button pictures of the window.
    appearance::WindowLook look;
};

struct BookContext {
    bool readerMode = false;
    // The book's page template ("htmlmodel.htm", unpacked for an online book); its folder
    // also holds a frame template's pages.
    std::filesystem::path templatePath;
};

// Decides what applies where. Readers never edit: an online book is shown browse-only.
BookOptions resolveBookOptions(const BookSettings& settings, const StartSettings& start,
                               const BookContext& context);

// The settings of a local book folder, or of an online book's unpacked settings package and
// downloaded records, resolved.
BookOptions authorBookOptions(const std::filesystem::path& bookFolder);
BookOptions readerBookOptions(const std::filesystem::path& packageFolder,
                              const std::filesystem::path& displayRecordFile,
                              const std::filesystem::path& startRecordFile,
                              const std::filesystem::path& templatePath);

} // namespace qk::view
