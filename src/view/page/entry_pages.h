#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"
#include "view/page/html_text.h"

// Whole entries turned into pages: for the exports (`getwzfile`) and for "当前文本文档->网页格式".
namespace qk::view {

// Fetches an entry's data file and unpacks its main file to `target` (content store).
using EntryFileFetch = std::function<bool(int index, const std::filesystem::path& target)>;
// Reads a rich-text file as plain GBK text (the RTF reader).
using RtfToText = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The default RtfToText: the RTF reader, paragraphs joined with CR LF (GBK).
std::optional<std::string> rtfFileToPlainText(const std::filesystem::path& rtf);

// `getwzfile`: the entry's page at `page` (rich text, with `convertRichText`, becomes a page
// of the same name with ".htm"; `rtfToText` unset: the RTF reader); the literal "no file" when the
// entry has no content or a file is missing.
std::string getwzfile(const std::filesystem::path& page, int index, std::int32_t dataLength,
                      int kind, bool convertRichText, const EntryFileFetch& fetch,
                      const RtfToText& rtfToText, const ParagraphFormat& format = {},
                      std::string_view fallbackTitle = {});

// `N131Click` core: writes `text` as a page (txttohtml + createhtml) to `page`.
Status textToPage(std::string_view textGbk, const std::filesystem::path& page,
                  const ParagraphFormat& format, std::string_view titleGbk,
                  std::string_view fallbackTitle = {});

// `savelinkdata1` page: the redirect page of a web-address entry, written to the entry's
// base name + ".htm" in `folder`; returns its path (empty on failure). The address gets the
// book id and the (percent-encoded) user name.
std::filesystem::path savelinkdata1(std::string_view address, std::string_view bookId,
                                    std::string_view userName, const std::filesystem::path& folder,
                                    std::string_view baseName);

} // namespace qk::view
