/*
 * Turns a book's stored settings and start record into the BookOptions that the author and reader
 * windows apply. resolveBookOptions copies and trims the GBK strings, clamps a few display values
 * and takes the window placement and book id only outside reader mode. authorBookOptions and
 * readerBookOptions load the settings from a book folder or from an unpacked settings package,
 * fill the BookContext, resolve, and then add the folder of tool-button pictures.
 */
#include "view/book_options.h"

#include "shell/gbk.h"
#include "view/page/page_template.h"

namespace fs = std::filesystem;

namespace qk::view {
namespace {

// A stored position is used when it has a size; a maximised window keeps its size too.
std::optional<WindowPlacement> storedPlacement(const StartSettings& s) {
    // Without a positive width and height nothing is restored. A maximised window gets top 0 but
    // keeps its stored left, width and height.
    if (s.windowWidth <= 0 || s.windowHeight <= 0) return std::nullopt;
    WindowPlacement p;
    p.left = s.windowLeft;
    p.top = s.maximised() ? 0 : s.windowTop;
    p.width = s.windowWidth;
    p.height = s.windowHeight;
    p.maximised = s.maximised();
    return p;
}

TemplateSetup templateSetup(const fs::path& templatePath) {
    TemplateSetup t;
    std::error_code ec;
    // An empty path, a missing file or a file-system error all return the default TemplateSetup,
    // whose template path is empty.
    if (templatePath.empty() || !fs::is_regular_file(templatePath, ec)) return t;
    t.templatePath = templatePath;
    t.mainFrameName = getmaimhtm(templatePath);
    // A frame template's pages lie beside it, in the book's data folder.
    t.bookDataFolder = templatePath.parent_path();
    return t;
}

} // namespace

BookOptions resolveBookOptions(const BookSettings& settings, const StartSettings& start,
                               const BookContext& context) {
    const DisplaySettings& d = settings.display;
    BookOptions o;

    BookWindowOptions& w = o.window;
    // Caption and contact are stored trimmed; the notice is kept untrimmed, but becomes empty when
    // it holds only blanks.
    w.captionGbk = gbk::trim(settings.caption);
    w.noticeGbk = gbk::trim(settings.notice).empty() ? std::string() : settings.notice;
    w.aboutBookNameGbk = settings.aboutBookName;
    w.aboutAuthorGbk = settings.aboutAuthor;
    w.aboutWebGbk = settings.aboutWeb;
    w.aboutCopyrightGbk = settings.aboutCopyright;
    // The about button depends only on a non-blank book name; the other about fields are copied as
    // they stand.
    w.aboutButton = !gbk::trim(settings.aboutBookName).empty();
    w.contactGbk = gbk::trim(settings.contact);
    // In reader mode placement and bookGuid stay empty, so a reader window restores no stored
    // position.
    if (!context.readerMode) {
        w.placement = storedPlacement(start);
        w.bookGuid = start.bookGuid;
    }

    BookCatalogOptions& c = o.catalog;
    c.fontNameGbk = d.catalogFontName;
    // A font size of zero or less becomes 9.
    c.fontSize = d.catalogFontSize > 0 ? d.catalogFontSize : 9;
    c.fontColor = static_cast<std::uint32_t>(d.catalogFontColor);
    c.background = d.listBackground;
    c.editorBackground = d.editorBackground;
    c.autoExpand = d.autoExpandCatalog;
    c.homeEntry = start.homeEntry;

    o.edit.saveWithoutAsking = d.saveWithoutAsking;
    o.edit.saveAsPlainText = d.saveAsPlainText;
    o.edit.textFirstLineAsName = d.textFirstLineAsName;
    o.edit.pageNameFromFile = d.pageNameFromFile;
    // browseOnly is exactly readerMode; display.browseOnly below copies it.
    o.browseOnly = context.readerMode;

    DisplayOptions& v = o.display;
    v.readerMode = context.readerMode;
    v.browseOnly = o.browseOnly;
    v.pictureFitMode = start.pictureFitMode;
    v.hideZoomButtons = start.hideZoomButtons;
    v.hideFontZoomButtons = d.hideFontZoomButtons;
    // Transition modes above 3 become 0.
    v.transitionMode = d.transitionMode <= 3 ? d.transitionMode : 0;
    v.transitionNumber = d.transitionNumber;
    v.scripts.storedInterval = start.scrollInterval;
    v.scripts.autoScrollOff = start.autoScrollOff;
    v.fixedBackground = d.fixedBackground;
    if (settings.pictures.pageBackground) v.backgroundPicture = *settings.pictures.pageBackground;
    v.pageTemplate = templateSetup(context.templatePath);
    o.displayRecord = d;
    o.look = appearance::resolveWindowLook(settings);
    return o;
}

BookOptions authorBookOptions(const fs::path& bookFolder) {
    // The start record passed in is a default one; the start actually resolved is the folder's own
    // s.start, or a default-constructed one when it has none.
    const BookSettings s = loadAuthorBookSettings(bookFolder, StartSettings{});
    BookContext context;
    // The template is always looked for as htmlmodel.htm in the book folder; templateSetup ignores
    // it when the file is absent.
    context.templatePath = bookFolder / "htmlmodel.htm";
    BookOptions o = resolveBookOptions(s, s.start.value_or(StartSettings{}), context);
    o.look.buttonPictureFolders.push_back(bookFolder / "db" / "btpic");
    return o;
}

BookOptions readerBookOptions(const fs::path& packageFolder, const fs::path& displayRecordFile,
                              const fs::path& startRecordFile, const fs::path& templatePath) {
    const BookSettings s = loadReaderBookSettings(packageFolder, displayRecordFile);
    BookContext context;
    context.readerMode = true;
    context.templatePath = templatePath;
    // The reader's start record is read from its own file by readfilestart1, not taken from the
    // settings.
    BookOptions o = resolveBookOptions(s, readfilestart1(startRecordFile), context);
    // The book's "db" folder travels in the settings package.
    o.look.buttonPictureFolders.push_back(packageFolder / "btpic");
    return o;
}

} // namespace qk::view
