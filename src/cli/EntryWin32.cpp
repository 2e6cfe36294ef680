// dmflags on Windows: the arguments come as UTF-16 and are converted to UTF-8 for the program
// body; the standard streams are binary, so that the program reads and writes the bytes itself
// (input lines may end in LF or CR LF, output lines end in CR LF), and a console shows them as
// UTF-8 while the program runs. Winsock 2 is started for the talk to servers; when it cannot
// start, only the server modes fail, each with the system's reason.

#include <string>
#include <vector>

#include "Entry.h"
#include "StandardStreams.h"
#include "WideText.h"
#include "Winsock.h"

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> arguments = cli::win32::Utf8Arguments(argc, argv);
  const cli::win32::BinaryStandardStreams streams;
  const cli::win32::WinsockSession winsock;
  return cli::RunProgram(arguments, cli::win32::LineEnd);
}
