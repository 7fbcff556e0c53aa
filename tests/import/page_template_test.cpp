/*
 * Checks that a page template is imported into a book with its pictures in the htmlmodel.files
 * folder and its references rewritten to that folder. It also checks that choosing the book's own
 * template again succeeds, a missing source fails, and clearing removes both the page and the
 * folder.
 */
#include <gtest/gtest.h>

#include "import/page_template.h"
#include "shell/file_util.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

// A failing ASSERT_TRUE inside this void helper returns only from the helper, so the test is
// marked failed but its caller keeps running.
void writeText(const fs::path& f, const std::string& text) {
    fileutil::ensureDir(f.parent_path());
    ASSERT_TRUE(fileutil::writeFileAtomic(f, text));
}

} // namespace

TEST(PageTemplate, ImportedWithItsPicturesAndCleared) {
    qktest::TempDir dir;
    const fs::path book = dir.path() / "book";
    fs::create_directories(book);
    writeText(dir.path() / "tpl" / "logo.gif", "GIF89a");
    writeText(dir.path() / "tpl" / "model.htm",
              "<html><body><img src=\"logo.gif\">网页模板正文内容</body></html>");

    ASSERT_TRUE(import::importPageTemplate(book, dir.path() / "tpl" / "model.htm"));
    const fs::path page = import::pageTemplateFile(book);
    std::string text;
    ASSERT_TRUE(fileutil::readFile(page, text));
    // Rewritten references join the folder name and the file name with a backslash.
    EXPECT_NE(text.find("htmlmodel.files\\"), std::string::npos) << text;
    bool pictureCopied = false;
    for (const auto& e : fs::directory_iterator(book / "htmlmodel.files"))
        pictureCopied |= e.path().extension() == ".gif";
    EXPECT_TRUE(pictureCopied);

    // The book's own template chosen again stays as it is.
    ASSERT_TRUE(import::importPageTemplate(book, page));
    EXPECT_TRUE(fs::exists(page));
    EXPECT_FALSE(import::importPageTemplate(book, dir.path() / "none.htm"));

    import::clearPageTemplate(book);
    EXPECT_FALSE(fs::exists(page));
    EXPECT_FALSE(fs::exists(book / "htmlmodel.files"));
}
