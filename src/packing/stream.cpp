/*
 * Packs a source into either one image or a stream of marked 2 MiB blocks, and unpacks both forms,
 * sharing the block work with a helper thread. Multi-block packing goes two blocks at a time:
 * runPackJob builds each marked block in a thread-local buffer, the second on the helper when it
 * starts, and packBlockPair writes the blocks in source order. Unpacking finds each block with
 * blockAt, inflates on this thread and the helper, hands the bytes to the sink in stream order,
 * and ends with checkStreamEnd. StreamPacker feeds the same pair path from a source that arrives
 * in pieces.
 */
#include "packing/stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "packing/block_helper.h"

namespace qk::pack {
namespace {

// Little-endian: 0x01020304 becomes bytes 04 03 02 01.
void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t getLe32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | p[i];
    // Read back as signed, so blockAt rejects any length of 2^31 or more as negative.
    return static_cast<std::int32_t>(v);
}

// One marked block: marker, image length, image.
struct PackJob {
    ByteRegion source;
    const Scheme* scheme = nullptr;
    int level = kDefaultLevel;
    // Points at a thread-local buffer of the packing thread, reused from one pair to the next.
    std::string* block = nullptr;
    Status status;
};

// Writes the marker and a zeroed length, appends the image, and only then patches the length at
// offset 8, since the image size is known only once packing ends; bad_alloc becomes a status so
// the failure reaches the caller.
void runPackJob(void* p) {
    auto& j = *static_cast<PackJob*>(p);
    try {
        std::string& block = *j.block;
        block.clear();
        block.append(reinterpret_cast<const char*>(kBlockMarker.data()), kBlockMarker.size());
        block.append(4, '\0');
        StringImageOutput o(block);
        std::uint64_t n = 0;
        j.status = packImageTo(j.source, *j.scheme, j.level, o, n);
        if (j.status)
            putLe32(reinterpret_cast<std::uint8_t*>(block.data()) + 8,
                    static_cast<std::uint32_t>(n));
    } catch (const std::bad_alloc&) {
        j.status = Status::error("out of memory while packing");
    }
}

// Block buffers of this thread, kept between streams.
thread_local std::string tFirstBlock, tSecondBlock;

// Packs one block, or two with the second on the helper thread, and writes them in order.
template <class Write>
Status packBlockPair(const ByteRegion& first, const ByteRegion* second, const Scheme& scheme,
                     int level, Write& write, std::uint64_t& written) {
    PackJob a{first, &scheme, level, &tFirstBlock, {}};
    PackJob b{second ? *second : ByteRegion(), &scheme, level, &tSecondBlock, {}};
    {
        BlockHelper helper;
        // When there is no second block or the helper cannot start, both jobs run on this thread,
        // a before b.
        const bool helped = second && helper.start(runPackJob, &b);
        runPackJob(&a);
        if (!helped && second) runPackJob(&b);
    }
    // Blocks are written strictly in order; a failed first block returns before anything of the
    // pair is written.
    for (PackJob* j : {&a, &b}) {
        if (j == &b && !second) break;
        if (!j->status) return j->status;
        if (!write(j->block->data(), j->block->size()))
            return Status::error("cannot write packed data");
        // Accumulates across pairs, so it ends as the total length of the stream.
        written += j->block->size();
    }
    return {};
}

template <class Write>
Status packBlocks(const ByteRegion& source, const Scheme& scheme, int level, Write&& write,
                  std::uint64_t& written) {
    written = 0;
    // A source of exactly 2 MiB is one image without a marker; 2 MiB plus one byte makes two
    // marked blocks.
    if (source.size() <= kBlockSize) {
        std::string image;
        StringImageOutput o(image);
        std::uint64_t n = 0;
        if (Status st = packImageTo(source, scheme, level, o, n); !st) return st;
        if (!write(image.data(), image.size())) return Status::error("cannot write packed data");
        written = image.size();
        return {};
    }
    // Each round takes 4 MiB: a 5 MiB source is packed in two rounds, at 0 and at 4 MiB, and an
    // empty second region is passed as no block.
    for (std::uint64_t pos = 0; pos < source.size(); pos += 2 * kBlockSize) {
        const ByteRegion first = source.sub(pos, kBlockSize);
        const ByteRegion second = source.sub(pos + kBlockSize, kBlockSize);
        if (Status st = packBlockPair(first, second.size() ? &second : nullptr, scheme, level,
                                      write, written);
            !st)
            return st;
    }
    return {};
}

// One block inflated on the helper thread into the caller's buffer.
struct UnpackJob {
    ByteRegion image;
    const Scheme* scheme = nullptr;
    // A thread-local scratch buffer of the calling thread; the pipelined path alternates between
    // two of them.
    whole::Scratch* out = nullptr;
    std::size_t n = 0;
    // Stays false when inflating failed; deliverBlock then redoes the block on the calling thread.
    bool ok = false;
};

void runUnpackJob(void* p) {
    auto& j = *static_cast<UnpackJob*>(p);
    try {
        j.ok = unpackImageWhole(j.image, *j.scheme, *j.out, j.n);
    } catch (const std::bad_alloc&) {
        j.ok = false;
    }
}

// The image of the marked block at `pos`; false when its head is missing or its length runs
// past the data.
Status blockAt(const ByteRegion& data, std::uint64_t pos, ByteRegion& image) {
    // The length is compared against the bytes left after the head rather than added to pos, so a
    // huge length cannot overflow. Example: a length of 100 with 50 bytes after the head is
    // rejected.
    std::uint8_t head[kBlockHead];
    if (data.size() - pos < kBlockHead || !data.read(pos, head, kBlockHead))
        return Status::error("packed stream is truncated");
    std::int32_t len = getLe32(head + 8);
    if (len < 0 || static_cast<std::uint64_t>(len) > data.size() - pos - kBlockHead)
        return Status::error("packed block is longer than the data");
    image = data.sub(pos + kBlockHead, static_cast<std::uint64_t>(len));
    return {};
}

// A pos at or past the end gives false.
bool markerAt(const ByteRegion& data, std::uint64_t pos) {
    return pos < data.size() && startsWithBlockMarker(data.sub(pos, data.size() - pos));
}

// The end of a multi-block stream: a block head that is not sound is reported as such, and
// bytes that are not a block are damage.
Status checkStreamEnd(const ByteRegion& data, std::uint64_t pos) {
    // A marker followed by an unsound head gets blockAt's specific error; any other bytes left
    // after the last block get the general one.
    ByteRegion ignored;
    if (markerAt(data, pos))
        if (Status st = blockAt(data, pos, ignored); !st) return st;
    if (pos != data.size()) return Status::error("packed stream has bytes that are not a block");
    return {};
}

// Hands one block's bytes to the sink: inflated by the helper when it could, otherwise on this
// thread, which also names any fault.
Status deliverBlock(const ByteRegion& image, const UnpackJob& job, bool helped,
                    const Scheme& scheme, const ByteSink& sink, StreamUnpacked& result) {
    // When the helper's result is missing or failed, the block is inflated again here so the error
    // message comes from this thread; an empty block skips the sink call.
    if (helped && job.ok) {
        if (job.n && !sink(reinterpret_cast<const char*>(job.out->data()), job.n))
            return Status::error("cannot write the unpacked data");
        result.bytes += job.n;
        return {};
    }
    std::uint64_t n = 0;
    if (Status st = unpackImageFrom(image, scheme, sink, n); !st) return st;
    result.bytes += n;
    return {};
}

// Two per thread so one can be filled by the helper while the other is being handed to the sink.
thread_local whole::Scratch tBlockOut[2];

// For sinks that cost little: this thread and the helper each inflate one block of every pair.
Status unpackBlocksInPairs(const ByteRegion& data, const Scheme& scheme, const ByteSink& sink,
                           StreamUnpacked& result) {
    // This thread inflates the first block straight into the sink while the helper inflates the
    // second into scratch; the first block's bytes therefore reach the sink before the second's,
    // keeping stream order.
    std::uint64_t pos = 0;
    do {
        ByteRegion first;
        if (Status st = blockAt(data, pos, first); !st) return st;
        pos += kBlockHead + first.size();
        ByteRegion second;
        // A marked block whose head is unsound is not paired; the loop condition then sees its
        // marker, and blockAt at the top reports the fault.
        const bool pair = markerAt(data, pos) && blockAt(data, pos, second);
        UnpackJob job{second, &scheme, &tBlockOut[1]};
        bool helped = false;
        {
            BlockHelper helper;
            helped = pair && helper.start(runUnpackJob, &job);
            std::uint64_t n = 0;
            Status st = unpackImageFrom(first, scheme, sink, n);
            // Waited for before any return, so the helper never outlives the job it writes into.
            helper.finish();
            if (!st) return st;
            result.bytes += n;
        }
        // In a do-while this jumps to the condition, which ends the loop unless another marker
        // follows.
        if (!pair) continue;
        pos += kBlockHead + second.size();
        if (Status st = deliverBlock(second, job, helped, scheme, sink, result); !st) return st;
    } while (markerAt(data, pos));
    return checkStreamEnd(data, pos);
}

// For sinks that write files, which cost about as much as inflating: the helper inflates the
// next block while this thread writes the current one.
Status unpackBlocksPipelined(const ByteRegion& data, const Scheme& scheme, const ByteSink& sink,
                             StreamUnpacked& result) {
    // Blocks A, B and C run as: helper inflates A; wait; helper starts B into the other buffer
    // while A is delivered; wait; helper starts C while B is delivered; wait; C is delivered. k
    // swaps the buffers so the helper never fills the one being delivered.
    ByteRegion block;
    if (Status st = blockAt(data, 0, block); !st) return st;
    std::uint64_t pos = kBlockHead + block.size();
    UnpackJob jobs[2] = {{block, &scheme, &tBlockOut[0]}, {{}, &scheme, &tBlockOut[1]}};
    BlockHelper helper;
    int k = 0;
    bool helped = helper.start(runUnpackJob, &jobs[0]);
    for (;;) {
        ByteRegion next;
        const bool hasNext = markerAt(data, pos) && blockAt(data, pos, next);
        // The current block's job must be complete before a new job starts and before jobs[k] is
        // read.
        helper.finish();
        bool nextHelped = false;
        if (hasNext) {
            jobs[1 - k] = {next, &scheme, &tBlockOut[1 - k]};
            nextHelped = helper.start(runUnpackJob, &jobs[1 - k]);
        }
        // When the helper could not start for this block, deliverBlock inflates it here.
        if (Status st = deliverBlock(block, jobs[k], helped, scheme, sink, result); !st) return st;
        if (!hasNext) break;
        block = next;
        pos += kBlockHead + next.size();
        k = 1 - k;
        helped = nextHelped;
    }
    helper.finish();
    return checkStreamEnd(data, pos);
}

} // namespace

