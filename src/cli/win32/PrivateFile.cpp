/*
 * Opens a file for reading and hands it over as a C runtime descriptor only if its access control
 * list passes a check. OpenPrivateFile makes one Windows handle and asks that handle for the
 * file's type, attributes and list. EveryUserGroupThatMayRead then walks the list in order. A step
 * that fails ends in Refused, which pairs -1 with a message, often worded by SystemErrorText.
 */
#include "PrivateFile.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <array>

#include "WideText.h"

namespace cli::win32 {
namespace {

// Every right that lets its holder read the file's data.
constexpr ACCESS_MASK ReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED;

struct EveryUserGroup {
  WELL_KNOWN_SID_TYPE Type;
  const char* Name;
};
// Everyone must stay at index 0: the walk below treats that index as covering the other groups,
// and names it when the list is absent or unreadable.
constexpr std::array<EveryUserGroup, 3> EveryUserGroups{{
    {WinWorldSid, "Everyone"},
    {WinBuiltinUsersSid, "Users"},
    {WinAuthenticatedUserSid, "Authenticated Users"},
}};

// The index in EveryUserGroups of the group that sid names, or -1.
int GroupIndex(PSID sid) {
  for (std::size_t i = 0; i < EveryUserGroups.size(); ++i) {
    if (IsWellKnownSid(sid, EveryUserGroups[i].Type)) return static_cast<int>(i);
  }
  return -1;
}

// Closes its handle at the end of the scope, so the early returns in OpenPrivateFile need no
// clean-up. Copying is deleted because two owners would close the same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : H(handle) {}
  ~Handle() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Release() {
    HANDLE h = H;
    // With this value left behind, the destructor closes nothing.
    H = INVALID_HANDLE_VALUE;
    return h;
  }
  HANDLE H;
};

PrivateFile Refused(std::string problem) { return {-1, std::move(problem)}; }

}  // namespace

std::optional<std::string> EveryUserGroupThatMayRead(const ACL* dacl) {
  if (dacl == nullptr) return std::string(EveryUserGroups[0].Name);
  // Denials met so far, by index in EveryUserGroups. With "deny Everyone, allow Users", the first
  // entry sets all the flags and the second is passed over, so no group is named; in the opposite
  // order "Users" is returned before the denial is reached.
  std::array<bool, EveryUserGroups.size()> denied{};
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(const_cast<ACL*>(dacl), &size, sizeof size, AclSizeInformation)) {
    // A list that cannot be read is taken as one that lets everybody read.
    return std::string(EveryUserGroups[0].Name);
  }
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    // An entry that cannot be fetched counts against the file, like an unreadable list.
    if (!GetAce(const_cast<ACL*>(dacl), i, &entry)) return std::string(EveryUserGroups[0].Name);
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      const int group = GroupIndex(&ace->SidStart);
      // The test for group >= 0 must come first, since -1 cast to size_t would index far outside
      // denied.
      if (group >= 0 && (ace->Mask & ReadRights) != 0 && !denied[static_cast<std::size_t>(group)]) {
        return std::string(EveryUserGroups[static_cast<std::size_t>(group)].Name);
      }
    } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
      auto* ace = static_cast<ACCESS_DENIED_ACE*>(entry);
      const int group = GroupIndex(&ace->SidStart);
      if (group < 0 || (ace->Mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) == 0) continue;
      if (group == 0) {
        // Every user belongs to Everyone, so this denial also outweighs later entries that allow
        // Users or Authenticated Users.
        denied.fill(true);
      } else {
        denied[static_cast<std::size_t>(group)] = true;
      }
    }
  }
  return std::nullopt;
}

PrivateFile OpenPrivateFile(const std::string& utf8Path) {
  const std::wstring path = WideFromUtf8(utf8Path);
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself instead of what it
  // points to, so that it is refused below, as O_NOFOLLOW refuses a symbolic link on Linux.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.H == INVALID_HANDLE_VALUE) {
    // Saved at once, because the calls that follow can overwrite the thread's last error.
    const DWORD error = GetLastError();
    // A folder opens only with backup semantics, so this is the answer for one.
    if (error == ERROR_ACCESS_DENIED) {
      // This lookup by path only chooses the wording; the file is refused either way.
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refused("it is not a regular file");
      }
    }
    return Refused("cannot open it: " + SystemErrorText(error));
  }
  // Pipes and character devices such as NUL open like files but have another type.
  if (GetFileType(file.H) != FILE_TYPE_DISK) return Refused("it is not a regular file");
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.H, &information)) {
    return Refused("cannot read it: " + SystemErrorText(GetLastError()));
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Refused("it is a symbolic link or another reparse point; give the path of the file itself");
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Refused("it is not a regular file");

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status =
      GetSecurityInfo(file.H, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) return Refused("cannot read its access control list: " + SystemErrorText(status));
  const std::optional<std::string> group = EveryUserGroupThatMayRead(dacl);
  // The list lies inside the descriptor's memory, so this waits until the walk is over; group
  // holds its own copy of the name.
  LocalFree(descriptor);
  if (group) {
    return Refused("its access control list lets " + *group +
                   " read it; make it private with icacls FILE /inheritance:r /grant:r %USERNAME%:R");
  }

  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.H), _O_RDONLY | _O_BINARY);
  if (fd < 0) return Refused("cannot read it: no file descriptor is free");
  // From here the descriptor owns the handle, and closing fd closes it too. Releasing any earlier
  // would leak the handle when _open_osfhandle fails.
  file.Release();
  return {fd, {}};
}

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A code without a system text still gives a message, so 123456 could become "error 123456".
  if (length == 0 || buffer == nullptr) return "error " + std::to_string(code);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  // "Access is denied.\r\n" loses its last three characters and can then stand inside a longer
  // message.
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

}  // namespace cli::win32
