/*
 * Finds the chmcmd compiler, runs it on a project, judges the result and drives the whole book
 * export around it. exportChm has createchminifile write the project into a source folder beside
 * the output, then calls compileChm, which runs the compiler in the project's folder and collects
 * its output lines. When that compile fails, dropFullTextSearch switches the project's search line
 * off and the compile runs once more. The compiler writes to a scratch name that only a successful
 * run renames to the output, and the scratch file and source folder are removed at the end.
 */
#include "export/chm/chm_compile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "export/chm/chm_export.h"
#include "shell/gbk.h"
#include "shell/run_program.h"
#include "shell/text_encoding.h"
#include "view/gbk_literal.h"
#include "view/page/page_text.h"

namespace qk::exports {

namespace fs = std::filesystem;

namespace {

bool reportsError(const std::string& line) {
    // The match is on the lower-cased line and may fall anywhere in it, so "Error:" and
    // "EXCEPTION" both count as a failure even when the exit code is 0.
    std::string l = gbk::lower(line);
    return l.find("error") != std::string::npos || l.find("exception") != std::string::npos ||
           l.find("access violation") != std::string::npos;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The compiler repeats names from the pages, which are GBK.
        const bool ascii = std::all_of(line.begin(), line.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Only lines that have a byte of 0x80 or above and are not already valid UTF-8 are
        // converted; ASCII and UTF-8 lines pass through unchanged. The CR of a CR LF ending is
        // dropped above, and empty lines are not kept.
        if (!ascii && !textenc::looksLikeUtf8(line)) line = gbk::toUtf8(line);
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// The project's full-text search line switched off.
Status dropFullTextSearch(const fs::path& project) {
    auto text = view::readText(project);
    if (!text) return Status::error("cannot read " + project.string());
    const std::string on = "Full-text search=Yes";
    // Only the first occurrence is replaced. A project whose line already reads "=No" gives an
    // error, so exportChm makes no second compile for it.
    const std::size_t at = text->find(on);
    if (at == std::string::npos) return Status::error("no search line in the project");
    text->replace(at, on.size(), "Full-text search=No");
    return view::writeText(project, *text);
}

} // namespace

fs::path chmCompiler() {
    // A non-empty $QKBOOK_CHMCMD wins outright: when it names no regular file the result is empty
    // and PATH is not searched.
    if (const char* own = std::getenv("QKBOOK_CHMCMD"); own && *own) {
        std::error_code ec;
        return fs::is_regular_file(own, ec) ? fs::path(own) : fs::path();
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The "<=" lets the entry after the last colon be tried. Empty entries, as in "a::b" or a
    // trailing colon, are skipped by the end > start test. For example, "/opt/x:/usr/bin" tries
    // /opt/x/chmcmd, then /usr/bin/chmcmd.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / "chmcmd";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

ChmCompile compileChm(const fs::path& compiler, const fs::path& project, const fs::path& output,
                      const std::function<void(const std::string&)>& lines,
                      std::chrono::milliseconds timeout) {
    ChmCompile c;
    std::error_code ec;
    // A stale output from an earlier run would otherwise pass the existence check below.
    fs::remove(output, ec);
    // The project is named by its file name alone and the compiler runs in the project's folder,
    // so relative paths inside the project resolve against that folder.
    const process::RunResult r = process::runIn({compiler.string(), project.filename().string()},
                                                project.parent_path().string(), timeout);
    bool errorLine = false;
    for (const std::string& line : splitLines(r.output)) {
        c.log.push_back(line);
        if (lines) lines(line);
        errorLine |= reportsError(line);
    }
    // Causes are checked in this order: not started, timed out, exit code or error line, then a
    // missing or empty output file.
    if (!r.started)
        c.status = Status::error("cannot start " + compiler.string());
    else if (r.timedOut)
        c.status = Status::error(compiler.filename().string() + " took too long");
    else if (r.exitCode != 0 || errorLine)
        c.status = Status::error(compiler.filename().string() + " failed (exit " +
                                 std::to_string(r.exitCode) + ")");
    else if (!fs::is_regular_file(output, ec) || fs::file_size(output, ec) == 0)
        c.status = Status::error(compiler.filename().string() + " wrote no file");
    if (!c.status) fs::remove(output, ec);
    return c;
}

fs::path chmOutputName(const fs::path& chosen) {
    std::string s = chosen.string();
    if (gbk::lower(chosen.extension().string()) == ".chm") return chosen;
    if (chosen.extension().empty()) return fs::path(s + ".chm");
    // Four characters are dropped whatever the extension's length, so "book.txt" becomes
    // "book.chm".
    if (s.size() >= 4) s.resize(s.size() - 4);
    return fs::path(s + ".chm");
}

ChmJob exportChm(const ExportBook& book, ChmOptions options, const fs::path& output,
                 const fs::path& compiler, const ExportReport& report,
                 const std::function<void(const std::string&)>& compilerLines) {
    ChmJob job;
    job.output = output;
    if (!book.tree || book.tree->empty()) {
        job.status = Status::error(chmtext::kEmptyCatalog);
        return job;
    }
    if (compiler.empty()) {
        job.status = Status::error(chmtext::kNoCompiler);
        return job;
    }
    const fs::path folder = output.parent_path() / chmtext::kSourceFolder;
    // The compiler writes beside the final name; only a finished file takes that name.
    const fs::path scratch = output.parent_path() / (".~" + output.filename().string() + ".part");
    // The search index is always asked for first; only the retry below turns it off.
    options.fullTextSearch = true;
    // The project lives one folder below the output, so its compiled-file line points back up to
    // the scratch name.
    ChmSources sources =
        createchminifile(book, options, folder, "../" + scratch.filename().string(), report);
    job.pages = sources.pages;
    job.frameTemplateRefused = sources.frameTemplateRefused;
    job.failuresGbk = sources.failuresGbk;
    std::error_code ec;
    if (sources.status) {
        report.say(view::G(chmtext::kCompiling));
        auto t0 = std::chrono::steady_clock::now();
        ChmCompile c = compileChm(compiler, sources.project, scratch, compilerLines);
        if (!c.status) {
            // The search index is what chmcmd trips over on some CJK pages; the book is still
            // worth having without it.
            if (dropFullTextSearch(sources.project)) {
                // The retry's log lines are appended to the first run's, and only the retry's
                // success clears the error. compileSeconds covers both runs.
                ChmCompile again = compileChm(compiler, sources.project, scratch, compilerLines);
                c.log.insert(c.log.end(), again.log.begin(), again.log.end());
                if (again.status) {
                    c.status = {};
                    c.searchDropped = true;
                    report.fail(view::G(chmtext::kSearchDropped));
                }
            }
        }
        job.compileSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        job.log = std::move(c.log);
        job.searchDropped = c.searchDropped;
        if (c.status) {
            fs::rename(scratch, output, ec);
            if (ec)
                job.status = Status::error("cannot write " + output.string() + ": " + ec.message());
        } else {
            job.status = c.status;
        }
    } else {
        job.status = sources.status;
    }
    // This runs after every compile, successful or not, so neither the scratch file nor the source
    // folder is left behind.
    fs::remove(scratch, ec);
    fs::remove_all(folder, ec);
    return job;
}

} // namespace qk::exports
