#pragma once
// Splitting a command line into arguments, the rule behind ParamCount and ParamStr. The
// command line is one text of 8-bit characters that ends at its first byte 0; it is split afresh
// on every call, and nothing here touches the process or the platform.
//
// The rule, for each argument in turn:
//   1. Skip every character with a code from 1 to 32. Codes are unsigned, so 128 to 255 are
//      ordinary characters.
//   2. Skip a pair of double quotes that starts the argument and go back to step 1, so ""
//      alone yields no argument.
//   3. Collect characters while the next one has a code above 32 and the argument is shorter
//      than 4096 characters. A double quote opens a quoted stretch that runs to the next double
//      quote or the end of the text and is taken unchanged, blanks and control characters
//      included; neither quote is kept. Every other character is kept as it is: there is no
//      escape character, so a backslash is ordinary and no argument can hold a double quote.
//   4. An argument that reaches 4096 characters outside a quoted stretch ends there, and the
//      next character begins the next argument.
// When a quoted stretch would take an argument past 4096 characters, the stretch is still read
// to its closing quote but the argument stops growing at 4096 characters, and it ends with the
// stretch. So no argument is ever longer than 4096 characters, and the rest of a long quoted
// stretch never spills into a stray argument of its own.
// An argument that comes out empty means there are no more; that happens only at the end.

#include <string>
#include <string_view>
#include <vector>

namespace controls {

inline constexpr std::size_t MaxArgumentLength = 4096;

// Writes the process's arguments as one command line for the rule above. The program's name
// comes first as the fixed token program, never as argv[0]: argv[0] is whatever the launcher put
// there (empty, or with blanks and quotes), and it must not shift or join the user's arguments.
// Each user argument follows after one blank with its double quotes dropped, since the rule has
// no way to carry a quote; it goes between double quotes when it is empty or holds a character
// with a code of 32 or less. Splitting the result gives back every argument as the user typed
// it less its quotes, except an empty one, whose "" pair is skipped, and one longer than 4096
// characters, which is cut. A program token that is empty or holds a blank or a quote is not
// fixed; such characters are dropped from it.
std::string BuildCommandLine(std::string_view program, const std::vector<std::string>& arguments);

// All arguments, argument 0 (the program's name as the command line gives it) first.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The number of arguments after argument 0.
int ParamCountOf(std::string_view commandLine);

// Argument index (1 or more), or an empty text when the command line holds fewer.
std::string ParamStrOf(std::string_view commandLine, int index);

}  // namespace controls
