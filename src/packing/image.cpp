/*
 * Packs bytes into an image made of a 4-byte little-endian source length, a zlib stream, and a
 * trailer carrying a salt; the first bytes of length-plus-stream are scrambled with that salt.
 * Sources within whole::kMaxWhole whose level is supported are packed by one call; larger ones
 * stream through per-thread zlib state in 256 KiB chunks, and the head is captured and patched
 * scrambled once the stream ends. Unpacking reads trailer and head with readHead, tries the
 * one-call path when sizes allow, and otherwise streams while checking output against the declared
 * length. zlib states and buffers are thread_local, so threads never share them.
 */
#include "packing/image.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>
#include <zlib.h>

#include "packing/scramble.h"
#include "packing/whole_buffer.h"

namespace qk::pack {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
// Deflate cannot expand more than this; a declared length beyond it is garbage.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Head bytes the unpacker reads up front: the scrambled part (at most 255) covers the length.
constexpr std::size_t kHeadRead = 255 + 4;

thread_local std::optional<std::uint8_t> tForcedSalt;

// A salt set by forceNextSalt is used for exactly one image on this thread and then cleared;
// otherwise randomSalt decides.
std::uint8_t nextSalt() {
    if (tForcedSalt) {
        std::uint8_t s = *tForcedSalt;
        tForcedSalt.reset();
        return s;
    }
    return randomSalt();
}

void putLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The value is read as signed, so a length with its top bit set comes out negative, and readHead
// refuses it.
std::int32_t getLe32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// One deflate state per thread, reset between images: initialising zlib costs more than a
// small image.
class Deflater {
public:
    ~Deflater() {
        if (ready_) deflateEnd(&z_);
    }
    // Same level: the existing state is reset rather than rebuilt. Other level or failed reset:
    // the old state is ended and a fresh one initialised; nullptr when zlib cannot start.
    z_stream* begin(int level) {
        if (ready_ && level == level_) {
            if (deflateReset(&z_) == Z_OK) return &z_;
        }
        if (ready_) deflateEnd(&z_);
        ready_ = false;
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit(&z_, level) != Z_OK) return nullptr;
        ready_ = true;
        level_ = level;
        return &z_;
    }

private:
    z_stream z_{};
    bool ready_ = false;
    int level_ = 0;
};

class Inflater {
public:
    ~Inflater() {
        if (ready_) inflateEnd(&z_);
    }
    // Reuses the state through inflateReset and falls back to a fresh inflateInit if the reset
    // fails.
    z_stream* begin() {
        if (ready_ && inflateReset(&z_) == Z_OK) return &z_;
        if (ready_) inflateEnd(&z_);
        ready_ = false;
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit(&z_) != Z_OK) return nullptr;
        ready_ = true;
        return &z_;
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

thread_local Deflater tDeflater;
thread_local Inflater tInflater;

// Chunk buffers are kept per thread: packing many small images (tree texts, fuzzing) must not
// pay for a fresh 256 KiB allocation each time. The engine never re-enters itself on a thread.
struct ChunkBuffers {
    std::vector<std::uint8_t> in, out;
    ChunkBuffers() : in(kChunk), out(kChunk) {}
};
thread_local ChunkBuffers tPackBuffers;
thread_local ChunkBuffers tUnpackBuffers;
// Whole-buffer input and output, kept per thread like the chunks.
thread_local whole::Scratch tWholeIn;
thread_local whole::Scratch tWholeOut;

// Gives back oversized scratch memory when a whole-buffer step ends, however it ends.
struct TrimScratch {
    ~TrimScratch() {
        tWholeIn.trim();
        tWholeOut.trim();
    }
};

// Collects the first bytes written so the head can be scrambled at the end.
class HeadCapture {
public:
    explicit HeadCapture(ImageOutput& out) : out_(out) {}
    // Only the first 255 bytes are kept, the most scrambleHead can touch, while total_ counts
    // every byte so the caller learns the length-plus-stream size.
    bool write(const void* buf, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(buf);
        for (std::size_t i = 0; i < n && headLen_ < head_.size(); ++i)
            head_[headLen_++] = b[i];
        total_ += n;
        return out_.write(buf, n);
    }
    std::uint64_t total() const { return total_; }
    std::uint8_t* head() { return head_.data(); }

private:
    ImageOutput& out_;
    std::array<std::uint8_t, 255> head_{};
    std::size_t headLen_ = 0;
    std::uint64_t total_ = 0;
};

// The message reads "what (zlib rc: zlib message)", the zlib part only when the stream has one.
Status zlibError(const char* what, int rc, const z_stream* z) {
    std::string m = std::string(what) + " (zlib " + std::to_string(rc);
    if (z && z->msg) m += std::string(": ") + z->msg;
    return Status::error(m + ")");
}

} // namespace

