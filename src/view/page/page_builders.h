#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// Generated pages that stand in for content that is not a page. Texts are GBK; every name,
// title or path that lands in markup is HTML-escaped.
namespace qk::view {

struct SimplePage {
    std::string picture;       // shown centred at full size when given
    std::string trailer;       // written as a last line after </html>
    std::string title;         // empty: `fallbackTitle`
    std::string body;          // markup, inserted as is
    std::string fallbackTitle; // the book title, else the program's display name
};

// `createhtml` text: head, title, body, lines joined with CR LF.
std::string createhtmlText(const SimplePage& page);
// `createhtml`: writes the page (creating its folder). Callers may ignore the status.
Status createhtml(const std::filesystem::path& path, const SimplePage& page);

// `getkjhtm` text: the one-frame page around `target`.
std::string framePageText(std::string_view targetGbk);

// Picture page of `showdata` ("findhtmtmp" + counter + ".htm"): the picture centred in a
// full-size table.
std::string picturePageText(std::string_view picturePathGbk);

// `djvutohtm` text. The DjVu name carries no folder, so the page lies beside the file.
std::string djvuPageText(std::string_view djvuNameGbk, bool protectedArg);
// `djvutohtm`: writes the DjVu page; returns the page path, empty on failure.
std::filesystem::path djvutohtm(std::string_view djvuNameGbk, const std::filesystem::path& page,
                                bool protectedArg);

// Banner page ("picgg.htm") of `savebthtml`.
struct BannerPage {
    std::string picture;
    std::string linkAddress; // empty: no link
    bool keepSize = false;   // keep the banner's own size (and "宽度自动拉伸" off)
    int width = 0;
    int height = 0;
};
std::string bannerPageText(const BannerPage& banner);

// Redirect page of a web-address entry (`savelinkdata1`).
std::string redirectPageText(std::string_view address);

// Address of a web-address entry: book id and user name appended (unless "qkbkid=" is
// already there), "http://" in front when missing. Both values are percent-encoded.
std::string webEntryAddress(std::string_view address, std::string_view bookId,
                            std::string_view userName);

// Catalog link page (`createmllink`): one link per sibling.
struct CatalogLink {
    std::string baseName; // entry id
    std::string name;     // entry name (GBK)
};
std::string catalogLinkPageText(const std::vector<CatalogLink>& siblings, bool numbering);

// Page link inserted by the page link editor (`Button39Click`).
std::string entryPageLink(std::string_view baseName, std::string_view keyword,
                          std::string_view linkText);

// Special page links of `Button56Click`, by the choice's caption (GBK); empty when unknown.
std::string specialPageLink(std::string_view choiceGbk);

} // namespace qk::view
