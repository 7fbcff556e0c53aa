/*
 * Imports HTML trees, a real installed documentation tree or a generated one, and checks that
 * pictures survive. Each page entry is extracted again and compared with its source file.
 * importAndVerify finds each page's file from the folder entries above it. Every picture outside
 * the page's folder tree must stay as a link. Every picture reference in `<id>.files` must exist
 * in the extracted folder. Counts and problems are gathered in Check so a test can assert on them
 * after the whole import.
 */
#include <gtest/gtest.h>

#include <regex>

#include "import/type_list.h"
#include "import_test_support.h"
#include "shell/safe_path.h"

namespace fs = std::filesystem;
namespace imp = qk::import;
namespace cat = qk::catalog;
using qktest::readBytes;
using qktest::writeBytes;

namespace {

// Documentation trees of installed packages; the first that exists is imported.
const char* const kDocTrees[] = {
    "/usr/share/doc/valgrind/html",
    "/usr/share/gtk-doc/html/libtasn1",
    "/usr/share/doc/libxslt1-dev/gtk-doc/html/libxslt",
    "/usr/share/doc/libxml2-dev/html",
    "/usr/share/doc/cmake-data/html",
};

// Problems are collected, not asserted at once, so one run lists every fault.
struct Check {
    std::size_t pages = 0;
    std::size_t pictures = 0;    // picture references found again in the extracted entries
    std::size_t leftAsLinks = 0; // references outside the page's folder or on the web
    std::vector<std::string> problems;
};

// A picture is recognised only by its file extension, in any letter case.
bool isPicture(const std::string& ref) {
    static const std::regex pic(R"(\.(png|gif|jpe?g|svg|ico|bmp)$)", std::regex::icase);
    return std::regex_search(ref, pic);
}

// Imports `root` (pages only, named after their files) and checks every picture each page
// uses against the page as it comes out of its entry again.
Check importAndVerify(importtest::TestBook& tb, const fs::path& root) {
    Check check;
    auto s = tb.settings();
    // Pages are named after their files, which is what lets the loop below find each source file
    // again.
    s.pageNameFromFile = true;
    imp::Importer im(tb.book, s);
    auto out =
        im.importFolder(root, cat::AddMode::after, nullptr, imp::buildTypeList({"CheckBox18"}));
    // finish completes the import before the tree is walked.
    im.finish();
    if (out.failed) check.problems.push_back(std::to_string(out.failed) + " files failed");
    // Captures the value of a single- or double-quoted src or background attribute.
    const std::regex srcAttr(R"(\s(?:src|background)=["']([^"']*)["'])", std::regex::icase);
    const fs::path outDir = tb.dir.path() / "extracted";
    for (const cat::CatalogNode* node : tb.book.tree.order()) {
        // Only content kind 10 entries are checked; other entries are skipped.
        if (node->record().contentKind() != 10) continue;
        // The page on disk: the folder entries above it name its folder.
        fs::path folder = root;
        std::vector<std::string> names;
        // Collects ancestor names from the page upward. The topmost ancestor, which has no parent,
        // is left out, so the names start below `root`.
        for (const cat::CatalogNode* p = node->parent(); p && p->parent(); p = p->parent())
            names.push_back(p->name());
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            folder /= qk::safepath::fromGbk(*it);
        fs::path original;
        // .htm is tried after .html, so if both exist the .htm file is used.
        for (const char* ext : {".html", ".htm"}) {
            fs::path cand = folder / (qk::safepath::fromGbk(node->name()).string() + ext);
            if (fs::exists(cand)) original = cand;
        }
        if (original.empty()) continue; // a name the rule shortened
        ++check.pages;
        // Writes the entry's page, and its pictures under `<id>.files`, into `outDir`.
        fs::path page = tb.extract(node, outDir, ".htm");
        if (page.empty()) {
            check.problems.push_back("no content: " + original.string());
            continue;
        }
        const std::string id = node->record().entryId();
        const std::string before = readBytes(original);
        const std::string after = readBytes(page);
        // Every picture of the original page that lies in its folder tree is in the entry.
        for (std::sregex_iterator m(before.begin(), before.end(), srcAttr), end; m != end; ++m) {
            std::string ref = (*m)[1];
            if (!isPicture(ref)) continue;
            fs::path file = (original.parent_path() / ref).lexically_normal();
            // A reference that climbs with "..", carries a scheme or drive colon, is empty, starts
            // at "/" or names no existing file counts as outside the page's folder.
            bool inside = ref.find("..") == std::string::npos &&
                          ref.find(':') == std::string::npos && !ref.empty() && ref[0] != '/' &&
                          fs::is_regular_file(file);
            if (!inside) {
                ++check.leftAsLinks;
                // Outside references must appear unchanged in the extracted page.
                if (after.find(ref) == std::string::npos)
                    check.problems.push_back("link changed: " + ref + " in " + original.string());
            }
        }
        for (std::sregex_iterator m(after.begin(), after.end(), srcAttr), end; m != end; ++m) {
            std::string ref = (*m)[1];
            // Only references into this entry's own picture folder are checked.
            if (!isPicture(ref) || ref.rfind(id + ".files", 0) != 0) continue;
            // Skips "<id>.files" and the separator after it: 6 characters for ".files" plus 1.
            std::string rel = ref.substr(id.size() + 7);
            for (char& c : rel)
                if (c == '\\') c = '/';
            // Spaces in picture names come out as %20 and backslashes as separators, so both are
            // undone before the file is looked up.
            rel = std::regex_replace(rel, std::regex("%20"), " ");
            if (fs::is_regular_file(outDir / (id + ".files") / rel))
                ++check.pictures;
            else
                check.problems.push_back("missing picture " + ref + " of " + original.string());
        }
        // Cleared after each page, so one page's pictures cannot satisfy the check of the next.
        fs::remove_all(outDir);
    }
    return check;
}

