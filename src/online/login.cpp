/*
 * Sends the login request to the account or book server and reads its reply. logIn checks the
 * typed name and password and sends the query built by buildLoginRequest through getweblinkstr to
 * each address in turn until one answers. It then sorts the reply with classifyLoginReply and
 * takes the rights, and in author mode also the keys and account settings. The logout address of
 * the request that answered is kept for sendLogout.
 */
#include "online/login.h"

#include "online/book_keys.h"
#include "online/param_text.h"
#include "online/url_util.h"
#include "shell/gbk.h"
#include "shell/version.h"

namespace qk::online {

ReplyClass classifyLoginReply(std::string_view reply) {
    // getweblinkstr returns "1" when the request fails, so that exact reply means no answer. The
    // order of the tests matters: a long reply holding both markers counts as expired.
    if (reply == "1") return ReplyClass::noAnswer;
    if (reply.size() <= 9) return ReplyClass::wrongCredentials;
    if (reply.find("=!isout!=!yes") != std::string_view::npos) return ReplyClass::expired;
    if (reply.find("alread login") != std::string_view::npos) return ReplyClass::inUse;
    return ReplyClass::success;
}

const char* replyClassName(ReplyClass c) {
    switch (c) {
    case ReplyClass::noAnswer:
        return "no-answer";
    case ReplyClass::wrongCredentials:
        return "wrong";
    case ReplyClass::expired:
        return "expired";
    case ReplyClass::inUse:
        return "in-use";
    case ReplyClass::success:
        return "success";
    }
    return "?";
}

bool hasForbiddenLoginChars(std::string_view text) {
    return text.find_first_of("!='&%") != std::string_view::npos;
}

std::string readerLoginAddress(std::string_view bookAddress, std::string_view ownerUserId) {
    return url::join(bookAddress, "userlogin/" + std::string(ownerUserId) + ".asp");
}

LoginRequest buildLoginRequest(std::string_view loginAddress, std::string_view user,
                               std::string_view password, LoginMode mode) {
    std::string base(loginAddress);
    if (base.find("http") == std::string::npos) base = "http://" + base;
    // The parameters are appended with "&" when the login address already carries a query string.
    base += base.find('?') == std::string::npos ? "?" : "&";
    base += "usrname=" + url::encodeQueryValue(user);
    base += "&psdw=" + url::encodeQueryValue(password);
    base += "&softver=" + std::string(kVersion);
    base += "&isuser=";
    base += mode == LoginMode::reader ? "1" : "0";
    // The two addresses differ only in softexit: 0 to log in, 1 to log out.
    return {base + "&softexit=0", base + "&softexit=1"};
}

std::string getweblinkstr(HttpClient& http, std::string_view loginAddress, std::string_view user,
                          std::string_view password, LoginMode mode, std::string* logoutAddress) {
    LoginRequest req = buildLoginRequest(loginAddress, user, password, mode);
    if (logoutAddress) *logoutAddress = req.logoutAddress;
    HttpReply reply;
    if (!http.get(req.address, reply)) return "1";
    return reply.body;
}

void sendLogout(HttpClient& http, std::string_view logoutAddress) {
    if (logoutAddress.empty()) return;
    HttpReply ignored;
    (void)http.get(logoutAddress, ignored);
}

AuthorAccount authorAccountFromReply(std::string_view reply) {
    AuthorAccount a;
    auto get = [&](const char* key) { return getparams(paramMarker(key), reply); };
    a.useset = get("useset");
    long long kj = getparamInt("kjnum", reply, 0);
    // A kjnum that is missing (default 0) or outside 1..INT32_MAX falls back to 1.
    a.spaceLimitMb = kj > 0 && kj <= INT32_MAX ? static_cast<int>(kj) : 1;
    a.webname = get("webname");
    long long port = getparamInt("webport", reply, 21);
    // A webport that is missing or outside 1..65535 falls back to 21.
    a.webport = port > 0 && port <= 65535 ? static_cast<int>(port) : 21;
    a.ftpUser = get("username");
    a.ftpPassword = get("userps");
    a.datapath = get("datapath");
    a.ftppath = get("ftppath");
    a.form7show = get("form7show");
    a.softname = get("softname");
    return a;
}

LoginResult logIn(const LoginInput& input, HttpClient& http) {
    LoginResult res;
    res.userId = gbk::trim(input.user);
    // The name is trimmed first, so a name of only spaces counts as empty and nothing is sent.
    if (res.userId.empty()) {
        res.status = Status::error("请点击 申请帐号 进行注册后，再登录");
        res.replyClass = ReplyClass::wrongCredentials;
        return res;
    }
    if (hasForbiddenLoginChars(res.userId) || hasForbiddenLoginChars(input.password)) {
        res.status = Status::error("用户名或密码错误，请重新输入");
        res.replyClass = ReplyClass::wrongCredentials;
        return res;
    }

    // Starting at "1" makes an empty address list come out as no answer.
    std::string reply = "1";
    // The loop stops at the first address whose reply is anything but "1"; that address and its
    // logout address are kept.
    for (const auto& address : input.loginAddresses) {
        std::string logout;
        reply = getweblinkstr(http, address, res.userId, input.password, input.mode, &logout);
        if (reply != "1") {
            res.loginAddress = address;
            res.logoutAddress = logout;
            break;
        }
    }
    res.reply = reply;
    res.replyClass = classifyLoginReply(reply);
    switch (res.replyClass) {
    // Every refusal clears the logout address, so no logout is requested for a login that did not
    // succeed.
    case ReplyClass::noAnswer:
        res.status = Status::error("登录失败，请稍候再试");
        res.logoutAddress.clear();
        return res;
    case ReplyClass::wrongCredentials:
        res.status = Status::error("用户名或密码错误，请重新输入!");
        res.logoutAddress.clear();
        return res;
    case ReplyClass::expired:
        res.status = Status::error("用户名已经过期，请与作者联系!");
        res.logoutAddress.clear();
        return res;
    case ReplyClass::inUse:
        res.status = Status::error("此用户名已经登录，不能再次登录!");
        res.logoutAddress.clear();
        return res;
    case ReplyClass::success:
        break;
    }
    // Rights come from the reply in both modes; readers keep the default keys and an empty
    // account.
    res.rights = rightsFromReply(reply, input.mode);
    if (input.mode == LoginMode::author) {
        res.keys = getdatajm(reply);
        res.account = authorAccountFromReply(reply);
    }
    return res;
}

} // namespace qk::online
