/*
 * Builds a desktop launcher for a book program and writes it beside the program, with an optional
 * PNG icon. writeDesktopEntry takes both file names from the output's absolute path and passes the
 * PNG path on only when that file was written, so otherwise the Icon key is left out.
 */
#include "bookexe/desktop_entry.h"

#include "bookexe/icon_file.h"
#include "shell/file_util.h"
#include "shell/gbk.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

// One line of a desktop entry value: no line breaks.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

// The Exec key quotes arguments and escapes '"', '`', '$' and '\' inside them.
std::string quotedExec(const std::string& path) {
    std::string out = "\"";
    for (char c : oneLine(path)) {
        // Two backslashes go into the file because the entry's own string unescaping runs first,
        // which leaves one backslash for the Exec quoting; '%' is doubled so it is not read as a
        // field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string desktopEntryText(std::string_view nameGbk, const std::string& exec,
                             const std::string& icon) {
    std::string name = oneLine(gbk::toUtf8(std::string(nameGbk)));
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + name +
                       "\nExec=" + quotedExec(exec) + "\nTerminal=false\nCategories=Education;\n";
    if (!icon.empty()) text += "Icon=" + oneLine(icon) + "\n";
    return text;
}

Status writeDesktopEntry(const fs::path& output, std::string_view nameGbk,
                         const std::string& oneImageIcon, fs::path& desktopFile,
                         fs::path& pngFile) {
    const fs::path absolute = fs::absolute(output);
    fs::path stem = absolute;
    stem.replace_extension();
    pngFile.clear();
    if (const std::string png = iconAsPng(oneImageIcon); !png.empty()) {
        const fs::path p = stem.string() + ".png";
        // A failed PNG write is not an error; pngFile then stays empty.
        if (fileutil::writeFileAtomic(p, png)) pngFile = p;
    }
    desktopFile = stem.string() + ".desktop";
    return fileutil::writeFileAtomic(
        desktopFile, desktopEntryText(nameGbk, absolute.string(), pngFile.string()), 0755);
}

} // namespace qk::bookexe
