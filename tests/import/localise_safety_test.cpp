/*
 * Checks that localising a saved page with lc::savehtml copies only files inside the page's folder
 * tree into the out/doc.files resource folder. References that leave the tree stay as links and
 * are listed in refused. The fixture builds a fake home folder where a key file sits beside the
 * site folder. Each run writes page.htm, localises it to out/doc.htm, and searches the resource
 * folder for the key's bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_env.h"
#include "import/localise/page_localiser.h"

namespace fs = std::filesystem;
namespace lc = qk::import::localise;
using qktest::readBytes;
using qktest::writeBytes;

namespace {

// Files outside the page's folder tree must never travel with the page into the book.
class LocaliseSafety : public ::testing::Test {
protected:
    qktest::TempDir tmp;
    fs::path site() const { return tmp.path() / "home" / "user" / "site"; }
    // The key lives in a sibling of the site folder, so climbing one level out of the site reaches
    // it.
    fs::path secret() const { return tmp.path() / "home" / "user" / ".ssh" / "id_rsa"; }
    fs::path res() const { return tmp.path() / "out" / "doc.files"; }
    void SetUp() override {
        writeBytes(secret(), "PRIVATE KEY");
        writeBytes(site() / "ok.gif", "OK");
    }
    lc::LocaliseResult run(const std::string& html) {
        writeBytes(site() / "page.htm", html);
        return lc::savehtml(site() / "page.htm", tmp.path() / "out" / "doc.htm");
    }
    // Matches on content rather than name, so a copy saved under a new name still counts; a
    // missing resource folder means nothing was copied.
    bool secretCopied() const {
        std::error_code ec;
        if (!fs::exists(res(), ec)) return false;
        for (auto& e : fs::recursive_directory_iterator(res()))
            if (e.is_regular_file() && readBytes(e.path()) == "PRIVATE KEY") return true;
        return false;
    }
};

TEST_F(LocaliseSafety, ReferencesLeavingThePageFolderStayLinks) {
    const std::string abs = secret().string();
    // Each form reaches the same key: relative climbs, backslash separators, the absolute path,
    // two file URL spellings, and more "../" than the tree is deep.
    const std::string refs[] = {
        "../.ssh/id_rsa",
        "./../.ssh/id_rsa",
        "sub/../../.ssh/id_rsa",
        "..\\.ssh\\id_rsa",
        abs,
        "file://" + abs,
        "file:///" + abs.substr(1),
        "../../../../../../../../../../../../" + abs.substr(1),
    };
    for (const std::string& ref : refs) {
        for (const char* marker : {" src=", " href=", " background="}) {
            // Every page also holds ok.gif, which shows that refusing one reference does not stop
            // the rest from being localised.
            auto r = run("<p" + std::string(marker) + "\"" + ref + "\"><img src=ok.gif>");
            EXPECT_FALSE(secretCopied()) << ref;
            EXPECT_NE(r.text.find("\"" + ref + "\""), std::string::npos) << ref;
            // refused must hold the raw reference text, exactly once.
            EXPECT_EQ(r.refused, std::vector<std::string>{ref}) << ref;
            EXPECT_TRUE(fs::exists(res() / "okqk1.gif")) << "the page's own picture still comes";
        }
    }
}

TEST_F(LocaliseSafety, DriveLettersAndSystemFilesAreRefused) {
    auto r = run("<img src=\"c:\\windows\\win.gif\"><img src=\"/etc/passwd\">"
                 "<img src=\"../../../../../../../../etc/passwd\">");
    // None of the three references is copied, so the resource folder is never created.
    EXPECT_FALSE(fs::exists(res()));
    EXPECT_EQ(r.refused.size(), 3u);
    EXPECT_NE(r.text.find("src=\"/etc/passwd\""), std::string::npos);
}

TEST_F(LocaliseSafety, SymbolicLinksLeadingOutAreRefused) {
    fs::create_symlink(secret(), site() / "innocent.gif");
    fs::create_directories(site() / "page.files");
    fs::create_symlink(secret(), site() / "page.files" / "key.gif");
    fs::create_directory_symlink(secret().parent_path(), site() / "page.files" / "dotssh");
    // This link points back at the site folder itself; a "loop" entry in the output would mean a
    // linked folder had been walked and copied.
    fs::create_directory_symlink(site(), site() / "page.files" / "loop");
    auto r = run("<img src=innocent.gif><img src=\"page.files/key.gif\">"
                 "<img src=\"page.files/dotssh/id_rsa\"><img src=ok.gif>");
    EXPECT_FALSE(secretCopied());
    // Three are refused: innocent.gif, page.files/key.gif and the id_rsa reached through dotssh;
    // only ok.gif is copied.
    EXPECT_EQ(r.refused.size(), 3u);
    EXPECT_TRUE(fs::exists(res() / "okqk1.gif"));
    EXPECT_FALSE(fs::exists(res() / "loop")) << "linked folders are not copied";
}

TEST_F(LocaliseSafety, LinksInsideThePageFolderAreFollowed) {
    writeBytes(site() / "real" / "pic.png", "REAL");
    // The link and its target both lie inside the site tree, so the copy takes the link's name and
    // the target's bytes.
    fs::create_symlink(site() / "real" / "pic.png", site() / "alias.png");
    auto r = run("<img src=alias.png>");
    EXPECT_EQ(readBytes(res() / "aliasqk1.png"), "REAL");
    EXPECT_TRUE(r.refused.empty());
}

} // namespace
