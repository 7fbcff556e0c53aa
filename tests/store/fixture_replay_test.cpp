/*
 * Replays every fixture under the test data store folder through the unpacking and data-file
 * parsers. A fixture only has to come back with a result or an error, except for a few named seeds
 * whose exact output is checked. `fixtures` lists a folder in a fixed order. `PackInputs` uses the
 * first byte of each pack fixture to choose the scheme. `DataFiles` copies each data fixture into
 * a fresh temporary tree, then checks where extraction is allowed to write.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "store/entry_open.h"
#include "packing/pack.h"
#include "store_test_util.h"
#include "temp_env.h"

// Every fixture under tests/data/store (seeds and inputs the fuzzers found) goes through the
// parsers again: they must finish with a result or a clean error.
namespace fs = std::filesystem;

namespace {

// Lists the entries of one subfolder, sorted by path. Sorting makes failures show up in the same
// order on every run, since directory_iterator order is unspecified.
std::vector<fs::path> fixtures(const char* sub) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(QKBOOK_TEST_DATA_DIR) / "store" / sub))
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(FixtureReplay, PackInputs) {
    auto files = fixtures("pack");
    // An empty or misnamed folder would otherwise pass without testing anything.
    ASSERT_FALSE(files.empty());
    for (const auto& p : files) {
        SCOPED_TRACE(p.filename().string());
        std::string bytes = qktest::readBytes(p);
        ASSERT_FALSE(bytes.empty());
        // The first byte is a selector and not part of the payload: bit 0x10 set picks the local
        // scheme, clear picks the keyed one.
        const auto selector = static_cast<std::uint8_t>(bytes[0]);
        std::string body = bytes.substr(1);
        const qk::pack::Scheme scheme = (selector & 0x10)
                                            ? qk::pack::Scheme::local()
                                            : qk::pack::Scheme::keyed(storetest::kKeys);
        std::string out;
        (void)qk::pack::unpackImage(body, scheme, out);
        (void)qk::pack::unpackStream(body, scheme, out);
        // Whatever the body holds, packing it as an image and unpacking it must give back the same
        // bytes.
        std::string image = qk::pack::packImage(body, scheme);
        ASSERT_TRUE(qk::pack::unpackImage(image, scheme, out));
        EXPECT_TRUE(out == body);
    }
    // The seeds made by qkb unpack to their sources.
    std::string out;
    // The first byte is dropped as in the loop, and kKeys is passed directly as the scheme.
    ASSERT_TRUE(qk::pack::unpackStream(
        qktest::readBytes(fs::path(QKBOOK_TEST_DATA_DIR) / "store/pack/stream_keyed").substr(1),
        storetest::kKeys, out));
    EXPECT_EQ(out, "hello hello hello world<html><body>page</body></html>");
}

TEST(FixtureReplay, DataFiles) {
    const std::string id = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    for (const auto& p : fixtures("datafile")) {
        SCOPED_TRACE(p.filename().string());
        qktest::TempDir dir;
        fs::path data = dir.path() / "work" / id;
        // The fixture is placed at work/<id> so the parser sees a data file under that fixed name.
        qktest::writeBytes(data, qktest::readBytes(p));
        qk::store::CurrentEntry cur;
        fs::path target = dir.path() / "out" / "main.htm";
        auto r = qk::store::getcomfile(target, data, qk::store::GetPurpose::extract, cur,
                                       storetest::kKeys);
        // Extraction may only write inside work and out. Any other top-level entry left behind
        // fails the test.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(e.path().filename() == "work" || e.path().filename() == "out");
        // Only the "page" seed must succeed. Other fixtures may return an error status.
        if (p.filename() == "page") {
            ASSERT_TRUE(r.status) << r.status.message();
            EXPECT_EQ(qktest::readBytes(target), "<html><body>page</body></html>");
            EXPECT_EQ(qktest::readBytes(dir.path() / "out/x.files/img/c.gif"), "GIF89a....");
            EXPECT_EQ(qktest::readBytes(dir.path() / "out/x.files/z.txt"),
                      "hello hello hello world");
            // An empty file in the data must still be created, so only its presence is checked.
            EXPECT_TRUE(fs::exists(dir.path() / "out/x.files/img/empty.txt"));
        }
    }
}
