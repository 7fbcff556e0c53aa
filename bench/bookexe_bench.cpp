// Book program generation and update signatures against plain file copies and reads of the
// same program file. Run: build/bin/bookexe_bench [MiB of the program image, default 100]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "bookexe/program_file.h"
#include "bookexe/update_signature.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace qk::bookexe;

// Converts the span from a to b into seconds as a double; b must be the later time point, or the
// result is negative.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Fills the file with pseudo-random bytes in 1 MiB chunks. The fixed seed 7 makes every run write
// the same bytes, and the chunk is refilled on each pass so chunks differ from each other.
void writeRandom(const fs::path& p, std::size_t bytes) {
    std::mt19937 gen(7);
    std::ofstream out(p, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t done = 0; done < bytes; done += chunk.size()) {
        for (char& c : chunk)
            c = static_cast<char>(gen());
        // The last write is cut to what is left: for 2.5 MiB the writes are 1 MiB, 1 MiB and 0.5
        // MiB.
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - done)));
    }
}

// Runs f three times and returns the shortest time. The start value of 1e9 seconds is above any
// real run, so the first run always replaces it.
template <typename F> double best(F f) {
    double b = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        f();
        b = std::min(b, seconds(t0, Clock::now()));
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    // The argument is read as decimal MiB; strtoul yields 0 for text that is not a number, which
    // gives an empty program image.
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    // The process id in the folder name keeps runs that happen at the same time from sharing
    // files.
    const fs::path dir =
        fs::temp_directory_path() / ("bookexe_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path program = dir / "program", settings = dir / "settings";
    // Shifting by 20 turns MiB into bytes: 100 becomes 104857600.
    writeRandom(program, mib << 20);
    writeRandom(settings, 2 << 20);

    // Baseline: copying the program file as it stands.
    const double copy =
        best([&] { fs::copy_file(program, dir / "copy", fs::copy_options::overwrite_existing); });
    BookBlock block;
    block.fields = {"127.0.0.1:8631/books/author/", "author", "Bench book", "1.0.0.0"};
    block.settingsPackage = settings;
    block.publicKey = std::string(kPublicKeySize, 'k');
    // Each generation copies the image and then appends the block; aborting on failure keeps a
    // failed run from reporting a time.
    const double generate = best([&] {
        if (!copyProgramImage(program, dir / "book") || !appendBookBlock(dir / "book", block))
            std::abort();
    });
    // Regeneration from the book program copies only its image.
    const double regenerate = best([&] {
        // The source here is the output of generate, which already carries an appended block.
        if (!copyProgramImage(dir / "book", dir / "again") ||
            !appendBookBlock(dir / "again", block))
            std::abort();
    });

    // Baseline: reading the book program once.
    const double read = best([&] {
        std::ifstream in(dir / "book", std::ios::binary);
        std::string buffer(1 << 16, '\0');
        // Keeps reading 64 KiB blocks while a full read succeeds or a short final read still
        // returned bytes; it stops on the first read that returns nothing.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount()) {
        }
    });
    KeyPair keys;
    // The key pair is made once, outside any timing.
    if (!makeKeyPair(keys)) return 1;
    std::string signature;
    const double sign = best([&] {
        // Each run overwrites the signature; verify uses the one from the last run.
        if (!signFile(dir / "book", keys.privateKey, signature)) std::abort();
    });
    const double verify = best([&] {
        if (!verifyFile(dir / "book", signature, keys.publicKey)) std::abort();
    });
    fs::remove_all(dir);

    std::printf("program image %zu MiB\n", mib);
    // Each ratio is the operation's best time over its baseline: generate at 0.30 s against a copy
    // at 0.20 s prints 1.50.
    std::printf("generate / plain copy:    %.2f\n", generate / copy);
    std::printf("regenerate / plain copy:  %.2f\n", regenerate / copy);
    std::printf("sign / plain read:        %.2f\n", sign / read);
    std::printf("verify / plain read:      %.2f\n", verify / read);
    return 0;
}
