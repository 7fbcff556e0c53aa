/*
 * Turns files into packed images and unpacks packed regions back into files or memory, on top of
 * the image and stream engines. Each named routine picks the keyed or local scheme and forwards to
 * one of three scheme-generic functions. Source ranges are opened and clamped by openRange.
 * Unpacking into a file goes through Destination, which either writes under a scratch name or
 * remembers the original size, so that a failed run can be undone. Failures travel as Status and
 * are flattened at the public edge into a 0 or -1 return plus optional error text.
 */
#include "packing/pack.h"

#include <optional>
#include <system_error>

#include "shell/file_util.h"

namespace qk::pack {
namespace fs = std::filesystem;

namespace {

// Stores the text only when the caller gave a buffer, and always returns false. Callers write
// `return fail(...), 0` so that the comma operator returns a count instead of the bool.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

std::string describe(const fs::path& p) {
    return p.string();
}

// The destination of an unpacking run. A replaced or new file is written under a scratch name
// and renamed into place at the end; an appended file remembers its size so a failure can cut
// the appended bytes off again. Either way a failed run leaves nothing of its own behind.
class Destination {
public:
    Destination() = default;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    // A Destination dropped without commit or rollback, such as on an early return, is rolled
    // back. So no error path can leave a scratch file or an appended tail behind.
    ~Destination() {
        if (!finished_) rollback();
    }

    // The parent folder is created first. A scratch file is used unless appending to an existing
    // file. For example, "a/b.txt" in mode 1 is written as "a/b.txt~1" and renamed at commit.
    // Appending opens the real file and starts the appender at its current end.
    Status open(const fs::path& dest, int mode) {
        dest_ = dest;
        std::error_code ec;
        if (dest.has_parent_path() && !fileutil::ensureDir(dest.parent_path()))
            return Status::error("cannot create folder " + describe(dest.parent_path()));
        // An error from exists reads as "does not exist", which leads to the scratch path.
        bool exists = fs::exists(dest, ec);
        if (mode != kModeAppend || !exists) {
            scratch_ = dest;
            scratch_ += "~1";
            file_ = RawFile(scratch_, RawFile::Open::create);
            // This is set before the open check, so the destructor's rollback also removes
            // whatever a failed create left under the scratch name.
            useScratch_ = true;
            if (!file_.isOpen())
                return Status::error("cannot create " + describe(scratch_) + ": " +
                                     file_.openError());
            appender_.emplace(file_, 0);
        } else {
            file_ = RawFile(dest, RawFile::Open::update);
            if (!file_.isOpen())
                return Status::error("cannot open " + describe(dest) + ": " + file_.openError());
            // The size is read before any write. It is both where appending starts and the length
            // that rollback truncates back to.
            std::int64_t size = file_.size();
            if (size < 0) return Status::error("cannot read the size of " + describe(dest));
            originalSize_ = static_cast<std::uint64_t>(size);
            appender_.emplace(file_, originalSize_);
        }
        return {};
    }

    // The lambda captures this, so it must not outlive the Destination. It may only be called
    // after open succeeded, because appender_ is empty until then.
    ByteSink sink() {
        return [this](const char* d, std::size_t n) { return appender_->write(d, n); };
    }

    // finished_ is set first so the destructor never rolls back, even when the rename fails. On
    // that failure the scratch file is removed and the destination keeps its old contents. In
    // append mode, committing is only closing.
    Status commit() {
        finished_ = true;
        file_.close();
        if (!useScratch_) return {};
        std::error_code ec;
        fs::rename(scratch_, dest_, ec);
        if (ec) {
            fileutil::removeQuietly(scratch_);
            return Status::error("cannot replace " + describe(dest_) + ": " + ec.message());
        }
        return {};
    }

