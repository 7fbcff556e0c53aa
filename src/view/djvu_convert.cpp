/*
 * Converts a DjVu document to PDF by running ddjvu as a child process, with an argument list built
 * from absolute paths. Success is judged by the exit code and by a non-empty output file, not by
 * the exit code alone.
 */
#include "view/djvu_convert.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/run_program_input.h"

namespace qk::view {

namespace fs = std::filesystem;

std::vector<std::string> ddjvuPdfCommand(const fs::path& djvu, const fs::path& pdf) {
    // "--" is not understood by ddjvu; absolute paths keep a name starting with "-" from
    // reading as an option.
    std::error_code ec;
    fs::path in = fs::absolute(djvu, ec);
    // When absolute() fails, the path is used as given.
    if (ec) in = djvu;
    fs::path out = fs::absolute(pdf, ec);
    if (ec) out = pdf;
    return {"ddjvu", "-format=pdf", in.string(), out.string()};
}

Status convertDjvuToPdf(const fs::path& djvu, const fs::path& pdf,
                        std::chrono::milliseconds timeout, const std::atomic<bool>* cancel) {
    std::error_code ec;
    if (!fs::is_regular_file(djvu, ec))
        return Status::error("DjVu file not found: " + djvu.string());
    // Removing any old PDF first keeps a stale file from passing the size check below after a
    // failed run.
    fileutil::removeQuietly(pdf);
    auto r = process::runWithInput(ddjvuPdfCommand(djvu, pdf), {}, timeout, {}, cancel);
    if (!r.started)
        return Status::error("ddjvu could not be started (is djvulibre-bin installed?)");
    if (r.timedOut) return Status::error("ddjvu did not finish in time");
    if (r.exitCode != 0 || !fs::is_regular_file(pdf, ec) || fs::file_size(pdf, ec) == 0)
        return Status::error("ddjvu failed: " + r.output);
    return {};
}

} // namespace qk::view