// The appender advances its position with every block written.
Status packStreamTo(const ByteRegion& source, const Scheme& scheme, int level, FileAppender& out,
                    std::uint64_t& written) {
    return packBlocks(
        source, scheme, level, [&out](const char* d, std::size_t n) { return out.write(d, n); },
        written);
}

bool startsWithBlockMarker(const ByteRegion& data) {
    std::uint8_t m[8];
    // Data shorter than the 8-byte marker never counts as starting with it.
    return data.size() >= 8 && data.read(0, m, 8) && std::equal(m, m + 8, kBlockMarker.begin());
}

// Stops at the first position without a marker or with an unsound block, so damage after good
// blocks is not counted.
std::uint64_t countBlocks(const ByteRegion& data) {
    std::uint64_t n = 0, pos = 0;
    ByteRegion image;
    while (markerAt(data, pos) && blockAt(data, pos, image)) {
        ++n;
        pos += kBlockHead + image.size();
    }
    return n;
}

Status unpackStreamFrom(const ByteRegion& data, const Scheme& scheme, const ByteSink& sink,
                        StreamUnpacked& result, SinkCost cost) {
    result = {};
    // Without a marker the data is one image, unpacked on this thread with no helper.
    if (!startsWithBlockMarker(data)) return unpackImageFrom(data, scheme, sink, result.bytes);
    result.multiBlock = true;
    return cost == SinkCost::writes ? unpackBlocksPipelined(data, scheme, sink, result)
                                    : unpackBlocksInPairs(data, scheme, sink, result);
}

