// Packing throughput against plain zlib at the same level, and peak memory while packing a
// large file. Run: build/bin/pack_bench [MiB for the memory run, default 256]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include "packing/pack.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fixed keys, shared by packing, unpacking and the child process so their results match.
const qk::pack::Keys kKeys{17, 201};

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A mix of text, binary noise and runs, in 64 KiB pieces.
std::string mixedChunk(std::size_t n, std::mt19937& gen) {
    // Seven fragments, one of them UTF-8 Chinese, picked with gen() % 7 to make text-like data.
    static const char* words[] = {"catalog ", "entry ", "页面 ", "book ", "\r\n", "<p>", "</p>"};
    std::string s;
    s.reserve(n);
    while (s.size() < n) {
        // Each piece is at most 64 KiB and never more than what is still missing.
        std::size_t piece = std::min<std::size_t>(65536, n - s.size());
        // Values 0 and 1 give text (half of the pieces), 2 gives random bytes, and 3 gives a run
        // of a single byte value from 0 to 3.
        switch (gen() % 4) {
        case 0:
        case 1:
            // The word loop can overshoot the piece by up to one word; the resize at the end cuts
            // the string back to exactly n.
            for (std::size_t end = s.size() + piece; s.size() < end;)
                s += words[gen() % 7];
            break;
        case 2:
            for (std::size_t i = 0; i < piece; ++i)
                s.push_back(static_cast<char>(gen()));
            break;
        default:
            s.append(piece, static_cast<char>(gen() % 4));
        }
    }
    s.resize(n);
    return s;
}

// Writes the file in 4 MiB pieces from one generator, so the seed fixes the whole content: 64 MiB
// takes 16 pieces.
void writeMixedFile(const fs::path& p, std::size_t bytes, unsigned seed) {
    std::mt19937 gen(seed);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    const std::size_t piece = 4 << 20;
    for (std::size_t done = 0; done < bytes; done += piece) {
        std::string c = mixedChunk(std::min(piece, bytes - done), gen);
        f.write(c.data(), static_cast<std::streamsize>(c.size()));
    }
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    // The string is sized to the file before reading, so the whole file is read with one call.
    std::string s(fs::file_size(p), '\0');
    f.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
}

void writeAll(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
}

// ru_maxrss is the peak of the whole process so far and never goes down, which is why the large
// pack is measured in a fresh child.
long maxRssKiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Child mode: pack `src` into `dst` and print the peak resident size.
int childPack(const char* src, const char* dst) {
    // The peak before packing includes the child's startup, so the parent can see how much the
    // packing added.
    long before = maxRssKiB();
    std::string err;
    // A return of zero or less means failure; otherwise it is the number of bytes written.
    std::int64_t n = qk::pack::Compressionfile1web(src, dst, kKeys, &err);
    if (n <= 0) {
        std::fprintf(stderr, "pack failed: %s\n", err.c_str());
        return 1;
    }
    // Prints three numbers on one line for the parent to read back with sscanf.
    std::printf("%ld %ld %lld\n", before, maxRssKiB(), static_cast<long long>(n));
    return 0;
}

// Runs this same program through the shell with --child, sending its output to dst plus ".rss". It
// returns that file's text, or an empty string if the command exits nonzero.
std::string runChild(const char* self, const fs::path& src, const fs::path& dst) {
    fs::path out = dst;
    out += ".rss";
    std::string cmd = std::string("'") + self + "' --child '" + src.string() + "' '" +
                      dst.string() + "' > '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return readAll(out);
}

} // namespace

