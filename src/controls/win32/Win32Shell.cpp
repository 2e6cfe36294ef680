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

bool ShellOpen(const std::string& verb, const std::string& file) {
  if (file.empty()) return false;
  const std::wstring wideVerb = Widen(verb), wideFile = Widen(file), parameters;
  SHELLEXECUTEINFOW request = OpenRequest(wideVerb, wideFile, parameters);
  return ShellExecuteExW(&request) != FALSE;
}

}  // namespace win32
