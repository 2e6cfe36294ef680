#pragma once
// The repair of the environment that the toolkit starts in. Left to itself, it settles two
// things with side effects: without XDG_RUNTIME_DIR (su, ssh -X) it warns and makes a runtime
// folder of its own under the temporary folder, and without a session bus address D-Bus starts
// a bus daemon (dbus-launch) that writes under the home folder and outlives the program. The
// program keeps no files and starts no lasting process, so both are settled before the toolkit
// starts.

#include <string>

namespace controls {

// The value of the environment variable name, empty when it is not set.
std::string EnvironmentVariable(const char* name);

class TStartEnvironment {
 public:
  // Sets XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS where they are missing.
  TStartEnvironment();
  // Removes a runtime folder made for the start, if it is still there.
  ~TStartEnvironment();
  TStartEnvironment(const TStartEnvironment&) = delete;
  TStartEnvironment& operator=(const TStartEnvironment&) = delete;

  // The toolkit has started, or its start has failed: a runtime folder made for the start goes
  // again, and XDG_RUNTIME_DIR with it.
  void RemoveTemporaryRuntime();

 private:
  std::string FTemporaryRuntime;
};

}  // namespace controls