ByteRegion ByteRegion::memory(std::string_view bytes) {
    ByteRegion r;
    r.mem_ = bytes.data();
    r.size_ = bytes.size();
    return r;
}

ByteRegion ByteRegion::file(const RawFile& f, std::uint64_t offset, std::uint64_t length) {
    ByteRegion r;
    r.file_ = &f;
    r.base_ = offset;
    r.size_ = length;
    return r;
}

bool ByteRegion::read(std::uint64_t off, void* buf, std::size_t n) const {
    // Written as two comparisons so off + n cannot overflow: off 8, n 3 on a 10-byte region fails.
    if (off > size_ || n > size_ - off) return false;
    if (mem_) {
        std::memcpy(buf, mem_ + off, n);
        return true;
    }
    return file_ && file_->readAt(base_ + off, buf, n);
}

ByteRegion ByteRegion::sub(std::uint64_t off, std::uint64_t len) const {
    ByteRegion r = *this;
    // Offsets and lengths are clamped rather than refused: on a 10-byte region sub(8, 5) gives
    // 8..10 and sub(12, 1) an empty region at the end.
    off = std::min(off, size_);
    len = std::min(len, size_ - off);
    if (mem_)
        r.mem_ = mem_ + off;
    else
        r.base_ = base_ + off;
    r.size_ = len;
    return r;
}

bool StringImageOutput::write(const void* buf, std::size_t n) {
    out_.append(static_cast<const char*>(buf), n);
    return true;
}

bool StringImageOutput::patch(std::uint64_t offsetInImage, const void* buf, std::size_t n) {
    // The offset counts from base_ inside the string; patching past the bytes already written
    // fails instead of growing the string.
    if (base_ + offsetInImage + n > out_.size()) return false;
    std::memcpy(out_.data() + base_ + offsetInImage, buf, n);
    return true;
}

