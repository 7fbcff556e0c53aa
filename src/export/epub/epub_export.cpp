/*
 * Builds an EPUB 3 zip in two passes. First, each page, text or picture entry is written into its
 * own subfolder of a work folder beside the output. Each entry that yields a file gets an href
 * "eN.xhtml", and these hrefs decide every later step. Second, each such file becomes an XHTML
 * document in the zip, pictures are added once each, and internal links are kept only when they
 * point at a document. Navigation, manifest and spine follow catalog order. The work folder is
 * removed when the function returns.
 */
#include "export/epub/epub_export.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <system_error>
#include <unistd.h>

#include "catalog/content_kinds.h"
#include "export/chm/chm_links.h"
#include "export/entry_page.h"
#include "export/epub/picture_convert.h"
#include "export/epub/xhtml_page.h"
#include "export/epub/zip_writer.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/text_encoding.h"
#include "view/gbk_literal.h"
#include "view/page/page_text.h"

namespace qk::exports {

namespace fs = std::filesystem;
namespace kind = catalog::kind;

namespace {

enum class DocKind { None, Page, Text, Picture };

DocKind docKindOf(int k) {
    switch (k) {
    case kind::RichText:
    case kind::Html:
        return DocKind::Page;
    case kind::PlainText:
        return DocKind::Text;
    case kind::Jpeg:
    case kind::Gif:
    case kind::Png:
    case kind::Bitmap:
    case kind::Icon:
        return DocKind::Picture;
    default:
        return DocKind::None;
    }
}

// Removes the work folder whatever happens.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Entry names are GBK; this gives XML-escaped UTF-8 for titles and link texts.
std::string utf8Name(const catalog::CatalogNode& n) {
    return xmlEscape(gbk::toUtf8(n.name()));
}

// "urn:uuid:" + the book's GUID, or one made from the title when the book has none.
std::string bookIdentifier(const ExportBook& book) {
    // Keeps hex digits and dashes, lowercased, so a GUID written in braces or in capitals still
    // passes the 36-character check.
    std::string g;
    for (char c : book.bookGuid)
        if (std::isxdigit(static_cast<unsigned char>(c)) || c == '-')
            g += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (g.size() == 36 && g[8] == '-' && g[13] == '-' && g[18] == '-' && g[23] == '-')
        return "urn:uuid:" + g;
    // Without a usable GUID, two FNV-style hashes of the GBK title fill a UUID-shaped string, so
    // one title always gives one identifier. The fixed '4' and '8' in the format set the version
    // and variant digits.
    std::uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull;
    for (unsigned char c : book.titleGbk) {
        h1 = (h1 ^ c) * 1099511628211ull;
        h2 = (h2 ^ c) * 1469598103934665603ull + 7;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(h1 >> 32),
                  static_cast<unsigned>((h1 >> 16) & 0xFFFF), static_cast<unsigned>(h1 & 0xFFF),
                  static_cast<unsigned>((h2 >> 48) & 0xFFF),
                  static_cast<unsigned long long>(h2 & 0xFFFFFFFFFFFFull));
    return std::string("urn:uuid:") + buf;
}

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Turns "%20" into a space and backslashes into '/'. A '%' not followed by two hex digits stays as
// it is.
std::string percentDecode(std::string_view s) {
    std::string o;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() &&
            std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            o += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            o += s[i] == '\\' ? '/' : s[i];
        }
    }
    return o;
}

// Adds each picture file to the zip once, keyed by its canonical path; a later reference to the
// same file reuses the href. BMP and icon data are converted to PNG. A file that cannot be used is
// remembered with an empty href, so it is not read again.
class Pictures {
public:
    explicit Pictures(ZipWriter& zip) : zip_(zip) {}

    // The href of `file` inside the book; empty when it is no picture an e-reader shows.
    std::string add(const fs::path& file) {
        std::error_code ec;
        const fs::path key = fs::weakly_canonical(file, ec);
        if (auto it = known_.find(key); it != known_.end()) return it->second;
        std::string bytes;
        if (!fs::is_regular_file(key, ec) || !fileutil::readFile(key, bytes)) return {};
        std::string type = pictureMediaType(bytes);
        if (type.empty()) {
            std::optional<std::string> png;
            // Data starting with "BM" is treated as a bitmap; anything else unrecognised is tried
            // as an icon.
            if (bytes.size() > 2 && bytes.compare(0, 2, "BM") == 0)
                png = bmpToPng(bytes);
            else
                png = iconToPng(bytes);
            if (!png) return known_[key] = std::string();
            bytes = std::move(*png);
            type = "image/png";
        }
        const std::string ext = type == "image/jpeg"  ? ".jpg"
                                : type == "image/gif" ? ".gif"
                                                      : ".png";
        // Numbered by count, so the first picture is "images/i0.jpg" or similar.
        const std::string href = "images/i" + std::to_string(items_.size()) + ext;
        zip_.addStored("OEBPS/" + href, bytes); // already compressed
        items_.push_back({href, type});
        return known_[key] = href;
    }
    struct Item {
        std::string href, type;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    ZipWriter& zip_;
    std::map<fs::path, std::string> known_;
    std::vector<Item> items_;
};

// True when the canonical folder's path components are a prefix of the file's. From folder e5,
// "../e3/x.png" resolves into e3 and is refused.
bool inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    const fs::path d = fs::weakly_canonical(folder, ec);
    auto [a, b] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return a == d.end();
}

