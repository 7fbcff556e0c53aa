/*
 * Builds the browser address of the help book and of a topic in it, taken from the "helpbook"
 * setting or else derived from the account service's address.
 */
#include "online/help_book.h"

#include "online/login_support.h"
#include "online/url_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace qk::online {

std::string helpBookAddress(const std::filesystem::path& home) {
    std::string address =
        gbk::trim(IniFile::load(home / "inifile.ini").value("service", "helpbook", ""));
    if (!address.empty()) return address;
    std::string service = serviceAddress(home); // ends with "/"
    service.pop_back();
    const std::size_t slash = service.rfind('/');
    if (slash == std::string::npos || slash < service.find("//") + 2) return service + "/help/";
    return service.substr(0, slash + 1) + "help/";
}

std::string helpTopicAddress(const std::filesystem::path& home, std::string_view topicGbk) {
    std::string address = helpBookAddress(home);
    if (address.empty() || topicGbk.empty()) return address;
    const std::size_t hash = address.find('#');
    // Any fragment already in the address is replaced by the topic.
    if (hash != std::string::npos) address.erase(hash);
    return address + "#" + url::encodeQueryValue(gbk::toUtf8(topicGbk));
}

} // namespace qk::online