namespace {

// Packs a source that fits in memory with one deflate call: length, stream and head scramble
// are built in one buffer and written at once.
Status packWhole(const ByteRegion& source, const Scheme& scheme, int level, ImageOutput& out,
                 std::uint64_t& written) {
    // Runs on every return path, so scratch memory is trimmed even after a failed read or
    // compression.
    TrimScratch trim;
    const auto n = static_cast<std::size_t>(source.size());
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(source.direct());
    // A file-backed source is read whole into per-thread scratch first, since deflate needs it in
    // one buffer.
    if (!in) {
        std::uint8_t* buf = tWholeIn.get(n);
        if (n && !source.read(0, buf, n)) return Status::error("cannot read the source");
        in = buf;
    }
    const std::size_t room = whole::deflateBound(n, level);
    std::uint8_t* image = tWholeOut.get(4 + room);
    putLe32(image, static_cast<std::uint32_t>(n));
    const std::size_t streamLen = whole::deflate(in, n, level, image + 4, room);
    // A zero stream length is taken as failure: a real zlib stream always has a header.
    if (streamLen == 0) return Status::error("compression failed");
    const std::uint8_t salt = nextSalt();
    const std::size_t lengthPlusStream = 4 + streamLen;
    // The length field is scrambled along with the stream head, so the declared size is unreadable
    // without the scheme and salt.
    scrambleHead(image, scrambledCount(lengthPlusStream), salt, scheme);
    Trailer t = makeTrailer(salt, scheme);
    if (!out.write(image, lengthPlusStream) || !out.write(t.data(), t.size()))
        return Status::error("cannot write packed data");
    // Example: a 3-byte stream gives 4 + 3 bytes of body plus the trailer size.
    written = lengthPlusStream + t.size();
    return {};
}

// What the trailer and length of an image say.
struct ImageHead {
    std::uint64_t body = 0; // length plus stream, without trailer
    bool scrambled = false;
    std::uint8_t salt = 0;
    std::uint64_t expected = 0;
    std::uint8_t head[kHeadRead]; // the first bytes of body, unscrambled
    std::size_t headLen = 0;
};

Status readHead(const ByteRegion& image, const Scheme& scheme, ImageHead& h) {
    h.body = image.size();
    // Only an image longer than the trailer can carry one; without a matching trailer the whole
    // image is read as an unscrambled body.
    if (image.size() > kTrailerSize) {
        std::uint8_t t[kTrailerSize];
        if (!image.read(image.size() - kTrailerSize, t, kTrailerSize))
            return Status::error("cannot read packed data");
        if (matchTrailer(t, scheme, h.salt)) {
            h.scrambled = true;
            h.body = image.size() - kTrailerSize;
        }
    }
    if (h.body < 4) return Status::error("packed image is truncated");

    // Reads up to 259 bytes: all of the scrambled part plus the length, or the whole body when it
    // is shorter.
    h.headLen = static_cast<std::size_t>(std::min<std::uint64_t>(kHeadRead, h.body));
    if (!image.read(0, h.head, h.headLen)) return Status::error("cannot read packed data");
    if (h.scrambled) unscrambleHead(h.head, scrambledCount(h.body), h.salt, scheme);

    const std::int32_t declared = getLe32(h.head);
    if (declared < 0) return Status::error("packed image has a negative length");
    h.expected = static_cast<std::uint64_t>(declared);
    // Example: a 14-byte body has 10 stream bytes and may declare at most 10 × 1032 = 10320 bytes.
    if (h.expected > (h.body - 4) * kMaxInflateRatio)
        return Status::error("packed image declares more data than it can hold");
    return {};
}

// Bytes past a stream's end were always ignored; a body far longer than its length needs is
// left to the streaming path rather than read whole.
bool fitsWhole(const ImageHead& h) {
    // The body may exceed kMaxWhole by a sixty-fourth to allow deflate overhead and trailing
    // bytes; a larger one goes to the streaming path.
    return h.expected <= whole::kMaxWhole && h.body <= whole::kMaxWhole + whole::kMaxWhole / 64;
}

// Inflates an image of known length with one call into `out`. False when the stream does not
// inflate to exactly the declared length: the streaming path then runs and names the fault.
bool unpackWhole(const ByteRegion& image, const ImageHead& h, std::uint8_t* out) {
    const auto n = static_cast<std::size_t>(h.body);
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(image.direct());
    // A memory image that is not scrambled is inflated in place; otherwise its bytes are copied
    // and the first headLen replaced by the unscrambled head.
    if (!in || h.scrambled) {
        // The scrambled head is undone on a copy: the image itself is never changed.
        std::uint8_t* buf = tWholeIn.get(n);
        if (!image.read(0, buf, n)) return false;
        std::memcpy(buf, h.head, h.headLen);
        in = buf;
    }
    return whole::inflate(in + 4, n - 4, out, static_cast<std::size_t>(h.expected));
}

} // namespace

