#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "online/transport.h"
#include "shell/status.h"
#include "packing/pack_keys.h"

// The book's parameter page "userlogin/qkwebpath.asp": an HTML page carrying the book's
// parameters as one line of parameter text. Readers start from it.
namespace qk::online {

// The book's own values on the page (GBK), besides the host and path the caller gives.
struct BookParams {
    pack::Keys keys = pack::kDefaultBookKeys;
    std::string mlupdate = "0"; // "44.目录更新周期"
    std::string loginname;      // preset reader account ("txt"/"loginname")
    std::string loginpass;      // preset reader password ("txt"/"loginpass")
    std::string bttxt;          // window title
    std::string tstxt;          // hint line
    std::string startbh = "0";  // first catalog file number
    std::string downmlpath;     // catalog layout in force
    std::string userid;         // the author's user id
    std::string bookname;
    std::string bookv = "1.0.0.0"; // at most 10 bytes are written
    std::string bookid;
};

// The parameter text in the page's key order. `catalogFolder` writes "mldata" as downmlpath
// (and the caller puts it in force); otherwise the downmlpath in force. `webName` is the web host
// (or the typed address for the test page), `httpPath` gets a trailing "/". A value holding
// "!=!" is refused.
Status buildParamPageText(std::string_view webName, std::string_view httpPath,
                          const BookParams& book, bool catalogFolder, double writeTime,
                          std::string& text);

// `wewpathfile`'s page: nine CR LF separated lines around the text.
std::string paramPageHtml(std::string_view text);
Status wewpathfile(const std::filesystem::path& file, std::string_view text);

// `savewebpathfile`: builds the text and writes the page.
Status savewebpathfile(std::string_view webName, std::string_view httpPath,
                       const std::filesystem::path& file, bool catalogFolder,
                       const BookParams& book);

// `upqkwebpath`: writes "qkwebpath.asp" into the book's settings folder, uploads it to
// ftpPath + "userlogin/qkwebpath.asp" and records "qkwebpath"/"isup" = "1" in the book's
// "saveinifile.ini" (in `settingsFolder`). Returns the upload's result.
Status upqkwebpath(FtpConnection& ftp, std::string_view ftpPath, std::string_view webHost,
                   std::string_view httpPath, const std::filesystem::path& settingsFolder,
                   bool catalogFolder, const BookParams& book);

} // namespace qk::online