int main(int argc, char** argv) {
    // Exactly three arguments after the program name, the first being --child, select child mode
    // before any benchmark work starts.
    if (argc == 4 && std::string(argv[1]) == "--child") return childPack(argv[2], argv[3]);
    const std::size_t bigMiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;

    fs::path dir = fs::temp_directory_path() / ("qk-pack-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path src = dir / "mixed.bin", packed = dir / "mixed.pk", back = dir / "mixed.out";
    // 64 << 20 is 67108864 bytes.
    const std::size_t size = 64u << 20;
    writeMixedFile(src, size, 1);
    std::printf("64 MiB mixed file, level %d (zlib default)\n", Z_DEFAULT_COMPRESSION);

    // Baseline: plain zlib on the whole buffer. The call itself is timed apart from the file
    // reads and writes around it, so both a strict (call only) and a like-for-like (file to
    // file) ratio can be printed.
    std::string z(compressBound(size), '\0');
    // Both buffers are allocated before the clock starts, so allocation is not counted in the zlib
    // times.
    std::string raw(size, '\0');
    // The timestamps split the zlib baseline: t0–t1 reads, t1–t2 compresses, t2–t3 writes; t3–t4
    // reads back, t4–t5 uncompresses, t5–t6 writes. The file-to-file times are t0–t3 and t3–t6.
    auto t0 = Clock::now();
    std::string data = readAll(src);
    auto t1 = Clock::now();
    uLongf zlen = z.size();
    compress2(reinterpret_cast<Bytef*>(z.data()), &zlen,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_DEFAULT_COMPRESSION);
    auto t2 = Clock::now();
    z.resize(zlen);
    writeAll(dir / "zlib.z", z);
    auto t3 = Clock::now();
    std::string zin = readAll(dir / "zlib.z");
    auto t4 = Clock::now();
    uLongf rawLen = size;
    uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLen,
               reinterpret_cast<const Bytef*>(zin.data()), zin.size());
    auto t5 = Clock::now();
    writeAll(dir / "zlib.out", raw);
    auto t6 = Clock::now();
    // Releases the two 64 MiB buffers before the packed round trip runs.
    data.clear();
    data.shrink_to_fit();
    raw.clear();
    raw.shrink_to_fit();

    // Ours: file to file through the named routines.
    auto q0 = Clock::now();
    // The packed size returned here is also passed to the unpack call.
    std::int64_t n = qk::pack::Compressionfile1web(src, packed, kKeys);
    auto q1 = Clock::now();
    std::int64_t r =
        qk::pack::DeCompressionfileweb(packed, back, qk::pack::kModeReplace, n, 0, kKeys);
    auto q2 = Clock::now();
    // The round trip is checked by the size of the result only, not its bytes.
    if (n <= 0 || r != 0 || fs::file_size(back) != size) {
        std::fprintf(stderr, "round trip failed\n");
        return 1;
    }

    const double zpCall = seconds(t1, t2), zpFile = seconds(t0, t3);
    const double zuCall = seconds(t4, t5), zuFile = seconds(t3, t6);
    const double qp = seconds(q0, q1), qu = seconds(q1, q2);
    const double mib = static_cast<double>(size) / (1 << 20);
    std::printf("zlib compress2 call:        %7.3f s %7.1f MiB/s -> %lu bytes\n", zpCall,
                mib / zpCall, static_cast<unsigned long>(zlen));
    std::printf("zlib read+compress2+write:  %7.3f s %7.1f MiB/s\n", zpFile, mib / zpFile);
    std::printf("Compressionfile1web:        %7.3f s %7.1f MiB/s -> %lld bytes\n", qp, mib / qp,
                static_cast<long long>(n));
    std::printf("zlib uncompress call:       %7.3f s %7.1f MiB/s\n", zuCall, mib / zuCall);
    std::printf("zlib read+uncompress+write: %7.3f s %7.1f MiB/s\n", zuFile, mib / zuFile);
    std::printf("DeCompressionfileweb:       %7.3f s %7.1f MiB/s\n", qu, mib / qu);
    // Each ratio is zlib time over our time, so above 1 means ours is faster: 2.0 s for zlib
    // against 1.6 s for ours prints 1.25.
    std::printf("pack throughput ratio, ours / zlib call:         %.2f\n", zpCall / qp);
    std::printf("pack throughput ratio, ours / zlib file to file: %.2f\n", zpFile / qp);
    std::printf("unpack throughput ratio, ours / zlib call:         %.2f\n", zuCall / qu);
    std::printf("unpack throughput ratio, ours / zlib file to file: %.2f\n", zuFile / qu);
    // Below 1 means the packed file is smaller than zlib's output.
    std::printf("size ratio, ours / zlib: %.4f\n",
                static_cast<double>(n) / static_cast<double>(zlen));

    // Peak memory while packing a large file, measured in a fresh child process.
    fs::remove(back);
    // Removes the unpacked copies to free disk space before the large file is written.
    fs::remove(dir / "zlib.out");
    const fs::path large = dir / "large.bin", largePk = dir / "large.pk";
    // Seed 2 gives the large file different content from the 64 MiB file.
    writeMixedFile(large, bigMiB << 20, 2);
    auto m0 = Clock::now();
    // The measured time includes starting the child process and the shell.
    std::string rss = runChild(argv[0], large, largePk);
    auto m1 = Clock::now();
    long before = 0, peak = 0;
    long long written = 0;
    // If the child failed, rss is empty, sscanf matches fewer than three values, and the failure
    // line is printed.
    if (std::sscanf(rss.c_str(), "%ld %ld %lld", &before, &peak, &written) == 3) {
        // Peak and start values arrive in KiB; dividing by 1024 gives MiB.
        std::printf("packing %zu MiB: %.1f s, peak RSS %.1f MiB (%.1f MiB at start), "
                    "%lld bytes written\n",
                    bigMiB, seconds(m0, m1), peak / 1024.0, before / 1024.0, written);
    } else {
        std::printf("packing %zu MiB: child failed\n", bigMiB);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
