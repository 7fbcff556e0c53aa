/*
 * Sets up throwaway file-system and environment state for tests. TempDir makes a uniquely named
 * folder with mkdtemp under the system temp folder, and its destructor removes it recursively,
 * ignoring any error. TempEnv creates home, config and runtime folders inside its own TempDir and
 * points three environment variables at them. It records each variable's earlier value in saved_,
 * and its destructor sets that value back or unsets the variable. writeBytes and readBytes move
 * whole files in binary mode.
 */
#include "temp_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace qktest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qktest-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so path_ is taken from pattern only
    // after the call succeeds.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TempEnv::TempEnv() {
    const std::pair<const char*, std::filesystem::path> vars[] = {
        {"QKBOOK_HOME", home()}, {"XDG_CONFIG_HOME", config()}, {"XDG_RUNTIME_DIR", runtime()}};
    for (const auto& [name, dir] : vars) {
        const char* old = std::getenv(name);
        // An unset variable is stored as nullopt, so the destructor unsets it instead of leaving
        // it set to an empty string.
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        std::filesystem::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        ::setenv(name, dir.c_str(), 1);
    }
}

TempEnv::~TempEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace qktest
