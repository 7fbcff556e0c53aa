/*
 * Converts office documents to GBK text by running LibreOffice headless. When no program is given,
 * the constructor falls back to a PATH search. toText converts one document per call into its own
 * output folder under the scratch folder, with a profile folder beside it, and reads the UTF-8
 * result back.
 */
#include "search/office_text.h"

#include <cstdlib>

#include "shell/file_util.h"
#include "shell/run_program.h"
#include "shell/text_encoding.h"

namespace qk::search {

namespace fs = std::filesystem;

namespace {

// A file URL for LibreOffice's profile option.
std::string fileUrl(const fs::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : p.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Other bytes are percent-encoded from their two nibbles, so a space 0x20 becomes %20
            // and a byte 0xB0 becomes %B0.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

OfficeText::OfficeText(fs::path program, fs::path scratch, std::chrono::milliseconds timeout)
    : program_(std::move(program)), scratch_(std::move(scratch)), timeout_(timeout) {
    if (program_.empty()) program_ = findProgram().value_or(fs::path());
}

std::optional<fs::path> OfficeText::findProgram() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    // The <= lets the component after the final colon be tried. Empty components are skipped, and
    // within each folder soffice is tried before libreoffice.
    while (pos <= dirs.size()) {
        std::size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        const fs::path dir = dirs.substr(pos, end - pos);
        for (const char* name : {"soffice", "libreoffice"}) {
            std::error_code ec;
            if (!dir.empty() && fs::is_regular_file(dir / name, ec)) return dir / name;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

Status OfficeText::toText(const fs::path& document, std::string& textGbk) {
    textGbk.clear();
    if (!available()) return Status::error("LibreOffice is not installed");
    const fs::path profile = scratch_ / "profile";
    // The serial gives each call its own output folder, and any leftover folder of that name is
    // removed first.
    const fs::path out = scratch_ / ("text" + std::to_string(++serial_));
    std::error_code ec;
    fs::remove_all(out, ec);
    if (!fileutil::ensureDir(out) || !fileutil::ensureDir(profile))
        return Status::error("cannot create " + out.string());
    const process::RunResult r =
        process::run({program_.string(), "-env:UserInstallation=" + fileUrl(profile), "--headless",
                      "--norestore", "--nologo", "--convert-to", "txt:Text (encoded):UTF8",
                      "--outdir", out.string(), fs::absolute(document).string()},
                     timeout_);
    if (!r.started) return Status::error("LibreOffice could not be started");
    if (r.timedOut) return Status::error("LibreOffice did not finish in time");
    // LibreOffice names its output after the document's stem, so report.doc is read back as
    // report.txt.
    fs::path text = out / document.filename();
    text.replace_extension(".txt");
    std::string bytes;
    if (r.exitCode != 0 || !fileutil::readFile(text, bytes))
        return Status::error("conversion failed: " + r.output);
    fs::remove_all(out, ec);
    textGbk = textenc::plainTextAsGbk(bytes);
    return Status();
}

} // namespace qk::search