// `hrefs` is indexed by the tree's entry index; an empty href means the entry has no document.
struct NavBuilder {
    const catalog::CatalogTree& tree;
    const std::vector<std::string>& hrefs;

    // The list items of `node`'s subtree; empty when nothing in it has a document.
    std::string item(const catalog::CatalogNode& node) const {
        // Children are built first, so an entry without a document still appears as a plain span
        // when any descendant has one.
        std::string children;
        for (std::size_t c = 0; c < node.childCount(); ++c)
            children += item(*node.child(c));
        const std::string& href = hrefs[tree.indexOf(&node)];
        // A subtree with no document anywhere is left out of the navigation.
        if (href.empty() && children.empty()) return {};
        std::string s = "<li>";
        s += href.empty() ? "<span>" + utf8Name(node) + "</span>"
                          : "<a href=\"" + href + "\">" + utf8Name(node) + "</a>";
        if (!children.empty()) s += "<ol>" + children + "</ol>";
        return s + "</li>\n";
    }
};

} // namespace

EpubJob exportEpub(const ExportBook& book, const fs::path& output, const ExportReport& report) {
    EpubJob job;
    job.output = output;
    if (!book.tree || book.tree->empty()) {
        job.status = Status::error("the book has no entries");
        return job;
    }
    const catalog::CatalogTree& tree = *book.tree;
    // The process id in the name keeps two runs on the same output from sharing one work folder.
    WorkFolder work{output.parent_path() / (".~" + output.filename().string() + "." +
                                            std::to_string(::getpid()) + ".work")};
    std::error_code ec;
    // Clears leftovers from an earlier run before use.
    fs::remove_all(work.path, ec);
    if (!fileutil::ensureDir(work.path)) {
        job.status = Status::error("cannot create " + work.path.string());
        return job;
    }

    // Pass 1: every entry's content into the work folder; what arrived decides the documents.
    std::vector<fs::path> files(tree.size());
    std::vector<std::string> hrefs(tree.size());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        // Stopping only cuts pass 1 short; the entries gathered so far are still packed and saved.
        if (report.stop()) break;
        const catalog::CatalogNode& node = *tree.nodeAt(i);
        const DocKind dk = docKindOf(node.record().contentKind());
        // Other kinds and entries without data are passed over without being listed as skipped.
        if (dk == DocKind::None || node.record().dataLength() == 0) continue;
        if (!book.exportable(i)) {
            job.skippedGbk.push_back(node.name());
            continue;
        }
        report.say(std::to_string(i + 1) + ":" + node.name());
        // Each entry gets its own folder, so files the writer puts beside a page stay with that
        // page, and relative references resolve there.
        const fs::path folder = work.path / ("e" + std::to_string(i));
        fs::path file = exportEntryPage(book, i, folder, "entry");
        if (file.empty()) {
            job.skippedGbk.push_back(node.name());
            continue;
        }
        files[i] = file;
        hrefs[i] = "e" + std::to_string(i) + ".xhtml";
    }

    // Parallel lists by entry index; an entry without a document carries an empty page.
    LinkTargets targets;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        targets.ids.push_back(tree.nodeAt(i)->record().entryId());
        targets.names.push_back(tree.nodeAt(i)->name());
        targets.pages.push_back(hrefs[i]);
    }

    ZipWriter zip;
    // EPUB readers expect "mimetype" as the first zip entry, stored uncompressed.
    zip.addStored("mimetype", "application/epub+zip");
    zip.addDeflated("META-INF/container.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<container version=\"1.0\" "
                    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                    "<rootfiles><rootfile full-path=\"OEBPS/package.opf\" "
                    "media-type=\"application/oebps-package+xml\"/></rootfiles>\n</container>\n");
    Pictures pictures(zip);
    const std::string title = xmlEscape(gbk::toUtf8(book.titleGbk));
    const std::string author = xmlEscape(gbk::toUtf8(book.authorGbk));

    std::string titleBody = "<h1>" + title + "</h1>\n";
    if (!author.empty()) titleBody += "<p>" + author + "</p>\n";
    zip.addDeflated("OEBPS/title.xhtml", xhtmlDocument(title, {}, titleBody));

    // Pass 2: the documents.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (hrefs[i].empty()) continue;
        const catalog::CatalogNode& node = *tree.nodeAt(i);
        const fs::path& file = files[i];
        const fs::path folder = file.parent_path();
        std::string body, css;
        switch (docKindOf(node.record().contentKind())) {
        case DocKind::Picture: {
            const std::string href = pictures.add(file);
            body = href.empty() ? "<p>" + utf8Name(node) + "</p>"
                                : "<div style=\"text-align:center\"><img src=\"" + href +
                                      "\" alt=\"" + utf8Name(node) + "\"/></div>";
            break;
        }
        case DocKind::Text: {
            std::string text;
            fileutil::readFile(file, text);
            const std::string utf8 = gbk::toUtf8(textenc::plainTextAsGbk(text));
            std::size_t start = 0;
            // Using `<=` gives an empty text one empty paragraph and a trailing newline a last
            // empty one. For example, "a\r\nb" becomes two paragraphs, "a" and "b".
            while (start <= utf8.size()) {
                std::size_t end = utf8.find('\n', start);
                if (end == std::string::npos) end = utf8.size();
                std::string line = utf8.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                body += "<p>" + xmlEscape(line) + "</p>\n";
                start = end + 1;
            }
            break;
        }
        default: {
            std::string raw;
            fileutil::readFile(file, raw);
            XhtmlLinks links;
            links.picture = [&](const std::string& src) -> std::string {
                const std::string s = percentDecode(src);
                const std::string lower = gbk::lower(s);
                // Remote URLs, rooted paths and data URIs get no picture and an empty src.
                if (s.empty() || lower.find("://") != std::string::npos || s[0] == '/' ||
                    lower.rfind("data:", 0) == 0)
                    return {};
                const fs::path p = folder / fs::path(s);
                if (!inside(p, folder)) return {};
                return pictures.add(p);
            };
            links.internal = [&](const std::string& target) -> std::string {
                // A link is kept only when its resolved address is one of the documents' hrefs;
                // links to entries without a document come back empty.
                std::string a = linkAddress(gbk::fromUtf8(target), i, targets);
                for (const std::string& h : hrefs)
                    if (!h.empty() && h == a) return a;
                return {};
            };
            // Style sheets within the entry's folder are read as UTF-8 text; others are dropped.
            links.stylesheet = [&](const std::string& href) -> std::optional<std::string> {
                const fs::path p = folder / fs::path(percentDecode(href));
                std::string text;
                if (!inside(p, folder) || !fileutil::readFile(p, text)) return std::nullopt;
                return pageTextAsUtf8(text);
            };
            XhtmlContent c = cleanPage(pageTextAsUtf8(raw), links);
            body = std::move(c.body);
            css = std::move(c.css);
        }
        }
        zip.addDeflated("OEBPS/" + hrefs[i], xhtmlDocument(utf8Name(node), css, body));
        ++job.documents;
    }
    job.pictures = pictures.items().size();

    NavBuilder nav{tree, hrefs};
    // The title page heads the navigation, ahead of the catalog's top-level entries.
    std::string navItems = "<li><a href=\"title.xhtml\">" + title + "</a></li>\n";
    for (std::size_t t = 0; t < tree.topLevelCount(); ++t)
        navItems += nav.item(*tree.topLevel(t));
    zip.addDeflated("OEBPS/nav.xhtml",
                    xhtmlDocument(title, {},
                                  "<nav epub:type=\"toc\" id=\"toc\">\n<h1>" +
                                      xmlEscape(gbk::toUtf8(view::G("目录"))) + "</h1>\n<ol>\n" +
                                      navItems + "</ol>\n</nav>"));

    std::string manifest =
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        "properties=\"nav\"/>\n<item id=\"title\" href=\"title.xhtml\" "
        "media-type=\"application/xhtml+xml\"/>\n";
    // The reading order is the title page, then the navigation, then the documents in entry order.
    std::string spine = "<itemref idref=\"title\"/>\n<itemref idref=\"nav\"/>\n";
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (hrefs[i].empty()) continue;
        const std::string id = "d" + std::to_string(i);
        manifest += "<item id=\"" + id + "\" href=\"" + hrefs[i] +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    // Every picture added in pass 2 gets a manifest item "pN" with its detected media type.
    for (std::size_t p = 0; p < pictures.items().size(); ++p)
        manifest += "<item id=\"p" + std::to_string(p) + "\" href=\"" + pictures.items()[p].href +
                    "\" media-type=\"" + pictures.items()[p].type + "\"/>\n";
    std::string opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                      "unique-identifier=\"bookid\" xml:lang=\"zh-CN\">\n"
                      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                      "<dc:identifier id=\"bookid\">" +
                      bookIdentifier(book) + "</dc:identifier>\n<dc:title>" + title +
                      "</dc:title>\n<dc:language>zh-CN</dc:language>\n";
    if (!author.empty()) opf += "<dc:creator>" + author + "</dc:creator>\n";
    opf += "<meta property=\"dcterms:modified\">" + utcNow() + "</meta>\n</metadata>\n";
    opf += "<manifest>\n" + manifest + "</manifest>\n<spine>\n" + spine + "</spine>\n</package>\n";
    zip.addDeflated("OEBPS/package.opf", opf);

    // The done message is only reported when saving succeeds; the work folder is removed either
    // way.
    job.status = zip.save(output);
    if (job.status) report.say(view::G(epubtext::kDone));
    return job;
}

} // namespace qk::exports
