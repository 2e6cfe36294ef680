#pragma once
// What the application object says and ends with, the same on every desktop: the text of its
// error box, the program's name that opens its messages, its exit codes, and the timing of
// hints.

#include <string>
#include <string_view>

namespace controls {

// The process's exit codes: the program ran and ended as the user asked, or no window could
// be opened (the toolkit could not start, or the main form failed before it was shown).
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitStartFailed = 1;

// A hint appears after the pointer has rested on a control for HintPauseMs and stays for
// HintHidePauseMs.
inline constexpr int HintPauseMs = 500;
inline constexpr int HintHidePauseMs = 2500;

// The text that the error box shows for a message: the message with a full stop added when its
// last character is above "." (a character of two or more bytes counts by its last byte, which
// is always above 127).
std::string ErrorBoxText(const std::string& message);

// Argument 0 of a command line, the program's name that opens its messages; "program" when
// the command line holds nothing.
std::string ProgramNameOf(std::string_view commandLine);

// Argument 0 as ParamStr gives it: the full path of the program's file, cut to at most
// MaxProgramPathLength characters.
inline constexpr std::size_t MaxProgramPathLength = 260;
std::string ProgramPathParam(const std::string& path);

}  // namespace controls
