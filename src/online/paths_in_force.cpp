/*
 * Works out where the book folder lives on the FTP and HTTP sides. webpathcl normalises the stored
 * paths and adds the data subfolders. bookFolderAddress turns the HTTP path into a full address.
 * ftpHostOf removes the scheme, the trailing slashes and a web port, so the FTP connection gets
 * the bare host.
 */
#include "online/paths_in_force.h"

#include "online/url_util.h"

namespace qk::online {

namespace {

std::string withSlash(std::string_view p) {
    std::string s(p);
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

} // namespace

std::string PathsInForce::bookFolderAddress() const {
    // The "http" prefix test also matches "https", so a whole address is returned untouched,
    // without encoding.
    if (httpPath.rfind("http", 0) == 0) return httpPath;
    std::string host = webHost;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // The host's trailing slashes are removed so that "host/" plus "/" does not give a double
    // slash; only the path is encoded.
    return url::withHttpScheme(host + "/" + url::encodePath(httpPath));
}

PathsInForce webpathcl(std::string_view ftpHost, std::string_view ftpPath,
                       std::string_view httpPath) {
    PathsInForce p;
    p.webHost = std::string(ftpHost);
    p.ftpPath = withSlash(ftpPath);
    p.httpPath = withSlash(httpPath);
    // With an empty FTP path this gives "data/", relative to the login folder.
    p.ftpDataPath = p.ftpPath + "data/";
    p.httpDataPath = p.httpPath + "data/";
    return p;
}

std::string ftpHostOf(std::string_view webAddress) {
    std::string_view host = webAddress;
    for (std::string_view scheme : {"ftp://", "http://", "https://"})
        if (host.rfind(scheme, 0) == 0) host.remove_prefix(scheme.size());
    while (!host.empty() && host.back() == '/')
        host.remove_suffix(1);
    std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && host.find(']') == std::string_view::npos &&
        host.find(':') == colon) {
        std::string_view port = host.substr(colon + 1);
        bool digits = !port.empty();
        for (char c : port)
            digits = digits && c >= '0' && c <= '9';
        // A non-numeric part after the colon is left in place, as in "host:abc".
        if (digits) host = host.substr(0, colon);
    }
    return std::string(host);
}

} // namespace qk::online
