#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/chm/chm_project.h"
#include "export/export_book.h"
#include "shell/status.h"

// Compiling a help project with `chmcmd` (an outside program run with an argument list in the
// project's folder) and the whole "生成chm文件" job around it.
namespace qk::exports {

// The compiler on PATH (or $QKBOOK_CHMCMD); empty when it is not installed.
std::filesystem::path chmCompiler();

struct ChmCompile {
    Status status;
    std::vector<std::string> log; // the compiler's lines (UTF-8), both runs
    bool searchDropped = false;   // compiled again without the full-text search index
};

// Runs the compiler on `project`; `lines` receives each output line. Success only when the
// compiler ended with 0, reported no error and `output` exists and is not empty.
ChmCompile compileChm(const std::filesystem::path& compiler, const std::filesystem::path& project,
                      const std::filesystem::path& output,
                      const std::function<void(const std::string&)>& lines = {},
                      std::chrono::milliseconds timeout = std::chrono::minutes(30));

struct ChmJob {
    Status status;
    std::filesystem::path output;
    std::size_t pages = 0;
    bool searchDropped = false;
    bool frameTemplateRefused = false;
    std::vector<std::string> log;         // compiler lines (UTF-8)
    std::vector<std::string> failuresGbk; // entries that failed
    double compileSeconds = 0;            // time spent in the compiler
};

// The whole export: the project in "chm源文件" beside `output`, the compile into a scratch
// name renamed to `output` when it succeeded, a second compile without the full-text search
// when the first failed, and the source folder removed in every case.
ChmJob exportChm(const ExportBook& book, ChmOptions options, const std::filesystem::path& output,
                 const std::filesystem::path& compiler, const ExportReport& report = {},
                 const std::function<void(const std::string&)>& compilerLines = {});

// An output name whose extension is not ".chm" gets its last four characters replaced by it.
std::filesystem::path chmOutputName(const std::filesystem::path& chosen);

} // namespace qk::exports