std::string packStream(std::string_view bytes, const Scheme& scheme, int level) {
    std::string out;
    std::uint64_t written = 0;
    Status st = packBlocks(
        ByteRegion::memory(bytes), scheme, level,
        [&out](const char* d, std::size_t n) {
            out.append(d, n);
            return true;
        },
        written);
    // Any failure gives an empty string, dropping the blocks already packed.
    if (!st) return {};
    return out;
}

Status unpackStream(std::string_view data, const Scheme& scheme, std::string& out) {
    out.clear();
    StreamUnpacked r;
    Status st = unpackStreamFrom(
        ByteRegion::memory(data), scheme,
        [&out](const char* d, std::size_t n) {
            out.append(d, n);
            return true;
        },
        r);
    // On failure the bytes already unpacked are dropped, so out never holds a partial result.
    if (!st) out.clear();
    return st;
}

// Reserves the first block's size and, only for a multi-block total, the second's: 3 MiB reserves
// 2 MiB and 1 MiB.
StreamPacker::StreamPacker(std::uint64_t total, const Scheme& scheme, int level, std::string& out)
    : total_(total), scheme_(scheme), level_(level), out_(out) {
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(total, kBlockSize));
    bufs_[0].reserve(first);
    if (total > kBlockSize)
        bufs_[1].reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(total - first, kBlockSize)));
}

