// The widget tests run inside one QApplication on the offscreen platform.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A temp folder of the run's own: the program refuses to run from inside the system temp
    // folder, and the build tree itself may lie in /tmp.
    std::string tmp = (std::filesystem::temp_directory_path() / "qkui-XXXXXX").string();
    const bool ownTmp = ::mkdtemp(tmp.data()) != nullptr;
    if (ownTmp) ::setenv("TMPDIR", tmp.c_str(), 1);

    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (ownTmp) {
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }
    return rc;
}
