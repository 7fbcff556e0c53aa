#include "import/localise/web_reference.h"

#include <vector>

#include "shell/gbk.h"

namespace qk::import::localise {

namespace {

bool startsNoCase(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && gbk::lower(s.substr(0, head.size())) == head;
}

bool isHttpUrl(std::string_view s) {
    return startsNoCase(s, "http://") || startsNoCase(s, "https://");
}

// Splits "scheme://authority" from the path (with query).
void splitUrl(std::string_view url, std::string& origin, std::string& path) {
    std::size_t schemeEnd = url.find("://");
    std::size_t pathStart = url.find_first_of("/?#", schemeEnd + 3);
    if (pathStart == std::string_view::npos) {
        origin = std::string(url);
        path = "/";
        return;
    }
    origin = std::string(url.substr(0, pathStart));
    path = std::string(url.substr(pathStart));
    if (path.empty() || path[0] != '/') path = "/" + path;
}

std::string removeDotSegments(std::string_view path) {
    std::string query;
    if (std::size_t q = path.find('?'); q != std::string_view::npos) {
        query = std::string(path.substr(q));
        path = path.substr(0, q);
    }
    std::vector<std::string_view> out;
    std::size_t pos = 1; // path starts with "/"
    bool trailingSlash = false;
    // Using <= lets the segment after a final "/" be read as an empty one, which keeps a trailing
    // slash: "/a/c/./" gives "a", "c" and "" and ends as "/a/c/".
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(pos, end - pos);
        // A final "." or ".." still means a folder, so "/a/b/.." becomes "/a/", and ".." at the
        // root stays at "/".
        trailingSlash = end == path.size() && (seg == "." || seg == "..");
        if (seg == "..") {
            if (!out.empty()) out.pop_back();
        } else if (seg != ".") {
            out.push_back(seg);
        }
        pos = end + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        result += '/';
        result += out[i];
    }
    if (result.empty() || trailingSlash) result += '/';
    return result + query;
}

} // namespace

bool isWebReference(std::string_view ref) {
    return startsNoCase(ref, "http:") || startsNoCase(ref, "https:") || startsNoCase(ref, "www.");
}

std::string resolveWebReference(std::string_view base, std::string_view ref) {
    if (std::size_t hash = ref.find('#'); hash != std::string_view::npos) ref = ref.substr(0, hash);
    std::string r(ref);
    for (char& c : r)
        if (c == '\\') c = '/';
    if (startsNoCase(r, "www.")) r = "http://" + r;
    if (isHttpUrl(r)) {
        std::string origin, path;
        splitUrl(r, origin, path);
        return origin + removeDotSegments(path);
    }
    // Any other scheme ("mailto:", "javascript:", "file:") is not a web resource.
    std::size_t colon = r.find(':');
    // A colon that comes before any '/' or '?' marks a scheme, so "mailto:x" gives empty, while
    // "a/b:c" is still resolved as a relative path.
    if (colon != std::string::npos && r.find_first_of("/?", 0) > colon) return {};
    if (!isHttpUrl(base)) return {};
    std::string origin, basePath;
    splitUrl(base, origin, basePath);
    if (std::size_t q = basePath.find_first_of("?#"); q != std::string::npos) basePath.resize(q);
    if (r.rfind("//", 0) == 0) {
        std::string scheme(base.substr(0, base.find(':')));
        std::string origin2, path2;
        splitUrl(scheme + ":" + r, origin2, path2);
        return origin2 + removeDotSegments(path2);
    }
    if (r.empty()) return origin + removeDotSegments(basePath);
    if (r[0] == '/') return origin + removeDotSegments(r);
    if (r[0] == '?') return origin + removeDotSegments(basePath + r);
    // Keeps the base path up to its last '/', so base "/dir/page.htm" with "img/a.gif" gives
    // "/dir/img/a.gif".
    std::string dir = basePath.substr(0, basePath.rfind('/') + 1);
    return origin + removeDotSegments(dir + r);
}

} // namespace qk::import::localise
