#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words a book link or a book program passes on the command line:
// "linkbook" + address + "bendb" (linked book address), "gomls" + entry + "goend" (start entry).
namespace qk {

struct CommandLine {
    bool hasLinkedBook = false;
    std::string linkedBook; // as given (GBK on Windows-made links, bytes otherwise), trimmed
    bool hasStartEntry = false;
    std::string startEntry;
};

// Parses the text that follows the program path: trim, strip one leading and one trailing
// straight double quote, then look the words up (case-sensitive, lower case). A missing end
// word takes the rest of the text.
CommandLine parseCommandArguments(std::string_view argumentText);

// Parses a whole raw command line: trim, find the program path in it (without ASCII case),
// take the text after it. When the path is not found the first word (quoted or not) is taken
// as the program.
CommandLine parseCommandLine(std::string_view rawCommandLine, std::string_view programPath);

// Linux gives argv: the arguments after the program joined with blanks, then as above.
CommandLine parseArgv(int argc, const char* const* argv);
CommandLine parseArgs(const std::vector<std::string>& argsAfterProgram);

// The window class name made from the program path: a path of 64 characters or more is cut to
// its last 63.
std::string windowClassName(std::string_view programPath);

} // namespace qk
