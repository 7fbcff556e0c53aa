/*
 * Extracts the linked book address and the start entry from command-line text. A Windows-style raw
 * line goes through parseCommandLine, and argv goes through parseArgv and parseArgs. All of them
 * end in parseCommandArguments, which uses textBetween to look for each start word and its end
 * word.
 */
#include "shell/command_line.h"

#include "shell/gbk.h"

namespace qk {
namespace {

// Text after `word` up to `endWord` (the rest when the end word is missing).
bool textBetween(std::string_view s, std::string_view word, std::string_view endWord,
                 std::string& out) {
    // Only the first occurrence of the word counts, and a found word yields true even when the
    // text after it is empty.
    std::size_t at = s.find(word);
    if (at == std::string_view::npos) return false;
    std::string_view rest = s.substr(at + word.size());
    std::size_t end = rest.find(endWord);
    out = gbk::trim(end == std::string_view::npos ? rest : rest.substr(0, end));
    return true;
}

// Skips the first word of a raw command line (quoted or not).
std::string_view afterFirstWord(std::string_view s) {
    if (s.empty()) return s;
    std::size_t end;
    if (s.front() == '"') {
        // An unclosed quote swallows the whole line, leaving no argument text.
        end = s.find('"', 1);
        end = end == std::string_view::npos ? s.size() : end + 1;
    } else {
        end = s.find_first_of(" \t");
        if (end == std::string_view::npos) end = s.size();
    }
    return s.substr(end);
}

} // namespace

CommandLine parseCommandArguments(std::string_view argumentText) {
    std::string t = gbk::trim(argumentText);
    if (!t.empty() && t.front() == '"') t.erase(0, 1);
    if (!t.empty() && t.back() == '"') t.pop_back();
    CommandLine cl;
    // The two words are looked up independently, so their order in the text does not matter.
    cl.hasLinkedBook = textBetween(t, "linkbook", "bendb", cl.linkedBook);
    cl.hasStartEntry = textBetween(t, "gomls", "goend", cl.startEntry);
    return cl;
}

CommandLine parseCommandLine(std::string_view rawCommandLine, std::string_view programPath) {
    std::string line = gbk::trim(rawCommandLine);
    std::size_t at =
        programPath.empty() ? std::string::npos : gbk::upper(line).find(gbk::upper(programPath));
    // The position found in the upper-cased copy is applied to the original line, so the arguments
    // keep their case.
    std::string_view rest = at == std::string::npos
                                ? afterFirstWord(line)
                                : std::string_view(line).substr(at + programPath.size());
    return parseCommandArguments(rest);
}

CommandLine parseArgs(const std::vector<std::string>& argsAfterProgram) {
    std::string joined;
    for (const std::string& a : argsAfterProgram) {
        // Arguments are joined with one blank each and are not quoted again.
        if (!joined.empty()) joined += ' ';
        joined += a;
    }
    return parseCommandArguments(joined);
}

CommandLine parseArgv(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        if (argv[i]) args.emplace_back(argv[i]);
    return parseArgs(args);
}

std::string windowClassName(std::string_view programPath) {
    // Counts bytes: a 70-byte path keeps its last 63.
    if (programPath.size() >= 64) return std::string(programPath.substr(programPath.size() - 63));
    return std::string(programPath);
}

} // namespace qk
