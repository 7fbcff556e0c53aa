#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// LibreOffice in place of Office automation. Every run is headless, from an argument list,
// with a time-out and a private profile of this program's, so a LibreOffice the user has open
// is left alone. Nothing here touches a book: conversions go from a file to files in a folder,
// so they may run off the UI thread.
namespace qk::office {

// Messages of the conversions (GBK).
inline constexpr const char* kWordStartFailed = "Word初始化失败!";
inline constexpr const char* kWordStartFailedNoConvert = "Word初始化失败，不能进行转换!";

class OfficeProgram {
public:
    // `program`: LibreOffice (empty: looked up in PATH); `scratch`: a private folder for the
    // profile and the outputs of conversions.
    OfficeProgram(std::filesystem::path program, std::filesystem::path scratch,
                  std::chrono::milliseconds timeout = std::chrono::seconds(120));

    static std::optional<std::filesystem::path> findProgram();
    bool available() const { return !program_.empty(); }
    const std::filesystem::path& program() const { return program_; }
    // A flag that, once true, ends a running conversion (the "取消" of a progress panel).
    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    // `getwordversion`: LibreOffice's major version (see parseMajorVersion); 3 when the version
    // cannot be read.
    int majorVersion() const;

    // A document converted by LibreOffice's filter `to` (as for --convert-to) into `outFolder`;
    // `result` names the file written.
    Status convert(const std::filesystem::path& document, std::string_view to,
                   const std::filesystem::path& outFolder, std::filesystem::path& result) const;
    // `wordtotxt2`'s conversion: a Word document as a GBK page, its pictures as files beside it.
    Status toPage(const std::filesystem::path& document, const std::filesystem::path& outFolder,
                  std::filesystem::path& page) const;
    // The whole text of a document (GBK, CR LF between lines).
    Status toText(const std::filesystem::path& document, const std::filesystem::path& outFolder,
                  std::string& textGbk) const;
    // A blank Word (".doc") or Excel (".xls") document written to `target`.
    Status makeBlank(const std::filesystem::path& target) const;

    // The argument list that opens `file` for editing in LibreOffice's Writer, Calc or Impress
    // (`open_word`, `open_excel`; PowerPoint copies too). The user's own profile is used: the
    // user edits there as in any document.
    std::vector<std::string> editArguments(const std::filesystem::path& file, int kind) const;

private:
    std::vector<std::string> headless() const;

    std::filesystem::path program_;
    std::filesystem::path scratch_;
    std::chrono::milliseconds timeout_;
    const std::atomic<bool>* cancel_ = nullptr;
};

// `getwordversion` from a version text: the number before the first "."; 1 when there is no
// "."; 2 when that number does not parse.
int parseMajorVersion(std::string_view version);
// The version number in `soffice --version` output ("LibreOffice 7.4.7.2 ..." gives "7.4.7.2").
std::string versionFromBanner(std::string_view banner);

// A LibreOffice HTML page (UTF-8) as the book keeps pages: GBK, its charset said so.
// Characters GBK lacks become numeric character references.
std::string pageAsGbk(std::string_view utf8Html);

// A file URL for LibreOffice's profile option.
std::string fileUrl(const std::filesystem::path& p);

} // namespace qk::office
