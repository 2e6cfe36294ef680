#pragma once
// dmflags' standard streams on Windows. The C runtime would turn each line feed it writes into
// a carriage return and a line feed and drop carriage returns it reads, and would end input at
// a byte 26; the batch mode reads and writes the bytes themselves instead, so the streams are
// set to binary, and the program writes its line ends (LF on input or CRLF) itself.

namespace cli::win32 {

// Sets standard input, output and error to binary. When output goes to a console, the console
// shows it as UTF-8 and takes typed input as UTF-8 while the program runs; the object puts the
// console's code pages back when it goes.
class BinaryStandardStreams {
 public:
  BinaryStandardStreams();
  ~BinaryStandardStreams();
  BinaryStandardStreams(const BinaryStandardStreams&) = delete;
  BinaryStandardStreams& operator=(const BinaryStandardStreams&) = delete;

 private:
  unsigned FOutputCodePage = 0;
  unsigned FInputCodePage = 0;
};

// Whether a read from the descriptor would not wait: bytes or the end wait in a pipe, a file
// always has them, a console has an event queued.
bool InputWaiting(int fd);

// The line end that the program writes after each line.
inline constexpr const char* LineEnd = "\r\n";

}  // namespace cli::win32
