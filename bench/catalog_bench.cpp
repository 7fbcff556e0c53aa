// Loading and saving a 50,000-entry catalog, against reading a file of the inner image deflated
// by zlib, inflating it with zlib and reading it once (the least any loader has to do), measured
// in the same run. A second baseline for the save is deflating the inner image with zlib at the
// same level.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "catalog/catalog_file.h"
#include "packing/stream.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"

namespace fs = std::filesystem;
using namespace qk::catalog;

namespace {

double bestOf(int runs, const std::function<void()>& fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

void buildBook(CatalogBook& book, std::size_t n) {
    CatalogNode* chapter = nullptr;
    NewEntryOptions opt;
    opt.creator = "bench";
    opt.now = qk::dtime::encode({2026, 1, 1, 12, 0, 0});
    for (std::size_t i = 0; i < n; ++i) {
        opt.entriesBefore = i;
        EntryRecord r = EntryRecord::makeNew(opt);
        r.setDataLength(static_cast<std::int32_t>(1000 + i));
        r.setContentKind(static_cast<std::uint8_t>(i % 3 == 0 ? 10 : 0));
        // "第" + number + "节": GBK names as a real catalog has them.
        std::string name = "\xB5\xDA" + std::to_string(i) + "\xBD\xDA";
        if (i % 50 == 0)
            chapter = book.tree.insert(nullptr, Attach::Add, name, r);
        else
            book.tree.insert(chapter, Attach::AddChild, name, r);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::size_t entries = argc > 1 ? std::stoul(argv[1]) : 50000;
    const int runs = 5;
    fs::path dir = fs::temp_directory_path() / ("qkcatbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CatalogLocation where;
    where.workingFolder = dir;
    where.backupFolder = dir / "bak";

    CatalogBook book;
    book.catalogTime = qk::dtime::now();
    buildBook(book, entries);
    book.markChanged();
    if (!savemldata(book, where, 0)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    fs::path file = dir / "mltreefile";
    std::string bytes;
    qk::fileutil::readFile(file, bytes);
    const qk::pack::Scheme scheme(book.keys);
    std::string inner;
    unpackInnerImage(bytes, scheme, inner);

    // Baseline: read a file of the inner image as zlib deflates it, inflate it with zlib, touch
    // every byte once.
    const fs::path zfile = dir / "inner.z";
    {
        uLongf len = compressBound(static_cast<uLong>(inner.size()));
        std::string z(len, '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &len,
                  reinterpret_cast<const Bytef*>(inner.data()), static_cast<uLong>(inner.size()),
                  Z_DEFAULT_COMPRESSION);
        z.resize(len);
        (void)qk::fileutil::writeFileAtomic(zfile, z);
    }
    volatile std::uint64_t sink = 0;
    double baseline = bestOf(runs, [&] {
        std::string z;
        qk::fileutil::readFile(zfile, z);
        std::string in(inner.size(), '\0');
        uLongf len = static_cast<uLongf>(in.size());
        if (uncompress(reinterpret_cast<Bytef*>(in.data()), &len,
                       reinterpret_cast<const Bytef*>(z.data()),
                       static_cast<uLong>(z.size())) != Z_OK ||
            len != in.size())
            std::abort();
        std::uint64_t sum = 0;
        for (unsigned char c : in)
            sum += c;
        sink = sink + sum;
    });
    // Each load gets a fresh book made beforehand; freeing it afterwards is not loading.
    std::vector<std::unique_ptr<CatalogBook>> targets;
    for (int i = 0; i < runs; ++i) {
        targets.push_back(std::make_unique<CatalogBook>());
        targets.back()->keys = book.keys;
    }
    std::size_t nextTarget = 0;
    double load = bestOf(runs, [&] {
        CatalogBook& b = *targets[nextTarget++];
        if (iniloadtree(b, file, b.tree, 0).code != 1 || b.tree.size() != entries) std::abort();
    });
    targets.clear();
    double save = bestOf(runs, [&] {
        book.markChanged();
        if (!savemldata(book, where, 0)) std::abort();
    });
    double deflate = bestOf(runs, [&] {
        uLongf len = compressBound(static_cast<uLong>(inner.size()));
        std::string out(len, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &len,
                  reinterpret_cast<const Bytef*>(inner.data()), static_cast<uLong>(inner.size()),
                  Z_DEFAULT_COMPRESSION);
        sink = sink + len;
    });

    std::printf("catalog: %zu entries, inner image %zu bytes, file %zu bytes (best of %d)\n",
                entries, inner.size(), bytes.size(), runs);
    std::printf("zlib inflate+read:      %8.2f ms\n", baseline * 1e3);
    std::printf("iniloadtree:           %8.2f ms  ratio %.2f (target <= 1.5)\n", load * 1e3,
                load / baseline);
    std::printf("savemldata:            %8.2f ms  ratio %.2f against inflate+read\n", save * 1e3,
                save / baseline);
    std::printf("zlib compress2 inner:  %8.2f ms  save ratio %.2f against plain deflate\n",
                deflate * 1e3, save / deflate);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
