#include "Win32Shell.h"

#include "Win32Text.h"

namespace win32 {

SHELLEXECUTEINFOW OpenRequest(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters) {
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // The program says itself that the mail program could not be opened; without this flag the
  // shell would first show a box of its own for the same failure.
  request.fMask = SEE_MASK_FLAG_NO_UI;
  request.hwnd = nullptr;
  request.lpVerb = verb.c_str();
  request.lpFile = file.c_str();
  request.lpParameters = parameters.c_str();
  request.lpDirectory = nullptr;
  request.nShow = SW_SHOWDEFAULT;
  return request;
}

namespace {

using ShellExecuteExProcedure = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

// The shell's ShellExecuteExW, from shell32.dll loaded at the first open request: the shell and
// the libraries it brings are not needed to show the window, and loading them at start-up
// would only delay it. Null when the library or the procedure cannot be found.
ShellExecuteExProcedure ShellExecuteExOnce() {
  static const ShellExecuteExProcedure procedure = [] {
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shell ? reinterpret_cast<ShellExecuteExProcedure>(
                       reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")))
                 : nullptr;
  }();
  return procedure;
}

}  // namespace

bool ShellOpen(const std::string& verb, const std::string& file) {
  if (file.empty()) return false;
  const ShellExecuteExProcedure shellExecuteEx = ShellExecuteExOnce();
  if (!shellExecuteEx) return false;
  const std::wstring wideVerb = Widen(verb), wideFile = Widen(file), parameters;
  SHELLEXECUTEINFOW request = OpenRequest(wideVerb, wideFile, parameters);
  return shellExecuteEx(&request) != FALSE;
}

}  // namespace win32
