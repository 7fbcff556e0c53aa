/*
 * Checks that the last imported file and folder are saved in saveinifile.ini as the GBK keys
 * dlfile1 and dlfiles under [dlfile], next to sections already there, and come back as UTF-8 paths
 * from loadImportPlaces.
 */
#include <gtest/gtest.h>

#include "import/import_places.h"
#include "shell/gbk.h"
#include "temp_env.h"

namespace fs = std::filesystem;
namespace imp = qk::import;

namespace {

TEST(ImportPlaces, RememberedInSaveinifileAsGbk) {
    qktest::TempDir dir;
    const fs::path ini = dir.path() / "book" / "saveinifile.ini";
    // Neither the ini nor its book folder exist yet, and loading then gives empty places.
    EXPECT_TRUE(imp::loadImportPlaces(ini).firstFile.empty());
    qktest::writeBytes(ini, "[other]\r\nx=1\r\n");
    ASSERT_TRUE(imp::rememberImportFile(ini, "/home/u/文档/a.htm"));
    ASSERT_TRUE(imp::rememberImportFolder(ini, "/home/u/资料"));
    imp::ImportPlaces p = imp::loadImportPlaces(ini);
    EXPECT_EQ(p.firstFile, fs::path("/home/u/文档/a.htm"));
    EXPECT_EQ(p.folder, fs::path("/home/u/资料"));
    const std::string text = qktest::readBytes(ini);
    EXPECT_NE(text.find("[other]\r\nx=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("[dlfile]"), std::string::npos);
    EXPECT_NE(text.find("dlfile1=" + qk::gbk::fromUtf8("/home/u/文档/a.htm")), std::string::npos);
    EXPECT_NE(text.find("dlfiles=" + qk::gbk::fromUtf8("/home/u/资料")), std::string::npos);
}

} // namespace
