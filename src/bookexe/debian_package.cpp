/*
 * Wraps a book program into a Debian package. It lays out a tree under `scratch/<name>`: the
 * program in `/opt/qkbook-books/<name>/`, a command link in `/usr/bin`, a desktop entry, an
 * optional PNG icon and `DEBIAN/control`. The package dependencies are found by running `ldd` on
 * the program and asking `dpkg -S` which packages own the libraries. `dpkg-deb` builds to
 * `<out>.part`, the scratch tree is removed, and the `.part` file is renamed to the output only
 * when the build succeeds.
 */
#include "bookexe/debian_package.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "bookexe/desktop_entry.h"
#include "bookexe/icon_file.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/run_program.h"

namespace qk::bookexe {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps lowercase ASCII letters and digits and turns each run of anything else, GBK bytes
// included, into one dash. "My Book 2" becomes "qkbook-my-book-2"; a seed with no letters or
// digits leaves "qkbook", which becomes "qkbook-book".
std::string debianPackageName(std::string_view seed) {
    std::string name = "qkbook-";
    bool dash = true;
    for (char c : gbk::lower(seed)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name.push_back(c);
            dash = false;
        } else if (!dash) {
            name.push_back('-');
            dash = true;
        }
    }
    while (name.back() == '-')
        name.pop_back();
    if (name == "qkbook") name += "-book";
    // The name is cut to at most 60 characters.
    return name.substr(0, 60);
}

// Keeps digits and a dot only after a digit. "V1..2.3 beta" gives "1.2.3", and text with no digits
// gives "1.0".
std::string debianVersion(std::string_view text) {
    std::string v;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c == '.' && !v.empty() && v.back() != '.')) v.push_back(c);
    while (!v.empty() && v.back() == '.')
        v.pop_back();
    return v.empty() ? "1.0" : v;
}

std::vector<std::string> runtimePackages(const fs::path& program) {
    const process::RunResult ldd = process::run({"ldd", program.string()}, 30s);
    std::vector<std::string> dpkg{"dpkg", "-S"};
    std::istringstream lines(ldd.output);
    for (std::string line; std::getline(lines, line);) {
        // Only lines like "libx.so.1 => /lib/libx.so.1 (0x...)" carry a path. Lines for "not
        // found" libraries and lines with no arrow are skipped.
        const std::size_t arrow = line.find("=> /");
        if (arrow == std::string::npos) continue;
        // `arrow + 3` is the leading '/', and the load address after " (" is cut off.
        std::string path = line.substr(arrow + 3);
        path = path.substr(0, path.find(" ("));
        dpkg.push_back(path);
        std::error_code ec;
        // The package lists name /lib or /usr/lib, whichever the file was shipped under.
        const fs::path real = fs::canonical(path, ec);
        // The resolved path is added as well, so the owner is found under whichever of the two
        // names the package lists.
        if (!ec && real != path) dpkg.push_back(real.string());
    }
    std::set<std::string> packages;
    // `dpkg -S` runs only when at least one path was added after its two fixed arguments.
    if (dpkg.size() > 2) {
        const process::RunResult owners = process::run(dpkg, 60s);
        std::istringstream out(owners.output);
        for (std::string line; std::getline(out, line);) {
            const std::size_t colon = line.find(": /");
            // "dpkg-query" lines report files no package owns and are skipped.
            if (colon == std::string::npos || line.starts_with("dpkg-query")) continue;
            std::string pkg = line.substr(0, colon);
            if (pkg.find(',') != std::string::npos) continue; // diversions
            // An architecture suffix such as ":amd64" is dropped. The set removes duplicates and
            // returns the names sorted.
            pkg = pkg.substr(0, pkg.find(':'));
            packages.insert(pkg);
        }
    }
    return {packages.begin(), packages.end()};
}

