// Reading and writing rich text must stay linear: a 3 MiB entry (the save limit) against one
// a quarter that size should take about four times as long, not sixteen. Prints figures only.
#include <chrono>
#include <cstdio>
#include <string>

#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

namespace {

qk::rtf::Document sample(std::size_t targetBytes) {
    qk::rtf::Document doc;
    doc.fonts.push_back({"宋体", 134});
    const std::string line = "这是一段用于测试的中文文字，包含标点。Mixed ASCII text 123 €";
    std::size_t bytes = 0;
    while (bytes < targetBytes) {
        qk::rtf::Paragraph p;
        qk::rtf::CharFormat bold;
        bold.bold = true;
        p.runs.push_back({line, {}});
        p.runs.push_back({line, bold});
        doc.paragraphs.push_back(p);
        bytes += 2 * 200; // about what two runs of that line take as RTF
    }
    return doc;
}

template <typename F> double seconds(F f) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main() {
    // Time per MiB at three sizes; linear work keeps the figures close to each other.
    const std::size_t mib = 1024 * 1024;
    double baseRead = 0;
    double baseWrite = 0;
    for (std::size_t size : {mib, 3 * mib, 6 * mib}) {
        const std::string rtf = qk::rtf::writeRtf(sample(size));
        qk::rtf::Document doc;
        double read = seconds([&] { qk::rtf::readRtf(rtf, doc); });
        double write = seconds([&] { (void)qk::rtf::writeRtf(doc); });
        std::size_t sink = 0;
        double scan = seconds([&] {
            for (char c : rtf)
                sink += c == '\\';
        });
        double perMib = double(rtf.size()) / mib;
        if (baseRead == 0) {
            baseRead = read / perMib;
            baseWrite = write / perMib;
        }
        std::printf("%5.2f MiB: read %6.1f ms (%.2fx the 1 MiB rate per MiB, %.0fx a byte scan), "
                    "write %6.1f ms (%.2fx)%s\n",
                    perMib, read * 1e3, read / perMib / baseRead, read / scan, write * 1e3,
                    write / perMib / baseWrite, sink == 0 ? " (no markup?)" : "");
    }
    return 0;
}
