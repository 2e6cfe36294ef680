#pragma once
// The process's command line as ParamCount and ParamStr split it: Windows' own text, with the
// program's name replaced by a fixed token.

#include <string>
#include <string_view>

namespace win32 {

// The token that stands for the program's name in the command line that the arguments are
// split from.
inline constexpr std::string_view ProgramToken = "varnok-dmflags";

// Takes the program's name off a command line the way Windows' start-up code does (double
// quotes open and close stretches in which blanks are kept; the name ends at the first blank or
// tab outside one, and a line that begins with a blank has an empty name) and puts
// ProgramToken in its place, so that a launcher's odd program name, an empty one or one that
// does not close its quote, can neither join nor shift the user's arguments. The rest is kept
// as it is, for the splitting rule, and the whole is converted to UTF-8.
std::string CommandLineFromWindows(std::wstring_view commandLine);

// CommandLineFromWindows of this process's command line.
std::string ProcessCommandLine();
// The full path of the program's file, at most 260 characters.
std::string ProgramPath();

}  // namespace win32