Status packImageTo(const ByteRegion& source, const Scheme& scheme, int level, ImageOutput& out,
                   std::uint64_t& written) {
    // written stays zero on any failure before the end.
    written = 0;
    if (source.size() > kMaxImageSource)
        return Status::error("source too large for one packed image");
    // Sources within the whole-buffer limit go through one deflate call when the whole-buffer code
    // supports the level; everything else streams.
    if (source.size() <= whole::kMaxWhole && whole::supportsLevel(level))
        return packWhole(source, scheme, level, out, written);
    z_stream* z = tDeflater.begin(level);
    if (!z) return Status::error("cannot start compression");
    const std::uint8_t salt = nextSalt();
    // The length goes through the capture too, so the captured head starts at image offset 0,
    // matching the scrambled range.
    HeadCapture cap(out);

    std::uint8_t len[4];
    putLe32(len, static_cast<std::uint32_t>(source.size()));
    if (!cap.write(len, 4)) return Status::error("cannot write packed data");

    std::vector<std::uint8_t>& inBuf = tPackBuffers.in;
    std::vector<std::uint8_t>& outBuf = tPackBuffers.out;
    std::uint64_t pos = 0;
    int flush = Z_NO_FLUSH;
    do {
        // For a memory source the first pass sets pos to the size, so the outer loop runs once
        // with Z_FINISH.
        if (source.direct()) {
            // A memory source goes to zlib in one piece.
            z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.direct()));
            std::uint64_t n = source.size();
            z->avail_in = static_cast<uInt>(n);
            pos = n;
        } else {
            std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, source.size() - pos));
            if (n && !source.read(pos, inBuf.data(), n))
                return Status::error("cannot read the source");
            z->next_in = inBuf.data();
            z->avail_in = static_cast<uInt>(n);
            pos += n;
        }
        // An empty source reaches Z_FINISH at once and still yields a complete stream.
        flush = pos >= source.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z->next_out = outBuf.data();
            z->avail_out = static_cast<uInt>(outBuf.size());
            int rc = deflate(z, flush);
            if (rc == Z_STREAM_ERROR) return zlibError("compression failed", rc, z);
            std::size_t have = outBuf.size() - z->avail_out;
            if (have && !cap.write(outBuf.data(), have))
                return Status::error("cannot write packed data");
        } while (z->avail_out == 0);
    } while (flush != Z_FINISH);

    const std::uint64_t lengthPlusStream = cap.total();
    std::size_t count = scrambledCount(lengthPlusStream);
    scrambleHead(cap.head(), count, salt, scheme);
    // The output must allow patching its start; an output that cannot rewrite bytes already
    // written fails here.
    if (!out.patch(0, cap.head(), count)) return Status::error("cannot write packed data");
    Trailer t = makeTrailer(salt, scheme);
    if (!out.write(t.data(), t.size())) return Status::error("cannot write packed data");
    written = lengthPlusStream + t.size();
    return {};
}

bool unpackImageWhole(const ByteRegion& image, const Scheme& scheme, whole::Scratch& out,
                      std::size_t& n) {
    ImageHead h;
    // Any readHead failure, or sizes too large for one buffer, returns false so the caller can
    // take the streaming route.
    if (!readHead(image, scheme, h) || !fitsWhole(h)) return false;
    n = static_cast<std::size_t>(h.expected);
    return unpackWhole(image, h, out.get(n));
}