Status buildDebianPackage(const DebianPackageInput& in, const fs::path& outDeb,
                          const fs::path& scratch) {
    const std::string name = debianPackageName(
        in.packageName.empty() ? in.program.filename().replace_extension().string()
                               : in.packageName);
    const fs::path root = scratch / name;
    std::error_code ec;
    // A tree left by an earlier build is removed so no stale file enters the package.
    fs::remove_all(root, ec);
    const fs::path optDir = root / "opt" / "qkbook-books" / name;
    const std::string installed = "/opt/qkbook-books/" + name + "/" + name;
    for (const fs::path& d :
         {root / "DEBIAN", optDir, root / "usr" / "bin", root / "usr" / "share" / "applications",
          root / "usr" / "share" / "pixmaps"})
        if (!fileutil::ensureDir(d)) return Status::error("cannot make " + d.string());
    fs::copy_file(in.program, optDir / name, fs::copy_options::overwrite_existing, ec);
    if (ec) return Status::error("cannot copy the program: " + ec.message());
    fs::permissions(optDir / name, fs::perms(0755), ec);
    // The link points at the installed absolute path, so it resolves only once the package is
    // installed.
    fs::create_symlink(installed, root / "usr" / "bin" / name, ec);
    if (ec) return Status::error("cannot link the command: " + ec.message());

    std::string icon;
    // An icon that gives no PNG leaves `icon` empty and the desktop entry gets no icon name.
    if (const std::string png = iconAsPng(in.icon); !png.empty()) {
        if (Status s = fileutil::writeFileAtomic(root / "usr/share/pixmaps" / (name + ".png"), png);
            !s)
            return s;
        icon = name;
    }
    if (Status s = fileutil::writeFileAtomic(root / "usr/share/applications" / (name + ".desktop"),
                                             desktopEntryText(in.bookNameGbk, installed, icon));
        !s)
        return s;

    std::string depends;
    for (const std::string& p : runtimePackages(in.program))
        depends += (depends.empty() ? "" : ", ") + p;
    const process::RunResult arch = process::run({"dpkg", "--print-architecture"}, 10s);
    std::string architecture = gbk::trim(arch.output);
    // Output that is empty or holds a space (an error text, not an architecture name) falls back
    // to "amd64".
    if (architecture.empty() || architecture.find(' ') != std::string::npos) architecture = "amd64";
    std::string summary = gbk::toUtf8(in.bookNameGbk);
    // A line break in the book name would end the Description field early, so each one becomes a
    // space.
    std::replace_if(
        summary.begin(), summary.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::string control = "Package: " + name + "\nVersion: " + debianVersion(in.versionGbk) +
                          "\nArchitecture: " + architecture +
                          "\nMaintainer: qkbook book program <nobody@localhost>\nSection: "
                          "education\nPriority: optional\n";
    if (!depends.empty()) control += "Depends: " + depends + "\n";
    // The extended description line starts with a space, as Debian control fields require. A name
    // that is empty after conversion falls back to the package name.
    control += "Description: " + (summary.empty() ? name : summary) +
               "\n Book program made with qkbook: opens the published book for reading.\n";
    if (Status s = fileutil::writeFileAtomic(root / "DEBIAN" / "control", control); !s) return s;

    const fs::path staging = outDeb.string() + ".part";
    const process::RunResult built =
        process::run({"dpkg-deb", "--root-owner-group", "-Zgzip", "-z1", "--build", root.string(),
                      staging.string()},
                     900s);
    // The tree is removed whatever the build's outcome.
    fs::remove_all(root, ec);
    // `started` is false when `dpkg-deb` could not be run at all, which is reported as not
    // installed.
    if (!built.started) return Status::error("dpkg-deb is not installed");
    if (built.exitCode != 0) {
        fileutil::removeQuietly(staging);
        return Status::error("dpkg-deb failed: " + built.output);
    }
    // An existing output is replaced only here, after a successful build.
    fs::rename(staging, outDeb, ec);
    if (ec) return Status::error("cannot write " + outDeb.string() + ": " + ec.message());
    return {};
}

} // namespace qk::bookexe
