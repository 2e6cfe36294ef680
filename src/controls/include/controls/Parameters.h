#pragma once
// The program's command-line arguments, split from the application's command line by the
// rule of CommandLine.h afresh on every call.

#include <string>

// The number of arguments after the program's name.
int ParamCount();
// Argument index, its quotes removed, or an empty text when there is none; argument 0 is the
// full path of the program's file, at most 260 characters.
std::string ParamStr(int index);
