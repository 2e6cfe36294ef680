#include "StartEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "controls/Shell.h"

namespace controls {
namespace {

// A folder that the freedesktop rules accept as a user's runtime folder: a real directory, not
// a link, owned by this user and open to nobody else.
bool IsRuntimeFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 07777) == 0700;
}

}  // namespace

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TStartEnvironment::TStartEnvironment() {
  if (EnvironmentVariable("XDG_RUNTIME_DIR").empty()) {
    // The login's runtime folder, when the session has one, is the right answer; otherwise
    // the toolkit only asks whether the folder holds a sandbox's marker, and a private,
    // empty folder that is gone again once the toolkit has started answers that.
    const std::string login = "/run/user/" + std::to_string(geteuid());
    if (IsRuntimeFolder(login)) {
      setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
    } else {
      std::string pattern = EnvironmentVariable("TMPDIR");
      if (pattern.empty() || pattern.front() != '/') pattern = "/tmp";
      pattern += "/.varnok-runtime-XXXXXX";
      if (mkdtemp(pattern.data())) {
        FTemporaryRuntime = pattern;
        setenv("XDG_RUNTIME_DIR", FTemporaryRuntime.c_str(), 1);
      }
    }
  }
  if (EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").empty()) {
    // An unset address means there is no session bus: the standard socket of the runtime
    // folder when there is one, and else an address that no bus can answer, never a bus
    // launched for the program. Programs started from the window get the environment the
    // user gave, without this.
    const std::string runtime = FTemporaryRuntime.empty() ? EnvironmentVariable("XDG_RUNTIME_DIR") : "";
    const std::string address = runtime.empty() ? "unix:path=/dev/null" : "unix:path=" + runtime + "/bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ShellKeepFromChildren("DBUS_SESSION_BUS_ADDRESS");
  }
}

TStartEnvironment::~TStartEnvironment() { RemoveTemporaryRuntime(); }

void TStartEnvironment::RemoveTemporaryRuntime() {
  if (FTemporaryRuntime.empty()) return;
  unsetenv("XDG_RUNTIME_DIR");
  rmdir(FTemporaryRuntime.c_str());
  FTemporaryRuntime.clear();
}

}  // namespace controls
