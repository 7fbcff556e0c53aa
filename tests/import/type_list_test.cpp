/*
 * Tests the type lists, which are strings of file extensions built from dialog check box names or
 * command-line words, and typeListTakes, which decides whether a file name matches a list. The
 * expectations show that matching ignores case and accepts an extension that appears anywhere in
 * the list. For example, ".ht" and ".jpe" are taken, while "name." and "page.html.bak" are not.
 * The dialog filter text is checked for its web page entry and its final entry.
 */
#include <gtest/gtest.h>

#include "import/type_list.h"

namespace imp = qk::import;

namespace {

TEST(TypeList, CheckBoxesAddTheirTextsInTableOrder) {
    // Texts are joined in table order, not argument order: CheckBox19 is named first yet its
    // ".txt" comes after CheckBox18's ".html".
    EXPECT_EQ(imp::buildTypeList({"CheckBox19", "CheckBox18"}), ".html.txt");
    EXPECT_EQ(imp::buildTypeList({"CheckBox26"}), "*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.ico");
    EXPECT_EQ(imp::buildTypeList({}), "");
    // An unknown name adds nothing to the list.
    EXPECT_EQ(imp::buildTypeList({"CheckBox99"}), "");
    EXPECT_EQ(imp::kTypeChoices.size(), 20u);
}

TEST(TypeList, ExtensionsMatchAsSubstringsOfTheList) {
    const std::string web = imp::buildTypeList({"CheckBox18"});
    const std::string images = imp::buildTypeList({"CheckBox26"});
    const std::string word = imp::buildTypeList({"CheckBox20"});
    // list is held by reference, so the lists above must outlive the cases array.
    struct Case {
        const std::string& list;
        const char* file;
        bool taken;
    } cases[] = {
        {web, "a.htm", true},          {web, "b.HTML", true},
        {web, "c.ht", true},           {web, "d.txt", false},
        {web, "page.html.bak", false}, {images, "p.jpe", true},
        {images, "p.JPG", true},       {images, "p.jp", true},
        {images, "x.webp", false},     {word, "w.do", true},
        {word, "w.docx", true},        {word, "w.docm", false},
        {word, "README", false},       {web, "dir/noext", false},
        {word, "name.", false},        {web, "dots.in.name.htm", true},
        {web, "a.h\\b", false},
    };
    // A file matches when its last extension, from the dot on, appears in the list. So "d.txt"
    // fails against ".html", "w.docm" fails against the Word list, and a bare trailing dot is not
    // taken.
    for (const Case& c : cases)
        EXPECT_EQ(imp::typeListTakes(c.list, c.file), c.taken) << c.list << " " << c.file;
}

TEST(TypeList, CommandLineWords) {
    std::vector<std::string> unknown;
    // Each word gets a leading dot, a leading "*" is dropped, upper case is lowered, and each
    // entry ends with ";"; "htm" becomes ".html".
    EXPECT_EQ(imp::typeListFromWords("htm,TXT,*.jpg", &unknown), ".html;.txt;.jpg;");
    EXPECT_TRUE(unknown.empty());
    // "htm" takes ".html" files as the web page check box does; "doc" takes ".docx".
    const std::string words = imp::typeListFromWords("htm,doc,pdf", &unknown);
    for (const char* f : {"a.htm", "b.html", "c.doc", "d.docx", "e.pdf"})
        EXPECT_TRUE(imp::typeListTakes(words, f)) << f;
    EXPECT_FALSE(imp::typeListTakes(words, "f.txt"));
    // A check box name expands to its text with no ";" after it, while the plain extension that
    // follows is closed with ";".
    EXPECT_EQ(imp::typeListFromWords("CheckBox18 .pdf", &unknown), ".html.pdf;");
    EXPECT_EQ(imp::typeListFromWords("a/b,.", &unknown), "");
    // Rejected words come back with the dot already added.
    EXPECT_EQ(unknown, (std::vector<std::string>{".a/b", "."}));
}

TEST(TypeList, DialogTexts) {
    EXPECT_NE(imp::fileDialogFilter().find("|网页文件(*.htm;*.html)|*.htm;*html|"),
              std::string::npos);
    // The executable entry must be the last field of the filter text.
    EXPECT_EQ(imp::fileDialogFilter().rfind("|可执行文件(*.EXE)|*.exe"),
              imp::fileDialogFilter().size() - std::string("|可执行文件(*.EXE)|*.exe").size());
}

} // namespace
