/*
 * Gives the program's path and its command line as narrow strings, with the program name in the
 * latter replaced by ProgramToken.
 */
#include "Win32CommandLine.h"

#include <windows.h>

#include "Win32Text.h"

namespace win32 {

// Skips the first argument, where blanks in quotes do not end it, and keeps the rest with its
// leading blank: "C:\My App\a.exe" -x becomes ProgramToken plus " -x".
std::string CommandLineFromWindows(std::wstring_view commandLine) {
  commandLine = commandLine.substr(0, commandLine.find(L'\0'));
  std::size_t pos = 0;
  bool quoted = false;
  while (pos < commandLine.size()) {
    const wchar_t c = commandLine[pos];
    if (c == L'"')
      quoted = !quoted;
    else if (!quoted && (c == L' ' || c == L'\t'))
      break;
    ++pos;
  }
  return std::string(ProgramToken) + Narrow(commandLine.substr(pos));
}

std::string ProcessCommandLine() {
  const wchar_t* line = GetCommandLineW();
  return CommandLineFromWindows(line ? std::wstring_view(line) : std::wstring_view());
}

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // A result that fills the buffer means a cut path, so a larger one is tried.
    path.resize(path.size() * 2);
  }
  if (path.size() > MAX_PATH) path.resize(MAX_PATH);
  return Narrow(path);
}

}  // namespace win32
