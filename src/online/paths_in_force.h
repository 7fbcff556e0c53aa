#pragma once

#include <string>
#include <string_view>

// Where the book folder is, as the main window holds it after a configuration is loaded or
// confirmed or a login has taken the settings from the account service.
namespace qk::online {

struct PathsInForce {
    std::string webHost;      // the web host; also the FTP host (less a ":port" part)
    std::string ftpPath;      // with one trailing "/" (empty stays empty: the login folder)
    std::string httpPath;     // with one trailing "/"
    std::string ftpDataPath;  // ftpPath + "data/"
    std::string httpDataPath; // httpPath + "data/"

    // "http://" + web host + "/" + HTTP path; an HTTP path that starts with "http" is a whole
    // address (https allowed) and is used unchanged.
    std::string bookFolderAddress() const;
    bool empty() const { return webHost.empty(); }
};

// `webpathcl`: derives the paths in force from the FTP host and the two stored paths.
PathsInForce webpathcl(std::string_view ftpHost, std::string_view ftpPath,
                       std::string_view httpPath);

// The web address may carry the web server's ":port" (the local stack serves HTTP and FTP on
// different ports); the FTP connection takes the host alone.
std::string ftpHostOf(std::string_view webAddress);

} // namespace qk::online
