/*
 * Builds the book's parameter page and publishes it. buildParamPageText turns the host, path and
 * BookParams into one line of parameter text via ParamWriter. wewpathfile wraps that text in a
 * fixed HTML frame and writes it atomically. savewebpathfile chains the two with the current time.
 * upqkwebpath writes the page into the settings folder, uploads it over FTP and, only after a
 * successful upload, marks it as uploaded in "saveinifile.ini".
 */
#include "online/param_page.h"

#include "online/param_text.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace qk::online {

Status buildParamPageText(std::string_view webName, std::string_view httpPath,
                          const BookParams& book, bool catalogFolder, double writeTime,
                          std::string& text) {
    // An empty path stays empty; "book" becomes "book/", and "book/" is kept as is.
    std::string dataPath(httpPath);
    if (!dataPath.empty() && dataPath.back() != '/') dataPath.push_back('/');
    ParamWriter w;
    // The array's order is the page's key order, since ParamWriter writes pairs in the order they
    // are added.
    const std::pair<const char*, std::string> items[] = {
        {"webname", std::string(webName)},
        {"datapath", dataPath},
        // The unpack key goes only to logged-in readers (the login reply, from the server's
        // rights copy); the pack key alone opens the settings package.
        {"dajm", std::to_string(book.keys.pack)},
        {"mlupdate", book.mlupdate},
        {"loginname", book.loginname},
        {"loginpass", book.loginpass},
        {"bttxt", book.bttxt},
        {"tstxt", book.tstxt},
        {"startbh", book.startbh},
        {"downmlpath", catalogFolder ? std::string("mldata") : book.downmlpath},
        {"version", "2.4.3"},
        {"mlversion", "3"},
        {"userid", book.userid},
        {"bookname", book.bookname},
        {"bookv", gbk::cut(book.bookv, 10)},
        {"bookid", book.bookid},
        {"MLVERSION", "3"},
        {"OPENVERSION", "1.4.6"},
        {"WRITETIME", dtime::format(writeTime, "yyyyddmmhhssnn")},
    };
    // The first bad value stops the loop and leaves `text` untouched, so the caller never gets a
    // partial page.
    for (const auto& [key, value] : items) {
        // The page is one line: a line break would cut the text for readers.
        if (value.find_first_of("\r\n") != std::string::npos)
            return Status::error(std::string("parameter \"") + key + "\" holds a line break");
        // ParamWriter refuses a key or value that would form "!=!", and that error is passed on
        // unchanged.
        if (Status st = w.add(key, value); !st) return st;
    }
    text = w.text();
    return {};
}

std::string paramPageHtml(std::string_view text) {
    std::string page;
    // The lines are joined with CR LF, and the text itself goes on a line of its own between
    // "<body>" and "</body>".
    page += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
    page += "\r\n<meta name=\"GENERATOR\" content=\"qkbook page writer\">";
    page += "\r\n<meta name=\"ProgId\" content=\"qkbook.Page\">";
    page += "\r\n<title>New Page 1</title>";
    page += "\r\n</head>";
    page += "\r\n<body>";
    page += "\r\n";
    page += text;
    page += "\r\n</body>";
    page += "\r\n</html>";
    return page;
}

Status wewpathfile(const std::filesystem::path& file, std::string_view text) {
    return fileutil::writeFileAtomic(file, paramPageHtml(text));
}

Status savewebpathfile(std::string_view webName, std::string_view httpPath,
                       const std::filesystem::path& file, bool catalogFolder,
                       const BookParams& book) {
    std::string text;
    // The write time is taken at the moment of the call, so each save stamps a fresh WRITETIME.
    if (Status st = buildParamPageText(webName, httpPath, book, catalogFolder, dtime::now(), text);
        !st)
        return st;
    return wewpathfile(file, text);
}

Status upqkwebpath(FtpConnection& ftp, std::string_view ftpPath, std::string_view webHost,
                   std::string_view httpPath, const std::filesystem::path& settingsFolder,
                   bool catalogFolder, const BookParams& book) {
    std::filesystem::path page = settingsFolder / "qkwebpath.asp";
    // The page is always written locally first, because the upload sends that local file.
    if (Status st = savewebpathfile(webHost, httpPath, page, catalogFolder, book); !st) return st;
    std::string remote(ftpPath);
    if (!remote.empty() && remote.back() != '/') remote.push_back('/');
    remote += "userlogin/qkwebpath.asp";
    // The remote name is the FTP path with one "/" added, then "userlogin/qkwebpath.asp"; an empty
    // FTP path gives "userlogin/qkwebpath.asp" relative to the login folder.
    Status up = ftp.store(page, remote);
    if (up) {
        std::filesystem::path iniPath = settingsFolder / "saveinifile.ini";
        IniFile ini = IniFile::load(iniPath);
        ini.setValue("qkwebpath", "isup", "1");
        // A failed ini write is reported as an error even though the upload itself succeeded.
        if (!ini.save(iniPath)) return Status::error("cannot write " + iniPath.string());
    }
    // A failed upload is returned as is, and the ini file is then not touched.
    return up;
}

} // namespace qk::online
