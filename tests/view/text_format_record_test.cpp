/*
 * Tests the display-settings record. Raw values go into byte offsets through RecordWriter,
 * paragraph defaults go in through storeParagraphDefaults, and the record is saved to disk and
 * read back before textFormatOf decodes it. textFormatOf must also clamp fields that hold
 * impossible values.
 */
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "shell/record_codec.h"
#include "temp_env.h"
#include "view/text_format_record.h"

using namespace qk;

TEST(TextFormatRecord, ParagraphDefaultsSurviveTheRecordFile) {
    qktest::TempDir dir;
    DisplaySettings d;
    RecordWriter(d.bytes).str(296, 50, gbk::fromUtf8("楷体"));
    RecordWriter(d.bytes).i32(348, 14);
    // The style byte 1 | 4 reads back as bold and underline but not italic.
    RecordWriter(d.bytes).u8(356, 1 | 4);
    // Before storeParagraphDefaults runs, the record reports that it holds no paragraph data.
    EXPECT_FALSE(view::textFormatOf(d).paragraphStored);

    view::ParagraphValues p;
    p.startIndent = 30;
    p.offset = -20; // a hanging first line
    p.rightIndent = 5;
    p.spaceBefore = 6;
    p.spaceAfter = 99;
    view::storeParagraphDefaults(d, p, 1.5);
    ASSERT_TRUE(savesoftinis(d, dir.path()));

    const view::TextFormatRecord f =
        view::textFormatOf(readsoftinis(displaySettingsFile(dir.path())));
    EXPECT_EQ(f.fontNameGbk, gbk::fromUtf8("楷体"));
    EXPECT_EQ(f.pointSize, 14);
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
    EXPECT_TRUE(f.underline);
    ASSERT_TRUE(f.paragraphStored);
    EXPECT_EQ(f.paragraph.startIndent, 30);
    EXPECT_EQ(f.paragraph.offset, -20);
    EXPECT_EQ(f.paragraph.rightIndent, 5);
    EXPECT_EQ(f.paragraph.spaceBefore, 6);
    EXPECT_EQ(f.paragraph.spaceAfter, 99);
    EXPECT_DOUBLE_EQ(f.lineSpacing, 1.5);
}

TEST(TextFormatRecord, OutOfRangeValuesAreCut) {
    DisplaySettings d;
    RecordWriter w(d.bytes);
    w.u8(357, 1);
    w.u8(358, 0xFF);
    w.u8(359, 0x7F); // 32767 points
    w.i32(368, -5);
    w.i32(348, 100000);
    const view::TextFormatRecord f = view::textFormatOf(d);
    // Per the expectations, a byte of 0xFF comes back as a start indent of 999, and both the
    // negative and the oversized integers come back as 0.
    EXPECT_EQ(f.paragraph.startIndent, 999);
    EXPECT_DOUBLE_EQ(f.lineSpacing, 0);
    EXPECT_EQ(f.pointSize, 0);
}