Status unpackImageFrom(const ByteRegion& image, const Scheme& scheme, const ByteSink& sink,
                       std::uint64_t& unpacked) {
    unpacked = 0;
    ImageHead h;
    if (Status st = readHead(image, scheme, h); !st) return st;
    const std::uint64_t body = h.body, expected = h.expected;
    const std::size_t headLen = h.headLen;
    std::uint8_t* head = h.head;

    // The sink is called only after the whole inflate succeeded, so when this path fails and
    // streaming takes over, no bytes have gone out twice.
    if (fitsWhole(h)) {
        TrimScratch trim;
        const auto n = static_cast<std::size_t>(expected);
        std::uint8_t* bytes = tWholeOut.get(n);
        if (unpackWhole(image, h, bytes)) {
            if (n && !sink(reinterpret_cast<const char*>(bytes), n))
                return Status::error("cannot write the unpacked data");
            unpacked = expected;
            return {};
        }
    }

    z_stream* z = tInflater.begin();
    if (!z) return Status::error("cannot start decompression");

    std::vector<std::uint8_t>& inBuf = tUnpackBuffers.in;
    std::vector<std::uint8_t>& outBuf = tUnpackBuffers.out;
    // The head bytes are already held unscrambled, so reading the image resumes after them; the
    // stream's first input is the head minus the 4-byte length.
    std::uint64_t pos = headLen;
    // The head (already unscrambled) is the first input; then the rest in chunks.
    z->next_in = head + 4;
    z->avail_in = static_cast<uInt>(headLen - 4);
    bool ended = false;
    while (!ended) {
        if (z->avail_in == 0) {
            // Input exhausted before Z_STREAM_END means the stream was cut short.
            if (pos >= body) return Status::error("packed image is truncated");
            if (image.direct()) {
                z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(image.direct() + pos));
                // Direct memory is fed in slices of at most 1 GiB so each fits zlib's unsigned
                // avail_in.
                std::uint64_t n = std::min<std::uint64_t>(body - pos, 0x40000000);
                z->avail_in = static_cast<uInt>(n);
                pos += n;
            } else {
                std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, body - pos));
                if (!image.read(pos, inBuf.data(), n))
                    return Status::error("cannot read packed data");
                z->next_in = inBuf.data();
                z->avail_in = static_cast<uInt>(n);
                pos += n;
            }
        }
        z->next_out = outBuf.data();
        z->avail_out = static_cast<uInt>(outBuf.size());
        int rc = inflate(z, Z_NO_FLUSH);
        std::size_t have = outBuf.size() - z->avail_out;
        if (rc == Z_STREAM_END)
            ended = true;
        else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR ||
                 rc == Z_STREAM_ERROR)
            return zlibError("packed data is corrupt", rc, z);
        else if (rc == Z_BUF_ERROR && have == 0 && z->avail_in != 0)
            return zlibError("packed data is corrupt", rc, z);
        if (have) {
            // Output is checked against the declared length before reaching the sink, so the sink
            // never receives more than expected bytes.
            if (unpacked + have > expected)
                return Status::error("packed image holds more data than its length says");
            if (!sink(reinterpret_cast<const char*>(outBuf.data()), have))
                return Status::error("cannot write the unpacked data");
            unpacked += have;
        }
    }
    // Bytes after the stream end are never read, so trailing data is ignored; only a short output
    // fails here.
    if (unpacked != expected)
        return Status::error("packed image holds less data than its length says");
    return {};
}

std::string packImage(std::string_view bytes, const Scheme& scheme, int level) {
    std::string out;
    // Reserves the zlib bound plus room for the length and trailer so the string does not
    // reallocate while packing.
    out.reserve(
        compressBound(static_cast<uLong>(std::min<std::size_t>(bytes.size(), kMaxImageSource))) +
        16);
    StringImageOutput o(out);
    std::uint64_t written = 0;
    // An empty string means failure: a successful image always holds at least the 4-byte length.
    if (!packImageTo(ByteRegion::memory(bytes), scheme, level, o, written)) return {};
    return out;
}

Status unpackImage(std::string_view image, const Scheme& scheme, std::string& out) {
    out.clear();
    std::uint64_t n = 0;
    Status st = unpackImageFrom(
        ByteRegion::memory(image), scheme,
        [&out](const char* d, std::size_t len) {
            out.append(d, len);
            return true;
        },
        n);
    // On failure out holds nothing, never a partial result already passed to the sink.
    if (!st) out.clear();
    return st;
}

// Affects only the calling thread, and only its next packed image.
void forceNextSalt(std::uint8_t salt) {
    tForcedSalt = salt;
}

} // namespace qk::pack
