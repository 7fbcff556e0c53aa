/*
 * Tests the DjVu-to-PDF converter in three ways: its command is built as a separate argument list,
 * a real conversion writes a file that starts with the PDF signature, and bad or missing input
 * makes it return a false status.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/djvu_convert.h"

using namespace qk::view;
namespace fs = std::filesystem;

// Each path stays one element even when it contains a blank, so nothing is split on spaces.
TEST(DjvuConvert, CommandIsAnArgumentList) {
    auto argv = ddjvuPdfCommand("/a b/x.djvu", "/c/y.pdf");
    EXPECT_EQ(argv, (std::vector<std::string>{"ddjvu", "-format=pdf", "/a b/x.djvu", "/c/y.pdf"}));
}

TEST(DjvuConvert, RealConversionToPdf) {
    qktest::TempDir dir;
    // A name with blanks and a shell character: no shell sees it.
    fs::path djvu = dir.path() / "a b;$(x).djvu";
    fs::copy_file(fs::path(QKBOOK_TEST_DATA_DIR) / "view" / "sample.djvu", djvu);
    fs::path pdf = dir.path() / "out.pdf";
    auto s = convertDjvuToPdf(djvu, pdf);
    // The returned status converts to bool and carries a message that is printed when the
    // assertion fails.
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(qktest::readBytes(pdf).substr(0, 5), "%PDF-");
}

TEST(DjvuConvert, BrokenInputIsAnError) {
    qktest::TempDir dir;
    fs::path djvu = dir.path() / "bad.djvu";
    qktest::writeBytes(djvu, "not a djvu file");
    EXPECT_FALSE(convertDjvuToPdf(djvu, dir.path() / "out.pdf"));
    EXPECT_FALSE(convertDjvuToPdf(dir.path() / "missing.djvu", dir.path() / "out.pdf"));
}
