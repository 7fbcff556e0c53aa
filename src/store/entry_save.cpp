/*
 * Saves an entry's content into its data file. savedata writes editor text to a scratch file, and
 * saveMainFile and saveFirstContent take an existing file; all three prepare copies of the record
 * and header, then call writeEntry. writeEntry writes the prefix, appends the payload, rewrites
 * the prefix with the final length and counter, and renames the scratch file over the data file.
 * The caller's record, current entry and flags are only replaced after that rename succeeds, so
 * every earlier failure leaves them unchanged.
 */
#include "store/entry_save.h"

#include <system_error>

#include "catalog/entry_record.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/safe_path.h"
#include "store/data_file.h"
#include "packing/raw_file.h"
#include "store/payload.h"

namespace qk::store {
namespace fs = std::filesystem;

namespace {

// Every I/O failure also schedules the deferred save-error message, which refusal by size does
// not.
SaveOutcome ioFailure(std::string text) {
    SaveOutcome out;
    out.status = Status::error(std::move(text));
    out.deferredMessage = kSaveErrorMessage;
    return out;
}

// Steps 4-8 of saving: the file is written under a scratch name and renamed over the old one,
// so a failure leaves the previous data file, the record and the header as they were.
SaveOutcome writeEntry(catalog::EntryRecord& record, CurrentEntry& current, ChangeFlags& flags,
                       const fs::path& mainFile, const fs::path& resourceFolder,
                       const SaveContext& ctx, catalog::EntryRecord newRecord, EntryHeader header) {
    // A bare file name with no folder part skips the folder creation.
    if (ctx.dataFile.has_parent_path() && !fileutil::ensureDir(ctx.dataFile.parent_path()))
        return ioFailure("cannot create folder " + ctx.dataFile.parent_path().string());
    fs::path scratch = ctx.dataFile;
    scratch += "~A";
    pack::RawFile file(scratch, pack::RawFile::Open::create);
    if (!file.isOpen())
        return ioFailure("cannot write " + scratch.string() + ": " + file.openError());
    // Removes the "~A" scratch file on every early return. It is kept only once the rename has
    // moved it into place.
    struct ScratchGuard {
        fs::path p;
        bool keep = false;
        ~ScratchGuard() {
            if (!keep) fileutil::removeQuietly(p);
        }
    } guard{scratch};

    // Step 4: prefix with the new save time, the upload mark cleared.
    const double previous = current.saveTime != 0 ? current.saveTime : record.saveTime();
    const double saveTime = nextSaveTime(previous, ctx.now);
    newRecord.setOnServer(0);
    // This first prefix write holds the header's old data length. It only reserves the space so
    // the payload can start at 261.
    if (!writeDataFilePrefix(file, saveTime, header))
        return ioFailure("cannot write " + scratch.string());
    // Step 5.
    newRecord.setSaveTime(saveTime);
    // Step 6: the payload and the data length.
    pack::FileAppender app(file, kPayloadOffset);
    PayloadResult payload = saveallfile(app, mainFile, resourceFolder, ctx.keys);
    if (!payload.status) return ioFailure(payload.status.message());
    // The limit is 0x7FFFFFFF - 252 = 2147483395 payload bytes, so the int32 data length cannot
    // overflow.
    if (payload.bytes > static_cast<std::uint64_t>(0x7FFFFFFF - kEmptyDataLength))
        return ioFailure("entry content too large for its data length field");
    // For example, 1000 payload bytes give a data length of 1252, and no payload gives 252.
    const auto dataLength = static_cast<std::int32_t>(kEmptyDataLength + payload.bytes);
    header.setDataLength(dataLength);
    newRecord.setDataLength(dataLength);
    // Step 7: save time text, entry id and counter into the header, written again.
    header.setSaved(dtime::formatStandard(saveTime));
    header.setEntryId(newRecord.entryId());
    // The one-byte counter wraps from 255 to 0.
    header.setSaveCounter(static_cast<std::uint8_t>(header.saveCounter() + 1));
    newRecord.setSaveCounter(header.saveCounter());
    // Rewrites the prefix and header now that the length, save time text, id and counter are
    // final.
    if (!writeDataFilePrefix(file, saveTime, header))
        return ioFailure("cannot write " + scratch.string());
    file.close();
    std::error_code ec;
    fs::rename(scratch, ctx.dataFile, ec);
    if (ec) return ioFailure("cannot replace " + ctx.dataFile.string() + ": " + ec.message());
    guard.keep = true;
    // Step 8.
    newRecord.setModified(header.saved());
    record = newRecord;
    current.header = header;
    current.saveTime = saveTime;
    flags.contentModified = false;
    savemarkzt(flags);
    SaveOutcome out;
    out.warnings = std::move(payload.warnings);
    return out;
}

} // namespace

// Once a save time exists, later saves step from it instead of reading the clock, so the times
// keep increasing in order.
double nextSaveTime(double previous, double now) {
    if (previous != 0) return previous + dtime::kSaveStep;
    return now != 0 ? now : dtime::now();
}

SaveOutcome savedata(catalog::EntryRecord& record, CurrentEntry& current, ChangeFlags& flags,
                     std::string_view editorText, bool plainText, const fs::path& scratchFolder,
                     const SaveContext& ctx) {
    // Step 1: the editor's text into its scratch file (none for an empty editor).
    std::string why;
    // The scratch name is checked before the size limit, so a bad id is reported even for
    // oversized text.
    auto scratchName = safepath::resolveInside(
        scratchFolder, record.dataFileName() + (plainText ? ".txt" : ".rtf"), &why);
    if (!scratchName) return ioFailure("bad entry id: " + why);
    // Step 2: the size limit, before anything is written.
    if (editorText.size() > kTextSaveLimit) {
        SaveOutcome out;
        out.tooLarge = true;
        out.status = Status::error(kTextTooLargeText);
        return out;
    }
    fs::path mainFile;
    if (!editorText.empty()) {
        if (Status st = fileutil::writeFileAtomic(*scratchName, editorText); !st)
            return ioFailure(st.message());
        mainFile = *scratchName;
    }
    // Removes the scratch text file on every return, whether the save succeeded or failed. An
    // empty editor leaves the path empty, so nothing is removed.
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            if (!p.empty()) fileutil::removeQuietly(p);
        }
    } cleanup{mainFile};
    // Step 3: the content kind.
    catalog::EntryRecord newRecord = record;
    // Kind 30 marks plain text and 0 marks rich text, in both the record and the header copy.
    const std::uint8_t kind = plainText ? 30 : 0;
    newRecord.setContentKind(kind);
    EntryHeader header = current.header;
    header.setContentKind(kind);
    return writeEntry(record, current, flags, mainFile, {}, ctx, newRecord, header);
}

SaveOutcome saveMainFile(catalog::EntryRecord& record, CurrentEntry& current, ChangeFlags& flags,
                         const fs::path& mainFile, const fs::path& resourceFolder,
                         std::uint8_t kind, const SaveContext& ctx) {
    catalog::EntryRecord newRecord = record;
    newRecord.setContentKind(kind);
    // Saving a main file also clears the record's search-on-server mark, which savedata leaves
    // alone.
    newRecord.setSearchOnServer(0);
    EntryHeader header = current.header;
    header.setContentKind(kind);
    header.markImported();
    return writeEntry(record, current, flags, mainFile, resourceFolder, ctx, newRecord, header);
}

SaveOutcome saveFirstContent(catalog::EntryRecord& record, const fs::path& mainFile,
                             const fs::path& resourceFolder, std::uint8_t kind,
                             const SaveContext& ctx) {
    // Its save time is 0, so writeEntry steps from the record's own save time if it has one.
    CurrentEntry current;
    current.header = EntryHeader::fresh(record);
    ChangeFlags flags;
    return saveMainFile(record, current, flags, mainFile, resourceFolder, kind, ctx);
}

} // namespace qk::store