TEST(DocTreeImport, InstalledHtmlDocumentation) {
    fs::path root;
    // The first tree that exists is used, in list order.
    for (const char* t : kDocTrees)
        if (fs::is_directory(t)) {
            root = t;
            break;
        }
    if (root.empty()) GTEST_SKIP() << "no HTML documentation tree installed";
    importtest::TestBook tb;
    Check c = importAndVerify(tb, root);
    std::printf("imported %s: %zu pages, %zu pictures found again, %zu left as links\n",
                root.c_str(), c.pages, c.pictures, c.leftAsLinks);
    // gtest streams the message only on failure, so front() is reached only when problems is
    // non-empty.
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_GT(c.pages, 0u);
}

TEST(DocTreeImport, GeneratedPagesWithPictures) {
    importtest::TestBook tb;
    const fs::path root = tb.input() / "manual";
    // The 8-byte PNG signature. The explicit length keeps the embedded zero-free bytes and the
    // \x1a exact.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    writeBytes(root / "images" / "logo.png", png + "logo");
    writeBytes(root / "images" / "nav" / "next.gif", "GIF89a-next");
    writeBytes(root / "shot one.jpg", "JPEG-1");
    // The background picture, the file name with a space and the repeated logo are all inside the
    // folder tree, and the link pulls in ch1/intro.html.
    writeBytes(root / "index.html",
               "<html><head><title>Manual</title></head><body background='images/nav/next.gif'>"
               "<img src=\"images/logo.png\"><img src='shot one.jpg'>"
               "<img src=\"images/logo.png\"><a href=\"ch1/intro.html\">1</a></body></html>");
    // fig/a.png lies inside ch1, "../images/logo.png" climbs out of it and the remote picture is
    // on the web.
    writeBytes(root / "ch1" / "intro.html",
               "<img src=\"fig/a.png\"><img src=\"../images/logo.png\">"
               "<img src=\"http://remote.test/x.png\">");
    writeBytes(root / "ch1" / "fig" / "a.png", png + "a");
    Check c = importAndVerify(tb, root);
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_EQ(c.pages, 2u);
    EXPECT_EQ(c.pictures, 5u);    // logo twice, shot one, next (background), fig/a
    EXPECT_EQ(c.leftAsLinks, 2u); // ../images/logo.png and the web picture
}

} // namespace
