#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "online/rights.h"
#include "online/transport.h"
#include "shell/status.h"
#include "packing/pack_keys.h"

// The login request and its reply (toolkit-free half of the login window). Texts are GBK.
namespace qk::online {

// Reply classes, tested in this order.
enum class ReplyClass {
    noAnswer,         // "1": no reply came
    wrongCredentials, // 9 bytes or fewer
    expired,          // contains "=!isout!=!yes"
    inUse,            // contains "alread login"
    success,
};
ReplyClass classifyLoginReply(std::string_view reply);
const char* replyClassName(ReplyClass c);

// "!", "=", "'", "&" and "%" would break the parameter text or the query: such names and
// passwords are refused before anything is sent.
bool hasForbiddenLoginChars(std::string_view text);

// Reader mode: online book address + "userlogin/" + owner's user id + ".asp".
std::string readerLoginAddress(std::string_view bookAddress, std::string_view ownerUserId);

struct LoginRequest {
    std::string address;       // sent: ... + "&softexit=0"
    std::string logoutAddress; // ... + "&softexit=1", requested once at program end
};
// Query values are percent-encoded (GBK bytes); "http://" goes in front when the address holds
// no "http". Never log these addresses: they carry the password (see url::redact).
LoginRequest buildLoginRequest(std::string_view loginAddress, std::string_view user,
                               std::string_view password, LoginMode mode);

// Sends the login request; the reply body, or "1" when no reply came (no connection, HTTP
// error). `logoutAddress` receives the logout address of this request.
std::string getweblinkstr(HttpClient& http, std::string_view loginAddress, std::string_view user,
                          std::string_view password, LoginMode mode,
                          std::string* logoutAddress = nullptr);

// Requests the logout address once; the answer and any failure are ignored.
void sendLogout(HttpClient& http, std::string_view logoutAddress);

// Account settings an author login reply carries.
struct AuthorAccount {
    std::string useset;   // "1": own server (configuration file); otherwise the service's
    int spaceLimitMb = 1; // "kjnum"; 0 or unreadable counts as 1
    std::string webname;  // FTP host (may carry ":port" of the web server)
    int webport = 21;
    std::string ftpUser;     // "username"
    std::string ftpPassword; // "userps"
    std::string datapath;    // HTTP path
    std::string ftppath;     // FTP path
    std::string form7show;
    std::string softname;
};
AuthorAccount authorAccountFromReply(std::string_view reply);

struct LoginInput {
    LoginMode mode = LoginMode::reader;
    std::string user;
    std::string password;
    // Tried in order while the answer is "1" (author mode: the service's default addresses;
    // reader mode: the book's login address alone).
    std::vector<std::string> loginAddresses;
};

struct LoginResult {
    ReplyClass replyClass = ReplyClass::noAnswer;
    Status status;            // the message to show when the login was refused
    std::string reply;        // the answer (keep it for offline reading)
    std::string loginAddress; // the address that answered
    std::string logoutAddress;
    std::string userId; // the typed name
    Rights rights;
    pack::Keys keys = pack::kDefaultBookKeys; // author mode: from the reply
    AuthorAccount account;                    // author mode

    bool ok() const { return replyClass == ReplyClass::success; }
};

// Steps 1-13 of the login button without the window: checks the typed name and password, sends
// the request to each address while no answer comes, classifies the answer and takes the
// rights. Messages are those of the login window (UTF-8).
LoginResult logIn(const LoginInput& input, HttpClient& http);

} // namespace qk::online
