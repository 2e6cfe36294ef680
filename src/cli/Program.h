#pragma once
// What every part of dmflags shares about the program itself: its name in messages, its exit
// statuses, and how a message reaches standard error.

#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view ProgramName = "dmflags";

// Exit statuses. 0 to 2 belong to every mode, 3 and up to the server modes.
inline constexpr int ExitDone = 0;
inline constexpr int ExitReadError = 1;   // standard input could not be read
inline constexpr int ExitWriteError = 1;  // standard output could not be written
inline constexpr int ExitInvalid = 2;     // a usage error or an invalid value
inline constexpr int ExitNoAnswer = 3;    // no answer: the name did not resolve or nothing came back in time
inline constexpr int ExitNoDmflags = 4;   // an answer without a readable dmflags value
inline constexpr int ExitNotTaken = 5;    // the server refused the change or does not hold it afterwards
inline constexpr int ExitChanged = 6;     // the server's value changed while applying, so nothing was sent

// "dmflags: TEXT" and a line end.
std::string ErrorLine(std::string_view text);

// Writes a whole message to standard error in one write, so that two runs sharing a terminal or
// a log file never mix inside a message. Standard output is flushed first, so that a message
// follows the output it belongs to.
void WriteMessage(std::string_view message);

// ErrorLine(text), written as one message.
void ReportError(std::string_view text);

}  // namespace cli
