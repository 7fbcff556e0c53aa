#include "import/localise/page_localiser.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "import/localise/folder_copy.h"
#include "import/localise/html_char_refs.h"
#include "import/localise/localised_name.h"
#include "import/localise/web_reference.h"
#include "shell/file_util.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/line_list_file.h"
#include "shell/safe_path.h"
#include "view/page/html_text.h"

namespace qk::import::localise {
namespace fs = std::filesystem;

namespace {

// The resource folder as it is first needed: the spare, when one is given and empty, or a new
// folder.
bool makeResourceFolder(const PageContext& ctx) {
    std::error_code ec;
    if (fs::is_directory(ctx.resourceFolder, ec)) return true;
    const fs::path& spare = ctx.options->spareFolder;
    if (!spare.empty() && fs::is_directory(spare, ec) && fs::is_empty(spare, ec) && !ec) {
        fs::rename(spare, ctx.resourceFolder, ec);
        if (!ec) return true;
    }
    return fileutil::ensureDir(ctx.resourceFolder);
}

bool startsNoCase(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && gbk::lower(s.substr(0, head.size())) == head;
}

// Search on character boundaries starting at `from`, which must itself be a boundary (the
// whole-text walk of gbk::find would make every pass quadratic).
std::size_t findFrom(std::string_view hay, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= hay.size(); i += gbk::charLength(hay, i))
        if (hay.compare(i, needle.size(), needle) == 0) return i;
    return std::string_view::npos;
}

std::string replaceEvery(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = findFrom(s, from, pos)) != std::string_view::npos;
         pos = hit + from.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(s.substr(pos));
    return out;
}

bool isInternalLink(std::string_view ref) {
    return startsNoCase(ref, "http:ml-") || startsNoCase(ref, "http:vi-") ||
           startsNoCase(ref, "http://ml-") || startsNoCase(ref, "http://vi-");
}

