/*
 * Switches the standard streams to binary and a console to UTF-8, and tells whether input can be
 * read without waiting. The constructor saves each code page it replaces and the destructor puts
 * back just those; the binary mode stays.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace cli::win32 {

BinaryStandardStreams::BinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console, so a redirected stream leaves its saved page at 0,
  // which the destructor takes as nothing to restore.
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    FOutputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    FInputCodePage = GetConsoleCP();
    SetConsoleCP(CP_UTF8);
  }
}

BinaryStandardStreams::~BinaryStandardStreams() {
  if (FOutputCodePage != 0) SetConsoleOutputCP(FOutputCodePage);
  if (FInputCodePage != 0) SetConsoleCP(FInputCodePage);
}

bool InputWaiting(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // Without a handle the answer is true, so that the caller's read reports the problem.
  if (handle == INVALID_HANDLE_VALUE) return true;
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone fails the peek: the read would see the end at once.
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD events = 0;
      if (GetNumberOfConsoleInputEvents(handle, &events)) return events > 0;
      // A character device that is not a console, such as NUL, has no event queue.
      return true;
    }
    default:
      return true;
  }
}

}  // namespace cli::win32
