// The calls of the operating system that the server modes need, on Windows:
// - random bytes from the system's preferred generator (BCryptGenRandom);
// - instead of core files, which Windows does not write: Windows Error Reporting is not invoked
//   when the program fails, so no crash dump of its memory is collected, and the process object
//   lets nobody read or write its memory, start threads in it or change these rules, not even
//   another program of the same user (an administrator with the debug privilege still can, as
//   root can on Linux);
// - wiping with SecureZeroMemory;
// - the password file: refused when its access control list lets Everyone, Users or
//   Authenticated Users read it, or when it is a symbolic link or another reparse point
//   (PrivateFile.h). Windows has no counterpart of the owner and mode rules of Linux, and a
//   file of another owner is not refused: the list alone says who may read it.

#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <bcrypt.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "PrivateFile.h"
#include "StandardStreams.h"
#include "System.h"
#include "WideText.h"

namespace cli::sys {
namespace {

// Closes the descriptor on every way out of ReadPrivateFile.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : Fd(fd) {}
  ~FileDescriptor() {
    if (Fd >= 0) _close(Fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  const int Fd;
};

// The rights the process object keeps for everyone who may open it: wait for it, ask its
// name and exit code, and end it. Reading and writing its memory, starting threads in it,
// duplicating its handles and changing its access list are left out.
constexpr ACCESS_MASK KeptProcessRights = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;

std::optional<std::string> ProtectProcessMemory() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return "cannot read the process's user: " + win32::SystemErrorText(GetLastError());
  }
  alignas(TOKEN_USER) unsigned char userBuffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD userSize = 0;
  const BOOL gotUser = GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &userSize);
  const DWORD userError = GetLastError();
  CloseHandle(token);
  if (!gotUser) return "cannot read the process's user: " + win32::SystemErrorText(userError);
  PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;

  // An entry for OWNER RIGHTS takes the place of the rights that an object's owner otherwise
  // always has (reading and changing the access list), so the user cannot give the memory
  // rights back to another program of theirs.
  BYTE ownerRights[SECURITY_MAX_SID_SIZE];
  DWORD ownerRightsSize = sizeof ownerRights;
  if (!CreateWellKnownSid(WinCreatorOwnerRightsSid, nullptr, ownerRights, &ownerRightsSize)) {
    return "cannot make the process's access list: " + win32::SystemErrorText(GetLastError());
  }
  alignas(ACL) unsigned char aclBuffer[sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)];
  auto* acl = reinterpret_cast<ACL*>(aclBuffer);
  if (!InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, KeptProcessRights, user) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, KeptProcessRights, ownerRights)) {
    return "cannot make the process's access list: " + win32::SystemErrorText(GetLastError());
  }
  const DWORD status =
      SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
  if (status != ERROR_SUCCESS) return "cannot set the process's access list: " + win32::SystemErrorText(status);
  return std::nullopt;
}

}  // namespace

bool RandomBytes(unsigned char* data, std::size_t size) {
  // One call per at most 4 GiB - 1 bytes, the most that one call takes.
  while (size > 0) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(size, 0xFFFFFFFFu));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

std::optional<std::string> KeepOutOfCoreDumps() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  return ProtectProcessMemory();
}

void WipeMemory(void* data, std::size_t size) { SecureZeroMemory(data, size); }

std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& buffer, std::size_t& filled) {
  filled = 0;
  const win32::PrivateFile opened = win32::OpenPrivateFile(path);
  if (opened.Fd < 0) return opened.Problem;
  const FileDescriptor file(opened.Fd);
  while (filled < buffer.size()) {
    const int n = _read(file.Fd, buffer.data() + filled, static_cast<unsigned>(buffer.size() - filled));
    if (n < 0) return std::string("cannot read it: ") + std::strerror(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (std::string_view(buffer.data(), filled).find('\n') != std::string_view::npos) break;
  }
  return std::nullopt;
}

bool ReadEnvironment(const char* name, std::string& value, std::size_t room) {
  value.clear();
  const wchar_t* wide = _wgetenv(win32::WideFromUtf8(name).c_str());
  if (wide == nullptr) return false;
  // Converted straight into memory of the caller's, reserved beforehand, so no copy of the value
  // stays behind in memory that nobody wipes.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return true;
  value.reserve(std::max<std::size_t>(room, static_cast<std::size_t>(length)));
  value.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, value.data(), length, nullptr, nullptr);
  value.resize(static_cast<std::size_t>(length - 1));
  return true;
}

bool InputWaiting(int fd) { return win32::InputWaiting(fd); }

// The C runtime's descriptors always block, so a read or write never has to wait for readiness;
// a short pause keeps a loop that sees EAGAIN anyway from spinning.
void WaitUntilReady(int /*fd*/, bool /*forWriting*/) { Sleep(1); }

}  // namespace cli::sys
