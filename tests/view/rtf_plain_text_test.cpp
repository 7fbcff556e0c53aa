// Plain-text entries (content kind 30): GBK with CR LF, through the same model.
#include <gtest/gtest.h>

#include "rtf_test_support.h"
#include "shell/gbk.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_content.h"

using namespace qk::rtf;

TEST(RtfPlainText, LinesBecomeParagraphsAndBack) {
    struct Case {
        std::string gbk;
        std::vector<std::string> paragraphs; // UTF-8
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"abc", {"abc"}},
        {"\r\n", {"", ""}},
        {qk::gbk::fromUtf8("第一行\r\n第二行\r\n"), {"第一行", "第二行", ""}},
        {qk::gbk::fromUtf8("空行\r\n\r\n之后\tTab"), {"空行", "", "之后\tTab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbk);
        Document doc = documentFromPlainText(c.gbk);
        ASSERT_EQ(doc.paragraphs.size(), c.paragraphs.size());
        for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
            EXPECT_EQ(paragraphText(doc.paragraphs[i]), c.paragraphs[i]);
            EXPECT_EQ(doc.paragraphs[i].format, ParagraphFormat{});
            for (const qk::rtf::Run& r : doc.paragraphs[i].runs)
                EXPECT_EQ(r.format, CharFormat{});
        }
        // Text -> model -> text is the identity for CR LF text.
        EXPECT_EQ(documentToPlainText(doc), c.gbk);
        // And the text survives a detour through RTF (a kind 30 entry switched to 0 and back).
        Document viaRtf;
        ASSERT_TRUE(readRtf(writeRtf(doc), viaRtf).ok());
        EXPECT_EQ(documentToPlainText(viaRtf), c.gbk);
    }
}

TEST(RtfPlainText, ForeignLineEndsAreAcceptedAndWrittenAsCrLf) {
    Document doc = documentFromPlainText("a\nb\rc\r\n\n");
    ASSERT_EQ(doc.paragraphs.size(), 5u);
    EXPECT_EQ(documentToPlainText(doc), "a\r\nb\r\nc\r\n\r\n");
}

TEST(RtfPlainText, FormattingIsDroppedAndLineBreaksBecomeCrLf) {
    Document doc{
        {{"宋体", 134}},
        {rtftest::para({rtftest::run("粗体", rtftest::boldFormat()), rtftest::run("一\n二")},
                       ParagraphFormat{Align::Center}),
         rtftest::para({rtftest::run("€ 😀")})},
        {}};
    EXPECT_EQ(documentToPlainText(doc), qk::gbk::fromUtf8("粗体一\r\n二\r\n€ ?"));
}

TEST(RtfTextContent, LoadAndSaveByContentKind) {
    const std::string gbk = qk::gbk::fromUtf8("第一行\r\n{\\rtf 不是}");
    // Kind 30 is always plain text, even when it looks like RTF.
    Document plain = loadTextContent(qk::gbk::fromUtf8("{\\rtf1 x}"), 30);
    EXPECT_EQ(plainText(plain), "{\\rtf1 x}");
    // Kind 0 holding something that is not RTF is shown as its text.
    Document notRtf = loadTextContent(gbk, 0);
    EXPECT_EQ(plainText(notRtf), "第一行\n{\\rtf 不是}");
    // Saving follows the kind, and each reads back as it was saved.
    EXPECT_EQ(saveTextContent(notRtf, 30), gbk);
    std::string rtf = saveTextContent(notRtf, 0);
    EXPECT_TRUE(looksLikeRtf(rtf));
    EXPECT_EQ(loadTextContent(rtf, 0), notRtf);
    // An empty editor saves nothing.
    EXPECT_EQ(saveTextContent(Document{}, 0), "");
    EXPECT_EQ(saveTextContent(loadTextContent("", 30), 30), "");
    Document oneEmpty;
    oneEmpty.paragraphs.resize(1);
    EXPECT_EQ(saveTextContent(oneEmpty, 0), "");
}
