#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "online/transport.h"

// The start-time version check of a reader's book program (`testupsoft`, `jcnewversion`): the
// book's "softupdate/softup.asp" answers "softpath", the address of a newer program or nothing.
namespace qk::bookexe {

enum class Softpath {
    none,     // no newer version
    download, // ends in "exe", "rar" or "zip": download it
    hint,     // "提示" + address: the reader is pointed to the address
    force,    // "强制" + address: the reader must update first; the program ends
    other,    // anything else: nothing happens
};

struct SoftpathReply {
    Softpath kind = Softpath::none;
    std::string address; // the download address, or the address after "提示"/"强制" (GBK)
};

// Classifies a "softpath" value: its last three characters, lower-cased and then trimmed.
SoftpathReply classifySoftpath(std::string_view softpath);

// The check address: book address + "softupdate/softup.asp?softver=" + version.
std::string versionCheckAddress(std::string_view bookAddress, std::string_view version);

// The stamp (key "uptime" of section "softup" in `stampFile`) is older than 0.01 day, or
// missing or unreadable.
bool versionCheckDue(const std::filesystem::path& stampFile, double now);
void writeVersionCheckStamp(const std::filesystem::path& stampFile, double now);

struct VersionCheck {
    int answer = 2; // 0 read-only location, 1 update found, 2 the login goes on, 3 network down
    SoftpathReply reply;
    std::string error; // the failure text when the request failed
};

// `jcnewversion`: asks `address`; writes the stamp unless the request failed. A host that
// cannot be found answers 3; other failures answer 2.
VersionCheck jcnewversion(online::HttpClient& http, const std::string& address,
                          const std::filesystem::path& stampFile, bool writableLocation,
                          double now);

// The maker's update script for the author's own program (author mode): the account service's
// "softup.asp", then the second address of "inifile.ini" [service] "update2" when one is set;
// each with "?softver=" + version + "&oem=0".
std::vector<std::string> authorCheckAddresses(const std::filesystem::path& homeFolder,
                                              std::string_view version);

// What the start-time check (`testupsoft`) leads to; the window carries it out.
enum class CheckOutcome {
    goOn,     // nothing to do (no check due, nothing newer, a failure that lets the login go on)
    readOnly, // "检测到有新版本，但由于本软件是保存在光盘等不可写，因此不能进行升级"
    update,   // `reply` says what was found
    proxyNote, // "网络不通N，如果是使用代理上网，请进行设置"; the login goes on
    networkDown, // "检测新版本失败N，可能是网络不通，请关闭软件，稍候再登录"; the program ends
};

struct StartCheckInput {
    bool reader = true;
    // Reader: the book's "softupdate/softup.asp" address; author: the maker's addresses, the
    // next asked only when the host of the one before could not be found.
    std::vector<std::string> addresses;
    std::filesystem::path stampFile;
    bool writableLocation = true;
    bool offlineReading = false; // reader: the book may be read offline
    bool proxyOrNoTest = false;  // a proxy is set, or "notestline" lies in the program folder
    double now = 0;
};

struct StartCheck {
    CheckOutcome outcome = CheckOutcome::goOn;
    int textNumber = 2; // the N of the failure texts: 2 reader, 1 author
    SoftpathReply reply;
    std::string error;
};

StartCheck testupsoft(online::HttpClient& http, const StartCheckInput& input);

} // namespace qk::bookexe
