#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace qktest {

// A fresh temporary folder, removed with its content on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points QKBOOK_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at fresh folders for one test and
// restores the previous values afterwards.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    std::filesystem::path home() const { return root_.path() / "home"; }
    std::filesystem::path config() const { return root_.path() / "config"; }
    std::filesystem::path runtime() const { return root_.path() / "runtime"; }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    TempDir root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Writes bytes to a file, creating parent folders.
void writeBytes(const std::filesystem::path& p, const std::string& bytes);
std::string readBytes(const std::filesystem::path& p);

} // namespace qktest
