#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The program's help book, read in the browser: "inifile.ini" [service] "helpbook", by default
// the "help/" folder beside the account service on the same host.
namespace qk::online {

std::string helpBookAddress(const std::filesystem::path& homeFolder);
// A topic of the help book ("添加注释"): the book's address with the topic (GBK) as its
// fragment, in UTF-8 and percent-encoded.
std::string helpTopicAddress(const std::filesystem::path& homeFolder, std::string_view topicGbk);

} // namespace qk::online
