/*
 * Locates the current entry's working file under the temp data folder, loads an entry's content on
 * selection and saves a file as an entry's content. Loading takes one of three paths, depending on
 * whether a data file and a working file already exist. Saving hands the writing to saveMainFile.
 * For imports it first works on a copy, which it removes afterwards.
 */
#include "store/content_store.h"

#include <fstream>
#include <system_error>

#include "catalog/entry_record.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/payload.h"

namespace qk::store {
namespace fs = std::filesystem;

std::optional<fs::path> workingFilePath(const fs::path& tempData, std::string_view bookIdGbk,
                                        const catalog::EntryRecord& record,
                                        std::string_view extension, bool readerMode,
                                        std::string* why) {
    // Both ids must be plain names, because a separator in either would put the working file in
    // another folder.
    if (bookIdGbk.find_first_of("/\\") != std::string_view::npos ||
        !safepath::isPlainRelative(bookIdGbk, why))
        return std::nullopt;
    const std::string id = record.entryId();
    if (id.find_first_of("/\\") != std::string::npos) {
        if (why) *why = "entry id holds a folder separator";
        return std::nullopt;
    }
    // Example: in reader mode, book "B", entry "123" and extension ".rtf" give B\123.rtf, which
    // resolveInside then places under tempData.
    std::string name = std::string(bookIdGbk) + "\\";
    if (!readerMode) name += record.subfolderText();
    name += id;
    // The extension is converted so that the whole name is GBK before resolution.
    name += gbk::fromUtf8(extension);
    return safepath::resolveInside(tempData, name, why);
}

LoadOutcome loadEntryContent(const catalog::EntryRecord& record, CurrentEntry& current,
                             const fs::path& workingFile, const fs::path& dataFile,
                             const pack::Keys& keys) {
    LoadOutcome out;
    std::error_code ec;
    auto makeFresh = [&] {
        current.header = EntryHeader::fresh(record);
        current.saveTime = 0;
        out.freshHeader = true;
    };
    // A zero data length or a missing data file means no content: a fresh header, save time 0 and
    // the default status.
    if (record.dataLength() == 0 || !fs::is_regular_file(dataFile, ec)) {
        makeFresh();
        return out;
    }
    const bool exists = fs::is_regular_file(workingFile, ec);
    // An existing working file already holds the content, so only the header and save time are
    // read from the data file.
    GetComResult g =
        getcomfile(workingFile, dataFile, exists ? GetPurpose::headerAndTime : GetPurpose::extract,
                   current, keys);
    out.status = g.status;
    if (g.foreignDeleted) {
        out.foreignDeleted = true;
        makeFresh();
        return out;
    }
    if (exists) {
        // Set whenever the working file existed, even if reading the header failed; callers must
        // check status as well.
        out.reused = true;
        out.workingFile = workingFile;
    } else if (!g.result.empty()) {
        out.extracted = true;
        out.workingFile = g.result;
    }
    return out;
}

OtherFileOutcome saveotherfile(const fs::path& file, const fs::path& resourceFolder,
                               catalog::EntryRecord& record, CurrentEntry& current,
                               ChangeFlags& flags, const SaveContext& ctx,
                               const OtherFileOptions& options) {
    OtherFileOutcome out;
    fs::path source = file;
    fs::path importCopy;
    std::error_code ec;
    if (options.mode == kSaveImport) {
        // Step 1: work on a copy named after the entry.
        const std::string id = record.entryId();
        std::string why;
        auto copy =
            id.find_first_of("/\\") == std::string::npos
                ? safepath::resolveInside(options.tempWork / "tmp",
                                          id + gbk::fromUtf8(file.extension().string()), &why)
                : std::nullopt;
        // A bad id or a failed copy leaves status an error, so the save below is skipped.
        if (!copy) {
            out.save.status = Status::error("bad entry id: " + why);
        } else if (!fileutil::ensureDir(copy->parent_path()) ||
                   !fs::copy_file(file, *copy, fs::copy_options::overwrite_existing, ec)) {
            out.save.status = Status::error("cannot copy " + file.string());
        } else {
            source = *copy;
            importCopy = *copy;
        }
    }
    // Step 3: the entry data file.
    if (out.save.status)
        out.save = saveMainFile(record, current, flags, source, resourceFolder, options.kind, ctx);
    // The import copy is removed whether or not the save succeeded.
    if (!importCopy.empty()) fileutil::removeQuietly(importCopy);
    if (out.save.ok()) {
        // Only a source whose name carries kYtmpfMark is a throwaway working copy, and it is
        // deleted once saved.
        if (file.filename().string().find(kYtmpfMark) != std::string::npos)
            fileutil::removeQuietly(file);
        return out;
    }
    // Step 4: the error text and the import error list.
    const std::string name = file.string();
    out.errorText =
        name + kImportErrorText + "\r\n" + options.importLog.string() + kImportLogHintText;
    if (!options.importLog.empty()) {
        if (options.importLog.has_parent_path())
            fileutil::ensureDir(options.importLog.parent_path());
        // Appended in binary mode so that the CR LF and the GBK bytes reach the list unchanged,
        // one line per failure.
        std::ofstream log(options.importLog, std::ios::binary | std::ios::app);
        log << gbk::fromUtf8(std::string(kImportLogLine) + name) << "\r\n";
    }
    return out;
}

} // namespace qk::store