// Fills the current buffer up to one block; in a multi-block stream a full first buffer switches
// to the second, and a full second packs the pair. Example: 5 MiB appended at once fills 2 MiB, 2
// MiB (packed as a pair), then 1 MiB left for finish, the same blocks packBlocks cuts.
void StreamPacker::append(std::string_view bytes) {
    while (!bytes.empty() && status_) {
        // A piece that would pass the total is rejected before any of it is taken, and every later
        // call does nothing.
        if (received_ + bytes.size() > total_) {
            status_ = Status::error("more data than the stream was opened for");
            return;
        }
        std::string& buf = bufs_[cur_];
        const std::size_t take = std::min<std::size_t>(bytes.size(), kBlockSize - buf.size());
        buf.append(bytes.data(), take);
        received_ += take;
        bytes.remove_prefix(take);
        // The total test keeps a source of exactly 2 MiB in one buffer, so finish packs it as a
        // single image without a marker.
        if (buf.size() == kBlockSize && total_ > kBlockSize) {
            if (cur_ == 0) {
                cur_ = 1;
            } else {
                flush();
            }
        }
    }
}

void StreamPacker::flush() {
    auto write = [this](const char* d, std::size_t n) {
        out_.append(d, n);
        return true;
    };
    const ByteRegion first = ByteRegion::memory(bufs_[0]);
    const ByteRegion second = ByteRegion::memory(bufs_[1]);
    std::uint64_t written = 0;
    // Skipped after an earlier failure or with nothing buffered; the buffers are cleared either
    // way.
    if (status_ && !bufs_[0].empty())
        status_ = packBlockPair(first, bufs_[1].empty() ? nullptr : &second, scheme_, level_, write,
                                written);
    bufs_[0].clear();
    bufs_[1].clear();
    cur_ = 0;
}

Status StreamPacker::finish() {
    if (!status_) return status_;
    if (received_ != total_) return Status::error("less data than the stream was opened for");
    // A total within one block was never split, so it is packed as a single image like packBlocks
    // does.
    if (total_ <= kBlockSize) {
        StringImageOutput o(out_);
        std::uint64_t n = 0;
        return packImageTo(ByteRegion::memory(bufs_[0]), scheme_, level_, o, n);
    }
    // With a total that is a multiple of 4 MiB the last pair has already been written and this
    // packs nothing.
    flush();
    return status_;
}

} // namespace qk::pack