    // Scratch runs close the file and then delete it. Append runs cut the file back to
    // originalSize_, but only if the file was opened, since a failed open appended nothing.
    // Setting finished_ keeps the destructor from undoing a second time.
    void rollback() {
        finished_ = true;
        if (useScratch_) {
            file_.close();
            if (!scratch_.empty()) fileutil::removeQuietly(scratch_);
        } else if (file_.isOpen()) {
            file_.truncate(originalSize_);
            file_.close();
        }
    }

private:
    fs::path dest_, scratch_;
    RawFile file_;
    // Optional because it can only be built once file_ is open. Declared after file_, so it is
    // destroyed first.
    std::optional<FileAppender> appender_;
    bool useScratch_ = false;
    bool finished_ = false;
    std::uint64_t originalSize_ = 0;
};

// Appends each chunk and never reports failure. `out` is held by reference and must outlive every
// use of the sink.
ByteSink stringSink(std::string& out) {
    return [&out](const char* d, std::size_t n) {
        out.append(d, n);
        return true;
    };
}

// Opens `file` and clamps offset/count to its size (count 0 = to the end).
Status openRange(const fs::path& file, std::uint64_t offset, std::uint64_t& count, RawFile& f) {
    f = RawFile(file, RawFile::Open::read);
    if (!f.isOpen()) return Status::error("cannot open " + describe(file) + ": " + f.openError());
    std::int64_t size = f.size();
    if (size < 0) return Status::error("cannot read the size of " + describe(file));
    std::uint64_t usize = static_cast<std::uint64_t>(size);
    // An offset equal to the size is allowed and yields count 0. For example, with size 100 and
    // offset 40: count 0 becomes 60, count 80 is cut to 60, count 10 stays 10. Offset 101 is
    // rejected.
    if (offset > usize) return Status::error("offset beyond the end of " + describe(file));
    std::uint64_t left = usize - offset;
    if (count == 0 || count > left) count = left;
    return {};
}

} // namespace

// written is zeroed first so it reads 0 after any early error. FileImageOutput records the
// appender's current position, so the head patch lands at this image's start. f must stay open
// until packImageTo returns, because the region reads through it.
Status packFileImage(const fs::path& file, std::uint64_t offset, std::uint64_t count,
                     const Scheme& scheme, int level, FileAppender& out, std::uint64_t& written) {
    written = 0;
    RawFile f;
    if (Status st = openRange(file, offset, count, f); !st) return st;
    FileImageOutput o(out);
    return packImageTo(ByteRegion::file(f, offset, count), scheme, level, o, written);
}

// The whole file is taken (count 0 clamps to the full size), and packStreamTo writes it at out.
Status packFileStream(const fs::path& file, const Scheme& scheme, int level, FileAppender& out,
                      std::uint64_t& written) {
    written = 0;
    RawFile f;
    std::uint64_t count = 0;
    if (Status st = openRange(file, 0, count, f); !st) return st;
    return packStreamTo(ByteRegion::file(f, 0, count), scheme, level, out, written);
}

Status unpackRegionToFile(const RawFile& src, std::uint64_t offset, std::uint64_t length,
                          const Scheme& scheme, const fs::path& destination, int mode,
                          StreamUnpacked& result) {
    result = {};
    // The check compares length against size - offset rather than offset + length, so huge values
    // cannot overflow. For example, size 100, offset 90 and length 20 gives 20 > 10, which is
    // rejected.
    std::int64_t size = src.size();
    if (size < 0 || offset > static_cast<std::uint64_t>(size) ||
        length > static_cast<std::uint64_t>(size) - offset)
        return Status::error("packed data runs past the end of the file");
    Destination dest;
    if (Status st = dest.open(destination, mode); !st) return st;
    // With length 0 the destination is still opened and committed. In mode 1, or for a missing
    // file, this yields an empty file; appending to an existing file leaves it unchanged.
    if (length > 0) {
        if (Status st = unpackStreamFrom(ByteRegion::file(src, offset, length), scheme, dest.sink(),
                                         result, SinkCost::writes);
            !st) {
            // Undone explicitly so the error is returned with the destination already restored.
            dest.rollback();
            return st;
        }
    }
    return dest.commit();
}

std::int64_t compressFileToMemory(const fs::path& file, std::uint64_t offset, std::uint64_t count,
                                  std::string& image, const Scheme& scheme, std::string* error) {
    // The image is cleared before and after a failure, so the caller never sees a partial image.
    // The compression level comes from the file name.
    image.clear();
    RawFile f;
    if (Status st = openRange(file, offset, count, f); !st) return fail(error, st.message()), 0;
    StringImageOutput o(image);
    std::uint64_t written = 0;
    Status st = packImageTo(ByteRegion::file(f, offset, count), scheme,
                            levelForName(file.filename().string()), o, written);
    if (!st) {
        image.clear();
        fail(error, st.message());
        return 0;
    }
    return static_cast<std::int64_t>(written);
}

std::int64_t appendPacked(const fs::path& source, const fs::path& destination, const Scheme& scheme,
                          std::string* error) {
    RawFile src;
    std::uint64_t count = 0;
    if (Status st = openRange(source, 0, count, src); !st) return fail(error, st.message()), 0;
    std::error_code ec;
    // The existence test comes first because equivalent reports an error for a missing path. Any
    // error there counts as "not the same file".
    if (fs::exists(destination, ec) && fs::equivalent(source, destination, ec))
        return fail(error, "source and destination are the same file"), 0;
    if (destination.has_parent_path() && !fileutil::ensureDir(destination.parent_path()))
        return fail(error, "cannot create folder " + describe(destination.parent_path())), 0;
    // Recorded before createOrOpen, to decide later whether a failure truncates the file or
    // deletes it.
    bool existed = fs::exists(destination, ec);
    RawFile out(destination, RawFile::Open::createOrOpen);
    if (!out.isOpen())
        return fail(error, "cannot open " + describe(destination) + ": " + out.openError()), 0;
    // An empty source returns 0 with no error text, after a missing destination has already been
    // created empty.
    if (count == 0) return 0;
    std::int64_t size = out.size();
    if (size < 0) return fail(error, "cannot read the size of " + describe(destination)), 0;
    FileAppender app(out, static_cast<std::uint64_t>(size));
    std::uint64_t written = 0;
    Status st = packStreamTo(ByteRegion::file(src, 0, count), scheme,
                             levelForName(source.filename().string()), app, written);
    if (!st) {
        if (existed) {
            // Cuts off the partially appended bytes, restoring the destination's earlier length.
            out.truncate(static_cast<std::uint64_t>(size));
        } else {
            out.close();
            fileutil::removeQuietly(destination);
        }
        return fail(error, st.message()), 0;
    }
    return static_cast<std::int64_t>(written);
}

std::int64_t unpackFile(const fs::path& source, const fs::path& destination, int mode,
                        std::uint64_t length, std::uint64_t offset, const Scheme& scheme,
                        const MemoryTarget& memory, bool singleImageOnly, std::string* error) {
    RawFile src(source, RawFile::Open::read);
    if (!src.isOpen())
        return fail(error, "cannot open " + describe(source) + ": " + src.openError()), -1;
    std::int64_t size = src.size();
    if (size < 0 || offset > static_cast<std::uint64_t>(size) ||
        length > static_cast<std::uint64_t>(size) - offset)
        return fail(error, "packed data runs past the end of " + describe(source)), -1;
    ByteRegion region = ByteRegion::file(src, offset, length);

    // Memory is the target when there is no destination, or, for the single-image form, when mode
    // is 6 or the name is kNoFile.
    bool toMemory =
        destination.empty() || (singleImageOnly && (mode == kModeMemory || destination == kNoFile));
    if (toMemory) {
        std::string local;
        // Without a caller string the bytes go into a local string and are dropped, though the
        // count is still returned.
        std::string& out = memory.bytes ? *memory.bytes : local;
        out.clear();
        // The single-image form skips the marker test. The general form also treats a region
        // without a block marker as one image.
        if (singleImageOnly || !startsWithBlockMarker(region)) {
            std::uint64_t n = 0;
            if (length == 0) return 0;
            Status st = unpackImageFrom(region, scheme, stringSink(out), n);
            if (!st) {
                out.clear();
                return fail(error, st.message()), -1;
            }
            return static_cast<std::int64_t>(n);
        }
        StreamUnpacked r;
        // With a multiBlockFile, the blocks replace that file instead of filling out, which stays
        // empty.
        Status st = memory.multiBlockFile.empty()
                        ? unpackStreamFrom(region, scheme, stringSink(out), r)
                        : unpackRegionToFile(src, offset, length, scheme, memory.multiBlockFile,
                                             kModeReplace, r);
        if (!st) {
            out.clear();
            return fail(error, st.message()), -1;
        }
        // A multi-block result returns 0 however many bytes it produced.
        return 0;
    }

    // A single image is unpacked into a file through Destination, so it gets the same undo on
    // failure as unpackRegionToFile.
    if (singleImageOnly) {
        Destination dest;
        if (Status st = dest.open(destination, mode); !st) return fail(error, st.message()), -1;
        std::uint64_t n = 0;
        if (length > 0) {
            if (Status st = unpackImageFrom(region, scheme, dest.sink(), n); !st) {
                dest.rollback();
                return fail(error, st.message()), -1;
            }
        }
        if (Status st = dest.commit(); !st) return fail(error, st.message()), -1;
        return static_cast<std::int64_t>(n);
    }

    StreamUnpacked r;
    if (Status st = unpackRegionToFile(src, offset, length, scheme, destination, mode, r); !st)
        return fail(error, st.message()), -1;
    // The stream path reports a byte count only when the region held one image.
    return r.multiBlock ? 0 : static_cast<std::int64_t>(r.bytes);
}

// Each named pair differs only in scheme: the "web" forms build a keyed scheme from keys, the
// others use the local one.
std::int64_t Compressionfileweb(const fs::path& file, std::uint64_t offset, std::uint64_t count,
                                std::string& image, const Keys& keys, std::string* error) {
    return compressFileToMemory(file, offset, count, image, Scheme::keyed(keys), error);
}

std::int64_t Compressionfile(const fs::path& file, std::uint64_t offset, std::uint64_t count,
                             std::string& image, std::string* error) {
    return compressFileToMemory(file, offset, count, image, Scheme::local(), error);
}

std::int64_t Compressionfile1web(const fs::path& source, const fs::path& destination,
                                 const Keys& keys, std::string* error) {
    return appendPacked(source, destination, Scheme::keyed(keys), error);
}

std::int64_t Compressionfile1(const fs::path& source, const fs::path& destination,
                              std::string* error) {
    return appendPacked(source, destination, Scheme::local(), error);
}

std::int64_t DeCompressionfileweb(const fs::path& source, const fs::path& destination, int mode,
                                  std::uint64_t length, std::uint64_t offset, const Keys& keys,
                                  const MemoryTarget& memory, std::string* error) {
    return unpackFile(source, destination, mode, length, offset, Scheme::keyed(keys), memory, false,
                      error);
}

std::int64_t DeCompressionfile(const fs::path& source, const fs::path& destination, int mode,
                               std::uint64_t length, std::uint64_t offset,
                               const MemoryTarget& memory, std::string* error) {
    return unpackFile(source, destination, mode, length, offset, Scheme::local(), memory, false,
                      error);
}

// The single-image forms wrap the caller's string with no multiBlockFile and set singleImageOnly.
std::int64_t DeCompressionfile1web(const fs::path& source, const fs::path& destination, int mode,
                                   std::uint64_t length, std::uint64_t offset, const Keys& keys,
                                   std::string* memory, std::string* error) {
    return unpackFile(source, destination, mode, length, offset, Scheme::keyed(keys),
                      MemoryTarget{memory, {}}, true, error);
}

std::int64_t DeCompressionfile1(const fs::path& source, const fs::path& destination, int mode,
                                std::uint64_t length, std::uint64_t offset, std::string* memory,
                                std::string* error) {
    return unpackFile(source, destination, mode, length, offset, Scheme::local(),
                      MemoryTarget{memory, {}}, true, error);
}

} // namespace qk::pack
