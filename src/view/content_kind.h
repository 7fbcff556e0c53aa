#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/content_kinds.h"
#include "catalog/entry_record.h"

// Content kinds: the byte in each entry record that says how its content is stored and shown.
namespace qk::view {

namespace kind = catalog::kind;

// `getistxt`: the kind a file gets from its extension (the text after the last ".", lower-
// cased; a row matches when the extension begins with it, rows tested in table order).
// Unknown extensions give 0 (rich text). Storing it into the record is the caller's part.
int getistxt(std::string_view fileName);
// Same, also stored into the record's content kind (byte 158).
int getistxt(std::string_view fileName, catalog::EntryRecord& record);

// `getfileext`: the extension written out for a kind ("" for 8 and 9); nullopt for a code
// outside the table, where the caller keeps what it had.
std::optional<std::string> getfileext(int kind);
// The extension an entry's content is unpacked with for display: `getfileext`, except that
// the page kinds without one of their own (40, 41, 44-46, 48-60) get ".htm", the name the
// web engine knows a page by. Empty for the kinds nothing shows.
std::string displayExtension(int kind);

// Where the dispatcher sends a kind.
enum class ViewTarget {
    TextView,        // 0 and 30
    PageView,        // pages and documents shown in the page view
    PictureView,     // 11, 14, 15, 16, 27 unless shown as a picture page
    Launch,          // 5 and 6: the system's program for the file
    VisioWindow,     // 18
    CadWindow,       // 20-23
    PhotoshopWindow, // 24
    NewerVersion,    // 8, 9, 29, 31-39, above 60
};
ViewTarget viewTargetOf(int kind);

bool isPictureKind(int kind); // 11, 14, 15, 16, 27
bool isKnownKind(int kind);

// The external programs whose presence some kinds need.
enum class Viewer {
    None,
    Word,
    Word2007,
    Excel,
    Excel2007,
    PowerPoint,
    PowerPoint2007,
    Acrobat,
    AutoCad,
    Max3d,
    Photoshop,
    Wps,
    Visio,
    ApabiReader,
    GdReader
};
inline constexpr int kViewerCount = 15;
Viewer viewerOf(int kind);
// The extension whose association detection sets the viewer's flag (".doc", ...).
std::string_view viewerExtension(Viewer v);

// GBK message shown in the message panel when the viewer of `kind` is missing; empty when
// the kind needs none. `downloadSite` fills the CEB and GD messages.
std::string missingViewerMessage(int kind, std::string_view downloadSite = {});

// GBK newer-version message: "该文书是用更高版本的软件制作!请用大等于" + version + "版本的" +
// display name + "打开!".
std::string newerVersionMessage(std::string_view version, std::string_view displayNameGbk);

// An entry without content: data length 0, or rich text whose length is exactly 252.
bool hasNoContent(std::int32_t dataLength, int kind);

// `Button35Click` ("确认已安装"): the viewers whose flag the message text marks.
// Returned as a bit set indexed by Viewer.
std::uint32_t viewersConfirmedBy(std::string_view panelTextGbk);

} // namespace qk::view
