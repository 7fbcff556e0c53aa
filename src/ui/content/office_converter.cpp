/*
 * Converts a document to PDF by running LibreOffice headless with a private profile and a
 * time-out. Each PDF is remembered by its source path, together with the source's time stamp and
 * size. A source unchanged since its last conversion gets the same PDF back without running
 * LibreOffice again. Any failure returns nothing and, when asked for, a Status with the reason.
 * clear() removes every PDF and empties that record.
 */
#include "ui/content/office_converter.h"

#include <QUrl>

#include "shell/file_util.h"
#include "shell/run_program_input.h"

namespace qk::ui {

namespace fs = std::filesystem;

OfficeConverter::OfficeConverter(fs::path program, fs::path profileFolder, fs::path outputFolder,
                                 std::chrono::milliseconds timeout)
    : program_(std::move(program)), profile_(std::move(profileFolder)),
      output_(std::move(outputFolder)), timeout_(timeout) {}

std::optional<fs::path> OfficeConverter::toPdf(const fs::path& source, Status* status,
                                               const std::atomic<bool>* cancel) {
    auto fail = [&](std::string why) -> std::optional<fs::path> {
        if (status) *status = Status::error(std::move(why));
        return std::nullopt;
    };
    if (!available()) return fail("LibreOffice is not installed");
    std::error_code ec;
    // If the time stamp cannot be read, ec stays set, the size is skipped, and the next check
    // fails.
    const auto stamp = fs::last_write_time(source, ec);
    const auto size = ec ? 0 : fs::file_size(source, ec);
    if (ec) return fail("cannot read " + source.string());
    // The old PDF is reused only while the time stamp and the size both match and the file still
    // exists.
    if (auto it = done_.find(source); it != done_.end() && it->second.stamp == stamp &&
                                      it->second.size == size && fs::exists(it->second.pdf, ec))
        return it->second.pdf;

    // One folder per conversion: the PDF is named after the source, and two entries may share
    // a name.
    const fs::path out = output_ / std::to_string(++serial_);
    // Clears what a converter that counted from 0 before may have left under the same number.
    fs::remove_all(out, ec);
    if (!fileutil::ensureDir(out) || !fileutil::ensureDir(profile_))
        return fail("cannot create " + out.string());
    // The profile is passed as a file URL in the -env:UserInstallation option.
    const std::string profileUrl = QUrl::fromLocalFile(QString::fromStdString(profile_.string()))
                                       .toString(QUrl::FullyEncoded)
                                       .toStdString();
    const process::RunResult r = process::runWithInput(
        {program_.string(), "-env:UserInstallation=" + profileUrl, "--headless", "--norestore",
         "--nologo", "--convert-to", "pdf", "--outdir", out.string(), source.string()},
        {}, timeout_, {}, cancel);
    // Cancellation is checked first, then failure to start, then the time-out.
    if (r.cancelled) return fail("cancelled");
    if (!r.started) return fail("LibreOffice could not be started");
    if (r.timedOut) return fail("LibreOffice did not finish in time");
    // LibreOffice names the PDF after the source, e.g. report.docx becomes out/3/report.pdf.
    fs::path pdf = out / source.filename();
    pdf.replace_extension(".pdf");
    // A non-zero exit, or a missing PDF, reports LibreOffice's own output.
    if (r.exitCode != 0 || !fs::is_regular_file(pdf, ec))
        return fail("conversion failed: " + r.output);
    done_[source] = Done{stamp, size, pdf};
    return pdf;
}

// The serial number is not reset, so later conversions keep taking new folder numbers.
void OfficeConverter::clear() {
    std::error_code ec;
    fs::remove_all(output_, ec);
    done_.clear();
}

} // namespace qk::ui
