#pragma once
// The start of dmflags. Each platform has an entry of its own, which reads the arguments the way
// the platform hands them over (EntryPosix.cpp: bytes; EntryWin32.cpp: UTF-16, converted to
// UTF-8), prepares the standard streams, and runs the one program body in main.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Runs the program on its arguments (UTF-8, without the program's own name) and gives its exit
// status. Every line the program writes, on standard output and standard error, ends in
// `lineEnd`: a line feed on Linux, a carriage return and a line feed on Windows.
int RunProgram(const std::vector<std::string>& arguments, std::string_view lineEnd);

}  // namespace cli
