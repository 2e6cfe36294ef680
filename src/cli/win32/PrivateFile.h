#pragma once
// Opening the file that holds the server's console password on Windows, where who may read a
// file is said by its access control list, not by a mode. The file is refused when the list
// lets one of the groups that stand for every user of the machine read it: Everyone, Users or
// Authenticated Users. The checks look at the file that was opened, so it cannot be swapped
// between the check and the read.

#include <windows.h>

#include <optional>
#include <string>

namespace cli::win32 {

// The name of the group that the list lets read the file, or nothing when none of the three
// may. A missing list (a null DACL) lets everybody do everything. Entries that only pass to
// files created inside a folder are not the file's own and do not count; a denying entry
// that comes first takes the reading away from its group (Everyone's from all three).
std::optional<std::string> EveryUserGroupThatMayRead(const ACL* dacl);

// A C runtime descriptor of the file, opened for reading, or -1 and the reason in Problem:
// the file cannot be opened, is not a regular file, or one of the three groups may read it.
struct PrivateFile {
  int Fd = -1;
  std::string Problem;
};
PrivateFile OpenPrivateFile(const std::string& utf8Path);

// The system's text for an error code of GetLastError or WSAGetLastError, in UTF-8, without
// the line end and the full stop that the system puts after it.
std::string SystemErrorText(DWORD code);

}  // namespace cli::win32