// "mailto:", "javascript:", "data:" ...; a single letter before ":" is a drive letter.
bool hasScheme(std::string_view ref) {
    std::size_t colon = ref.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = ref[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool hasDriveLetter(std::string_view ref) {
    return ref.size() >= 2 && ref[1] == ':' &&
           ((ref[0] >= 'a' && ref[0] <= 'z') || (ref[0] >= 'A' && ref[0] <= 'Z'));
}

std::string bareName(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

struct Resolution {
    enum class Kind { keep, file, refused } kind = Kind::keep;
    fs::path file;        // canonical for local files; the fetched copy for web resources
    std::string name;     // bare name (GBK)
    std::string keptName; // relative name inside the source's resource folder, when it is there
    std::string url;      // the address a web resource was fetched from
};

// Where the references of one text resolve and how rewritten ones look: the page itself, or a
// style sheet or page copied into R, whose references become names beside it.
struct Scope {
    fs::path baseFolder;     // relative references resolve here
    std::string baseAddress; // ... or against this web address (captured pages, fetched sheets)
    bool insideResources = false;
    bool copyPages = true; // pages linked from a copied page are not copied in turn
    int depth = 0;
};

// Style sheets importing style sheets are followed this deep.
constexpr int kMaxNestedDepth = 8;

bool endsNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && gbk::lower(s.substr(s.size() - tail.size())) == tail;
}

bool isStyleSheetName(std::string_view name) {
    return endsNoCase(name, ".css");
}

// A local candidate: only files inside the source page's folder tree are taken.
Resolution checkLocal(const fs::path& candidate, const PageContext& ctx) {
    Resolution r;
    fs::path lexical = candidate.lexically_normal();
    if (!pathInside(lexical, ctx.sourceFolder)) {
        std::error_code ec;
        // Say "refused" only for what exists; a missing far-away file is just not found.
        if (fs::exists(lexical, ec)) r.kind = Resolution::Kind::refused;
        return r;
    }
    std::error_code ec;
    if (!fs::is_regular_file(lexical, ec)) return r;
    fs::path real = fs::canonical(lexical, ec);
    if (ec) return r;
    if (!pathInside(real, ctx.sourceFolder)) {
        r.kind = Resolution::Kind::refused; // a link that leads out of the folder
        return r;
    }
    r.kind = Resolution::Kind::file;
    r.file = real;
    if (!ctx.sourceResources.empty() && pathInside(real, ctx.sourceResources)) {
        fs::path rel = real.lexically_relative(ctx.sourceResources);
        if (fs::is_regular_file(ctx.resourceFolder / rel, ec)) r.keptName = safepath::toGbk(rel);
    }
    return r;
}

Resolution resolveReference(const std::string& asRead, const PageContext& ctx, const Scope& scope) {
    Resolution none;
    if (isInternalLink(asRead)) return none;
    const LocaliseOptions& opt = *ctx.options;
    const bool capturing = !scope.baseAddress.empty();

    std::string r = asRead;
    bool fileAddress = false;
    if (std::size_t p = r.find("///"); p != std::string::npos) {
        r = r.substr(p + 3);
        fileAddress = true;
    }
    r = htmlasicpath(r);
    r = replaceEvery(r, "%20", " ");
    std::string name = bareName(r);
    if (name.empty()) return none;

    // A file on disk, inside the page's own folder tree.
    if (!isWebReference(r) && !hasScheme(r)) {
        std::string local = r;
        for (char& c : local)
            if (c == '\\') c = '/';
        if (hasDriveLetter(local)) {
            Resolution refused;
            refused.kind = Resolution::Kind::refused;
            return refused;
        }
        const bool absolute = fileAddress || (!local.empty() && local[0] == '/');
        // Names are GBK in the page; pages written on this platform may carry UTF-8 bytes.
        for (const fs::path& p : {safepath::fromGbk(local), fs::path(local)}) {
            fs::path candidate =
                absolute ? fs::path("/") / p.relative_path() : scope.baseFolder / p;
            Resolution found = checkLocal(candidate, ctx);
            if (found.kind != Resolution::Kind::keep) {
                found.name = name;
                return found;
            }
        }
    }

    // A web resource: joined to the captured address, fetched when it is not a page.
    std::string url;
    if (capturing && !isWebReference(r) && !hasScheme(r) && !fileAddress)
        url = resolveWebReference(scope.baseAddress, r);
    else if (isWebReference(r))
        url = resolveWebReference({}, r);
    if (url.empty() || !opt.fetch) return none;
    std::string urlName = bareName(url.substr(0, url.find('?')));
    if (urlName.empty() || isPageName(urlName)) return none;
    std::optional<fs::path> got = opt.fetch(url);
    if (!got) return none;
    Resolution web;
    web.kind = Resolution::Kind::file;
    web.file = *got;
    web.name = urlName;
    web.url = url;
    return web;
}

// List files are scratch bookkeeping inside the resource folder: written plainly, without the
// flush to disk of settings files (thousands of pages are localised in one import).
void writeList(const fs::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string percentSpaces(std::string_view s) {
    return replaceEvery(s, " ", "%20");
}

bool isPlainListName(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
    if (name == "." || name == ".." || isListFileName(name)) return false;
    return safepath::isPlainRelative(name);
}

void pruneAndWriteList(const ResourcePass& pass, const std::vector<std::string>& newList,
                       std::string_view output, PageContext& ctx) {
    const fs::path listPath = ctx.resourceFolder / std::string(pass.listFile);
    std::error_code ec;
    if (!fs::is_directory(ctx.resourceFolder, ec)) return;
    const std::set<std::string> keep(newList.begin(), newList.end());
    const std::string lowerOut = gbk::lower(output);
    for (const std::string& line : readLineList(listPath)) {
        std::string name = gbk::trim(line);
        // Lists travel inside entry data from elsewhere: only plain names in R are pruned.
        // Names written in this localisation are in use (by a sheet or page copied into R).
        if (!isPlainListName(name) || keep.count(name) || ctx.written.count(name)) continue;
        if (findFrom(lowerOut, gbk::lower(name), 0) != std::string::npos) continue;
        fs::path victim = ctx.resourceFolder / safepath::fromGbk(name);
        fs::file_status st = fs::symlink_status(victim, ec);
        if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
        fs::permissions(victim, fs::perms::owner_write, fs::perm_options::add, ec);
        if (fs::remove(victim, ec)) ctx.result->pruned.push_back(name);
    }
    fileutil::removeQuietly(listPath);
    if (!newList.empty()) writeList(listPath, newList);
}

} // namespace

std::string prepareForPasses(std::string_view text) {
    std::string t = view::deletehtmlmark(text, "<base");
    t = replaceEvery(t, "\r\n\r\n", "\r\n");
    // A marker needs a space in front: line breaks and tabs before "src=" and "href=" become one.
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        char c = t[i];
        if (c == '\r' || c == '\n' || c == '\t') {
            std::size_t j = i;
            while (j < t.size() && (t[j] == '\r' || t[j] == '\n' || t[j] == '\t'))
                ++j;
            std::string_view rest = std::string_view(t).substr(j);
            if (startsNoCase(rest, "src=") || startsNoCase(rest, "href=")) {
                out += ' ';
                i = j;
                continue;
            }
            out.append(t, i, j - i);
            i = j;
            continue;
        }
        std::size_t len = gbk::charLength(t, i);
        out.append(t, i, len);
        i += len;
    }
    return out;
}

namespace {

struct Reference {
    std::size_t start = 0; // first byte of the reference (after an opening quote)
    std::size_t end = 0;   // one past its last byte
    char quote = 0;
    bool complete = true; // false: an unterminated quote, the rest of the text is left alone
};

// The reference that follows a marker ending at `at`: quoted up to the same quote, or up to
// the pass's end characters. Blanks between "url(" and the reference are passed over.
Reference readReference(std::string_view text, std::size_t at, const ResourcePass& pass) {
    Reference ref;
    if (pass.referenceEnd == kStyleReferenceEnd)
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    ref.start = ref.end = at;
    if (at >= text.size()) return ref;
    const char q = text[at];
    if (q == '"' || q == '\'') {
        ref.quote = q;
        ref.start = at + 1;
        ref.end = text.find(q, ref.start);
        if (ref.end == std::string_view::npos) {
            ref.end = ref.start;
            ref.complete = false;
        }
        return ref;
    }
    ref.end = text.find_first_of(pass.referenceEnd, at);
    if (ref.end == std::string_view::npos) ref.end = text.size();
    return ref;
}

std::string decodedName(std::string_view ref) {
    return bareName(replaceEvery(htmlasicpath(std::string(ref)), "%20", " "));
}

void addToList(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// A style sheet or page that stays in R from an earlier localisation: what it uses stays too.
void keepNamesUsedBy(const fs::path& file, const PageContext& ctx, std::vector<std::string>& list) {
    std::string text;
    if (!fileutil::readFile(file, text)) return;
    const std::string lower = gbk::lower(text);
    auto scan = [&](const ResourcePass& pass) {
        for (std::size_t m = findFrom(lower, pass.marker, 0); m != std::string::npos;
             m = findFrom(lower, pass.marker, m + pass.marker.size())) {
            Reference ref = readReference(text, m + pass.marker.size(), pass);
            if (!ref.complete || ref.end <= ref.start) continue;
            std::string name =
                decodedName(std::string_view(text).substr(ref.start, ref.end - ref.start));
            std::error_code ec;
            if (isPlainListName(name) &&
                fs::is_regular_file(ctx.resourceFolder / safepath::fromGbk(name), ec))
                addToList(list, name);
        }
    };
    for (const ResourcePass& pass : kResourcePasses)
        scan(pass);
    for (const ResourcePass& pass : kStyleSheetPasses)
        scan(pass);
}

std::string rewriteReferences(std::string_view text, const ResourcePass& pass, PageContext& ctx,
                              const Scope& scope, std::vector<std::string>& newList);

void writePlain(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A style sheet or page just copied into R as `target`: its own references are localised too,
// resolved from where it came from and rewritten to names beside it in R.
void localiseCopiedFile(const Resolution& res, const fs::path& target, bool page, PageContext& ctx,
                        const Scope& from, std::vector<std::string>& newList) {
    if (from.depth >= kMaxNestedDepth) return;
    std::string text;
    if (!fileutil::readFile(target, text)) return;
    Scope scope;
    scope.baseFolder = res.file.parent_path();
    scope.baseAddress = res.url;
    scope.insideResources = true;
    scope.copyPages = false;
    scope.depth = from.depth + 1;
    if (page) {
        text = prepareForPasses(text);
        for (const ResourcePass& pass : kResourcePasses)
            text = rewriteReferences(text, pass, ctx, scope, newList);
        text = replaceEvery(text, "http:ml-", "http://ml-");
    } else {
        for (const ResourcePass& pass : kStyleSheetPasses)
            text = rewriteReferences(text, pass, ctx, scope, newList);
    }
    writePlain(target, text);
}

std::string rewriteReferences(std::string_view text, const ResourcePass& pass, PageContext& ctx,
                              const Scope& scope, std::vector<std::string>& newList) {
    const std::string lower = gbk::lower(text);
    const std::string sep = pass.separatorMode == 1 ? "/" : "\\";
    // Files in R refer to each other by bare name; the page by N + separator + name.
    const std::string prefix = scope.insideResources ? std::string() : ctx.resourceName + sep;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::map<std::string, std::string> seen; // reference (lower-cased) -> what replaced it
    int number = 1;
    std::size_t pos = 0;
    while (true) {
        std::size_t m = findFrom(lower, pass.marker, pos);
        if (m == std::string::npos) break;
        const Reference ref = readReference(text, m + pass.marker.size(), pass);
        out.append(text.substr(pos, ref.start - pos));
        pos = ref.start;
        if (!ref.complete) break; // unterminated: leave the rest alone
        if (ref.start >= text.size()) break;
        pos = ref.end;
        std::string asRead(text.substr(ref.start, ref.end - ref.start));
        if (asRead.empty()) continue;
        if (asRead.back() == '?') asRead.pop_back();
        const std::string key = gbk::lower(asRead);
        if (auto it = seen.find(key); it != seen.end()) {
            out += it->second;
            continue;
        }
        // A reference that is not taken stays exactly as written.
        std::string replacement(text.substr(ref.start, ref.end - ref.start));
        Resolution res = resolveReference(asRead, ctx, scope);
        const bool pageLink = res.kind == Resolution::Kind::file && isPageName(res.name);
        if (res.kind == Resolution::Kind::refused) {
            ctx.result->refused.push_back(asRead);
        } else if (pageLink && !scope.copyPages) {
            // A page linked from a copied page: pointed at its copy when the page has one.
            if (auto known = ctx.nameOf.find(res.file); known != ctx.nameOf.end())
                replacement = percentSpaces(prefix + known->second);
        } else if (res.kind == Resolution::Kind::file) {
            std::error_code ec;
            bool background = !ctx.options->backgroundPicture.empty() &&
                              fs::equivalent(res.file, ctx.options->backgroundPicture, ec);
            if (!background && !res.keptName.empty()) {
                std::string kept = res.keptName;
                for (char& c : kept)
                    if (c == '/' || c == '\\') c = sep[0];
                replacement = percentSpaces(prefix + kept);
                addToList(newList, res.keptName);
                if (isStyleSheetName(res.keptName) || isPageName(res.keptName))
                    keepNamesUsedBy(ctx.resourceFolder / safepath::fromGbk(res.keptName), ctx,
                                    newList);
                ++number;
            } else if (!background && makeResourceFolder(ctx)) {
                const std::string base = gbk::lower(res.name);
                // Another file already took the name in this localisation: the next number.
                std::string local;
                bool already = false;
                if (auto known = ctx.nameOf.find(res.file); known != ctx.nameOf.end()) {
                    local = known->second;
                    already = true;
                }
                for (int k = number; !already; ++k) {
                    local = changefilename(base, "qk" + std::to_string(k));
                    if (local == base && k != number) local = base + "qk" + std::to_string(k);
                    auto w = ctx.written.find(local);
                    if (w == ctx.written.end()) break;
                    if (w->second == res.file) {
                        already = true;
                        break;
                    }
                    number = k + 1;
                }
                bool ok = already;
                if (!already) {
                    fs::path target = ctx.resourceFolder / safepath::fromGbk(local);
                    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
                    ok = fs::copy_file(res.file, target, fs::copy_options::overwrite_existing, ec);
                    if (ok) {
                        ctx.written[local] = res.file;
                        ctx.nameOf[res.file] = local;
                        ++ctx.result->copied;
                        if (isStyleSheetName(local) || isPageName(local))
                            localiseCopiedFile(res, target, isPageName(local), ctx, scope, newList);
                    }
                }
                if (ok) {
                    addToList(newList, local);
                    replacement = percentSpaces(prefix + local);
                    if (!already) ++number;
                }
            }
        }
        seen.emplace(key, replacement);
        out += replacement;
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace

std::string htmltofiles(std::string_view text, const ResourcePass& pass, PageContext& ctx) {
    Scope scope;
    scope.baseFolder = ctx.sourceFolder;
    scope.baseAddress = ctx.options->capturedAddress;
    std::vector<std::string> newList;
    std::string out = rewriteReferences(text, pass, ctx, scope, newList);
    pruneAndWriteList(pass, newList, out, ctx);
    return out;
}

LocaliseResult savehtml(const fs::path& source, const fs::path& destination,
                        const LocaliseOptions& options) {
    LocaliseResult result;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        result.sourceMissing = true;
        return result;
    }
    PageContext ctx;
    ctx.options = &options;
    ctx.result = &result;
    ctx.sourcePage = source;
    ctx.sourceFolder = fs::canonical(fs::absolute(source, ec).parent_path(), ec);
    if (ec) {
        result.status = Status::error("cannot read folder of " + source.string());
        return result;
    }
    ctx.resourceFolder = resourceFolderOf(fs::absolute(destination, ec));
    ctx.resourceName = safepath::toGbk(ctx.resourceFolder.filename());

    // Step 2: the source's resource folder replaces the destination's, unless it is the book's
    // own working copy or the very same folder (removing it first would lose it).
    fs::path sourceResources = existingResourceFolder(source);
    if (!sourceResources.empty()) {
        ctx.sourceResources = fs::canonical(sourceResources, ec);
        bool scratch = false;
        for (const fs::path& root : options.scratchRoots) {
            std::error_code ec2;
            fs::path r = fs::weakly_canonical(root, ec2);
            if (!ec2 && pathInside(ctx.sourceResources, r)) scratch = true;
        }
        std::error_code ec2;
        bool same = fs::exists(ctx.resourceFolder, ec2) &&
                    fs::equivalent(ctx.resourceFolder, ctx.sourceResources, ec2);
        if (!scratch && !same) {
            fs::remove_all(ctx.resourceFolder, ec2);
            copyfiles(ctx.sourceResources, ctx.resourceFolder, ctx.sourceFolder);
            fileutil::removeQuietly(ctx.resourceFolder / source.filename());
        }
    }

    // Step 3.
    std::string text;
    if (!fileutil::readFile(source, text)) {
        result.status = Status::error("cannot read " + source.string());
        return result;
    }
    text = prepareForPasses(text);

    // Step 4: the extra picture list joins the first list.
    const fs::path extra = ctx.resourceFolder / std::string(kExtraImageList);
    if (fs::is_regular_file(extra, ec)) {
        const fs::path first = ctx.resourceFolder / std::string(kResourcePasses[0].listFile);
        std::vector<std::string> lines = readLineList(first);
        for (std::string& l : readLineList(extra))
            lines.push_back(std::move(l));
        writeList(first, lines);
        fileutil::removeQuietly(extra);
    }

    // Steps 5 and 6.
    for (const ResourcePass& pass : kResourcePasses)
        text = htmltofiles(text, pass, ctx);
    text = replaceEvery(text, "http:ml-", "http://ml-");

    // Step 7.
    fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, ec);
    if (options.durable) {
        result.status = fileutil::writeFileAtomic(destination, text);
    } else {
        if (destination.has_parent_path()) fileutil::ensureDir(destination.parent_path());
        std::ofstream out(destination, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) result.status = Status::error("cannot write " + destination.string());
    }
    result.text = std::move(text);
    return result;
}

} // namespace qk::import::localise
