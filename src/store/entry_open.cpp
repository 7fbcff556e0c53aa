/*
 * Opens an entry data file and, depending on the purpose, copies its header and save time into the
 * current entry or unpacks its stored items beside a target file. extractEntry reads the prefix,
 * deletes a file whose header id does not appear in its own path, and then walks the payload
 * items. Folder items switch the folder that following file items are written into. The main file
 * is whichever file item lands in the target's own folder. getcomfileToMemory routes that file
 * into a string instead of onto disk.
 */
#include "store/entry_open.h"

#include "packing/stream.h"
#include "store/entry_read.h"

#include <system_error>

#include "packing/pack.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/data_file.h"
#include "store/payload.h"

namespace qk::store {
namespace fs = std::filesystem;

namespace {

// `getcomfile`; with `mainInMemory` the main file's bytes go there instead of to `target`.
GetComResult extractEntry(const fs::path& target, const fs::path& dataFile, GetPurpose purpose,
                          CurrentEntry& current, const pack::Keys& keys,
                          std::string* mainInMemory) {
    GetComResult out;
    std::error_code ec;
    // Step 1.
    if (!fs::is_regular_file(dataFile, ec)) return out;
    pack::RawFile file(dataFile, pack::RawFile::Open::read);
    if (!file.isOpen()) {
        out.status = Status::error("cannot open " + dataFile.string() + ": " + file.openError());
        return out;
    }
    // Step 2: the header, and the check that the file is this entry's.
    DataFilePrefix prefix;
    if (Status st = readDataFilePrefix(file, prefix); !st) {
        out.status = Status::error(dataFile.string() + ": " + st.message());
        return out;
    }
    const std::string id = prefix.header.entryId();
    // The header's id must occur in the data file's path, compared as GBK. An empty id or a
    // mismatch means the file belongs to another entry, so it is deleted.
    if (id.empty() || gbk::find(safepath::toGbk(dataFile), id) == std::string::npos) {
        file.close();
        fileutil::removeQuietly(dataFile);
        out.foreignDeleted = true;
        return out;
    }
    current.header = prefix.header;
    if (purpose == GetPurpose::headerAndTime) current.saveTime = prefix.saveTime;
    // Only full extraction goes past this point.
    if (purpose != GetPurpose::extract) return out;
    // Step 3: no payload.
    if (prefix.fileSize < prefix.payloadOffset + 14) return out;
    // Step 4.
    current.saveTime = prefix.saveTime;
    const pack::Scheme scheme = pack::Scheme::keyed(keys);
    const fs::path targetFolder = target.parent_path();
    fs::path folder = targetFolder;
    const std::int32_t limit = prefix.header.dataLength();
    // Step 5.
    Status st = readPayloadItems(
        file, prefix.payloadOffset + 4, limit > 0 ? static_cast<std::uint64_t>(limit) : 0,
        [&](const PayloadItem& item) -> Status {
            std::string why;
            if (item.kind == kItemFolder) {
                // Folder names are resolved against the target's folder, not against the previous
                // folder item, so folders never nest through successive items.
                auto p = safepath::resolveInside(targetFolder, item.name, &why);
                if (!p) return Status::error("refused folder name in entry data: " + why);
                if (!fileutil::ensureDir(*p))
                    return Status::error("cannot create folder " + p->string());
                folder = *p;
                return {};
            }
            // File names must be a single name, and are resolved in the folder set by the last
            // folder item.
            if (item.name.find_first_of("/\\") != std::string::npos)
                return Status::error("refused file name in entry data: holds a folder part");
            auto p = safepath::resolveInside(folder, item.name, &why);
            if (!p) return Status::error("refused file name in entry data: " + why);
            pack::StreamUnpacked r;
            if (mainInMemory && folder == targetFolder) {
                // The string is cleared for each main-folder file, so when there are several, the
                // last one wins.
                mainInMemory->clear();
                const pack::ByteSink sink = [mainInMemory](const char* data, std::size_t n) {
                    mainInMemory->append(data, n);
                    return true;
                };
                if (Status u = pack::unpackStreamFrom(
                        pack::ByteRegion::file(file, item.dataOffset, item.dataLength), scheme,
                        sink, r);
                    !u)
                    return Status::error(target.string() + ": " + u.message());
                out.result = target;
                return {};
            }
            if (Status u = pack::unpackRegionToFile(file, item.dataOffset, item.dataLength, scheme,
                                                    *p, pack::kModeReplace, r);
                !u)
                return Status::error(p->string() + ": " + u.message());
            // Any existing target is removed first so the rename can replace it. A rename error
            // fails the whole extraction.
            if (folder == targetFolder) {
                // The main file: it takes the target's name.
                if (p->filename() != target.filename()) {
                    std::error_code rec;
                    fs::remove(target, rec);
                    fs::rename(*p, target, rec);
                    if (rec) return Status::error("cannot rename to " + target.string());
                }
                out.result = target;
            }
            return {};
        });
    // Files already unpacked before the failing item stay on disk. Only the reported result is
    // cleared.
    if (!st) {
        out.status = st;
        out.result.clear();
    }
    return out;
}

} // namespace

GetComResult getcomfile(const fs::path& target, const fs::path& dataFile, GetPurpose purpose,
                        CurrentEntry& current, const pack::Keys& keys) {
    return extractEntry(target, dataFile, purpose, current, keys, nullptr);
}

GetComResult getcomfileToMemory(const fs::path& target, const fs::path& dataFile,
                                const pack::Keys& keys, std::string& mainFile) {
    // Its header and save time are thrown away, because only the unpacked bytes matter to this
    // caller.
    CurrentEntry current;
    return extractEntry(target, dataFile, GetPurpose::extract, current, keys, &mainFile);
}

} // namespace qk::store
