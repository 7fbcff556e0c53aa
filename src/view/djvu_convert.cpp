#include "view/djvu_convert.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/run_program.h"

namespace qk::view {

namespace fs = std::filesystem;

std::vector<std::string> ddjvuPdfCommand(const fs::path& djvu, const fs::path& pdf) {
    // "--" is not understood by ddjvu; absolute paths keep a name starting with "-" from
    // reading as an option.
    return {"ddjvu", "-format=pdf", fs::absolute(djvu).string(), fs::absolute(pdf).string()};
}

Status convertDjvuToPdf(const fs::path& djvu, const fs::path& pdf,
                        std::chrono::milliseconds timeout) {
    std::error_code ec;
    if (!fs::is_regular_file(djvu, ec))
        return Status::error("DjVu file not found: " + djvu.string());
    fileutil::removeQuietly(pdf);
    auto r = process::run(ddjvuPdfCommand(djvu, pdf), timeout);
    if (!r.started)
        return Status::error("ddjvu could not be started (is djvulibre-bin installed?)");
    if (r.timedOut) return Status::error("ddjvu did not finish in time");
    if (r.exitCode != 0 || !fs::is_regular_file(pdf, ec) || fs::file_size(pdf, ec) == 0)
        return Status::error("ddjvu failed: " + r.output);
    return {};
}

} // namespace qk::view
