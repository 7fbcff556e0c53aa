#include <gtest/gtest.h>

#include "shell/record_codec.h"

using namespace qk;

TEST(RecordCodec, FieldsAreLittleEndianAndRoundTrip) {
    std::string rec(32, '\0');
    RecordWriter w(rec);
    w.u8(0, 0xAB);
    w.u16(1, 0x1234);
    w.i32(3, -2);
    w.f64(8, 46000.25);
    w.str(16, 10, "hello");
    EXPECT_EQ(static_cast<unsigned char>(rec[1]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(rec[2]), 0x12);
    RecordReader r(rec);
    EXPECT_EQ(r.u8(0), 0xAB);
    EXPECT_EQ(r.u16(1), 0x1234);
    EXPECT_EQ(r.i32(3), -2);
    EXPECT_DOUBLE_EQ(r.f64(8), 46000.25);
    EXPECT_EQ(r.str(16, 10), "hello");
}

TEST(RecordCodec, StringsAreCutToTheirMaximumOnCharacterBoundaries) {
    std::string rec(12, 'x');
    RecordWriter(rec).str(0, 4, "a\xD6\xD0\xCE\xC4"); // "a中文": 5 bytes, max 4
    RecordReader r(rec);
    EXPECT_EQ(r.u8(0), 3);
    EXPECT_EQ(r.str(0, 4), "a\xD6\xD0");
    EXPECT_EQ(rec[5], 'x'); // capacity beyond the text is left as it was
}

TEST(RecordCodec, OutOfRangeAccessIsHarmless) {
    std::string rec = "\xFF"
                      "abc"; // length byte 255 in a 4-byte record
    RecordReader r(rec);
    EXPECT_EQ(r.str(0, 200), "abc");
    EXPECT_EQ(r.u32(2), 0x6362u); // bytes past the end read as zero
    EXPECT_EQ(r.u8(100), 0);
    RecordWriter w(rec);
    w.u32(3, 0xFFFFFFFF);
    EXPECT_EQ(rec.size(), 4u);
}
