/*
 * Drives LibreOffice as a headless converter and as an editor. Headless runs share the arguments
 * from headless(), with a profile under the scratch folder. convert() runs a conversion, predicts
 * the output file from the document name and the filter's extension, and checks that it exists.
 * toPage, toText and makeBlank prepare an input, call convert and reshape the output: pages are
 * recoded to GBK by pageAsGbk, and text by textenc::plainTextAsGbk.
 */
#include "office/office_program.h"

#include <cstdlib>
#include <iconv.h>
#include <memory>
#include <regex>

#include "catalog/content_kinds.h"
#include "search/office_text.h"
#include "shell/file_util.h"
#include "shell/run_program_input.h"
#include "shell/text_encoding.h"

namespace qk::office {

namespace fs = std::filesystem;

std::string fileUrl(const fs::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : fs::absolute(p).string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int parseMajorVersion(std::string_view version) {
    const std::size_t dot = version.find('.');
    if (dot == std::string_view::npos) return 1;
    const std::string_view head = version.substr(0, dot);
    if (head.empty()) return 2;
    int v = 0;
    for (char c : head) {
        if (c < '0' || c > '9') return 2;
        v = v * 10 + (c - '0');
        if (v > 100000) return 2;
    }
    return v;
}

std::string versionFromBanner(std::string_view banner) {
    // "LibreOffice 7.4.7.2 40(Build:2)": the first word that starts with a digit.
    std::size_t i = 0;
    // Words that do not start with a digit are skipped; when none qualifies, the result is empty.
    while (i < banner.size()) {
        while (i < banner.size() && (banner[i] == ' ' || banner[i] == '\t' || banner[i] == '\n'))
            ++i;
        std::size_t end = i;
        while (end < banner.size() && banner[end] != ' ' && banner[end] != '\n')
            ++end;
        if (i < end && banner[i] >= '0' && banner[i] <= '9')
            return std::string(banner.substr(i, end - i));
        i = end;
    }
    return {};
}

// Converting one UTF-8 character at a time keeps a character GBK lacks from stopping the whole
// page. If no converter opens, the bytes come back unchanged.
std::string pageAsGbk(std::string_view html) {
    struct Closer {
        void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
    };
    iconv_t raw = iconv_open("GBK", "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::string(html);
    std::unique_ptr<void, Closer> cd(raw);
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        const auto c = static_cast<unsigned char>(html[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the length. A continuation byte met as a lead (0x80 to 0xBF) gives 1
        // and is dropped, as is the lead of a sequence cut off at the end.
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + len > html.size() || len == 1) {
            ++i; // a stray byte: dropped
            continue;
        }
        char in[4];
        html.copy(in, len, i);
        char buf[8];
        char* src = in;
        std::size_t srcLeft = len;
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
        if (iconv(raw, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) {
            out.append(buf, sizeof buf - dstLeft);
        } else {
            // Rebuilds the code point from the sequence's bits: F0 9F 98 80 gives 0x1F600, written
            // as "&#128512;".
            unsigned cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (std::size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(html[i + k]) & 0x3F);
            out += "&#" + std::to_string(cp) + ";";
        }
        i += len;
    }
    // Only the first charset declaration, matched case-insensitively, is rewritten, so the
    // declared encoding follows the new bytes.
    static const std::regex charset("charset\\s*=\\s*\"?utf-8", std::regex::icase);
    return std::regex_replace(out, charset, "charset=gb2312",
                              std::regex_constants::format_first_only);
}

OfficeProgram::OfficeProgram(fs::path program, fs::path scratch, std::chrono::milliseconds timeout)
    : program_(std::move(program)), scratch_(std::move(scratch)), timeout_(timeout) {
    if (program_.empty()) program_ = findProgram().value_or(fs::path());
}

std::optional<fs::path> OfficeProgram::findProgram() {
    return search::OfficeText::findProgram();
}

std::vector<std::string> OfficeProgram::headless() const {
    // A private profile keeps these runs apart from any LibreOffice the user has open; the other
    // switches keep the run windowless and skip crash recovery.
    return {program_.string(), "-env:UserInstallation=" + fileUrl(scratch_ / "profile"),
            "--headless",      "--norestore",
            "--nologo",        "--nodefault"};
}

int OfficeProgram::majorVersion() const {
    // Returns 3 when the program is missing, cannot start or prints no version.
    if (!available()) return 3;
    auto args = headless();
    args.push_back("--version");
    const process::RunResult r = process::run(args, timeout_);
    const std::string v = versionFromBanner(r.output);
    if (!r.started || v.empty()) return 3;
    return parseMajorVersion(v);
}

Status OfficeProgram::convert(const fs::path& document, std::string_view to,
                              const fs::path& outFolder, fs::path& result) const {
    if (!available()) return Status::error(kWordStartFailed);
    std::error_code ec;
    if (!fs::is_regular_file(document, ec))
        return Status::error("cannot read " + document.string());
    if (!fileutil::ensureDir(outFolder) || !fileutil::ensureDir(scratch_ / "profile"))
        return Status::error("cannot create " + outFolder.string());
    auto args = headless();
    args.insert(args.end(), {"--convert-to", std::string(to), "--outdir", outFolder.string(),
                             fs::absolute(document).string()});
    const process::RunResult r = process::runWithInput(args, {}, timeout_, {}, cancel_);
    if (!r.started) return Status::error(kWordStartFailed);
    if (r.cancelled) return Status::error("cancelled");
    if (r.timedOut) return Status::error("LibreOffice did not finish in time");
    // The output goes to outFolder as the document's stem plus the filter text before the first
    // colon. With "txt:Text (encoded):UTF8", "a.docx" becomes "a.txt".
    std::string ext(to.substr(0, to.find(':')));
    result = outFolder / document.filename();
    result.replace_extension("." + ext);
    if (r.exitCode != 0 || !fs::is_regular_file(result, ec))
        return Status::error("conversion failed: " + r.output);
    return Status();
}

Status OfficeProgram::toPage(const fs::path& document, const fs::path& outFolder,
                             fs::path& page) const {
    // LibreOffice names the pictures after the document and escapes what a URL may not hold;
    // a plain name keeps the references plain file names.
    if (!fileutil::ensureDir(outFolder))
        return Status::error("cannot create " + outFolder.string());
    // "report 1.docx" is copied to "word.docx", so the page comes out as "word.html" with pictures
    // named after "word".
    const fs::path plain = outFolder / ("word" + document.extension().string());
    std::error_code ec;
    fs::copy_file(document, plain, fs::copy_options::overwrite_existing, ec);
    if (ec) return Status::error("cannot read " + document.string());
    fs::path html;
    Status st = convert(plain, "html:HTML (StarWriter)", outFolder, html);
    fs::remove(plain, ec);
    if (!st) return st;
    std::string bytes;
    if (!fileutil::readFile(html, bytes)) return Status::error("cannot read " + html.string());
    page = html;
    // The GBK page replaces the UTF-8 one under ".htm", and the pictures stay beside it in
    // outFolder.
    page.replace_extension(".htm");
    if (!fileutil::writeFileAtomic(page, pageAsGbk(bytes)))
        return Status::error("cannot write " + page.string());
    fs::remove(html, ec);
    return Status();
}

Status OfficeProgram::toText(const fs::path& document, const fs::path& outFolder,
                             std::string& textGbk) const {
    fs::path text;
    if (Status st = convert(document, "txt:Text (encoded):UTF8", outFolder, text); !st) return st;
    std::string bytes;
    if (!fileutil::readFile(text, bytes)) return Status::error("cannot read " + text.string());
    std::error_code ec;
    fs::remove(text, ec);
    textGbk = textenc::plainTextAsGbk(bytes);
    return Status();
}

Status OfficeProgram::makeBlank(const fs::path& target) const {
    // The kind follows the extension exactly: only ".xls" gives a spreadsheet, and anything else
    // gives a Word document.
    const bool excel = target.extension() == ".xls";
    const fs::path work = scratch_ / "blank";
    // An empty CSV or text file is the input whose conversion yields the blank document.
    const fs::path empty = work / (excel ? "blank.csv" : "blank.txt");
    if (!fileutil::ensureDir(work) || !fileutil::writeFileAtomic(empty, ""))
        return Status::error("cannot create " + work.string());
    fs::path made;
    if (Status st =
            convert(empty, excel ? "xls:MS Excel 97" : "doc:MS Word 97", work / "out", made);
        !st)
        return st;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(made, target, fs::copy_options::overwrite_existing, ec);
    fs::remove_all(work, ec);
    if (ec) return Status::error("cannot write " + target.string());
    return Status();
}

std::vector<std::string> OfficeProgram::editArguments(const fs::path& file, int kind) const {
    namespace k = catalog::kind;
    // Writer is used for any kind not listed. No headless switches or private profile are passed,
    // so the document opens in a visible window.
    const char* app = "--writer";
    if (kind == k::Excel || kind == k::Xlsx) app = "--calc";
    if (kind == k::PowerPoint || kind == k::Pptx || kind == k::PowerPointShow) app = "--impress";
    return {program_.string(), "--norestore", app, file.string()};
}

} // namespace qk::office
