// Any bytes: the reader must neither crash nor loop, and what it reads must write and read
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    qk::rtf::Document doc;
    if (!qk::rtf::readRtf(input, doc).ok()) return 0;
    qk::rtf::Document again;
    qk::rtf::readRtf(qk::rtf::writeRtf(doc), again);
    if (!(again == doc)) std::abort();
    return 0;
}
