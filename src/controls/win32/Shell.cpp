#include "controls/Shell.h"

#include <algorithm>
#include <vector>

#include "Win32Shell.h"
#include "Win32Text.h"

// <windows.h> names the wide form of its own shell call so; the control layer's is meant here.
#undef ShellExecute

namespace {

std::vector<std::string>& KeptFromChildren() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

bool ShellExecute(const std::string& verb, const std::string& file) {
  if (verb != "open") return false;
  // The program that the shell starts inherits the environment; what the program set only for
  // itself is taken out for the call and put back after it.
  std::vector<std::pair<std::wstring, std::wstring>> kept;
  for (const std::string& name : KeptFromChildren()) {
    const std::wstring wide = win32::Widen(name);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) continue;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
    kept.emplace_back(wide, value);
    SetEnvironmentVariableW(wide.c_str(), nullptr);
  }
  const bool opened = win32::ShellOpen(verb, file);
  for (const auto& [name, value] : kept) SetEnvironmentVariableW(name.c_str(), value.c_str());
  return opened;
}

void ShellKeepFromChildren(const std::string& name) {
  if (std::find(KeptFromChildren().begin(), KeptFromChildren().end(), name) == KeptFromChildren().end())
    KeptFromChildren().push_back(name);
}
