#pragma once
// The desktop shell's open request for a link, as the form's contact link makes it.

// clang-format off
#include "Win32Native.h"
#include <shellapi.h>
// clang-format on

#include <string>

namespace win32 {

// The request record for ShellExecuteExW: zeroed, then cbSize (the record's own size), the verb,
// the file, an empty parameter text that is present, not null, and SW_SHOWDEFAULT; no options,
// no owner window and no directory. The texts must outlive the record.
SHELLEXECUTEINFOW OpenRequest(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters);

// Hands file to the program that the desktop has registered for it, with the verb; true when the
// shell reports that it opened it. The shell may show its own error box before it answers.
bool ShellOpen(const std::string& verb, const std::string& file);

}  // namespace win32
