#pragma once
// Winsock 2 for dmflags' talk to servers: the library is started once for the program's run and
// cleaned up at its end; the sockets of IPv4 and IPv6 come from it.

#include <string>

namespace cli::win32 {

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  // Empty when Winsock 2.2 is ready, else why it is not.
  const std::string& Problem() const { return FProblem; }

 private:
  bool FStarted = false;
  std::string FProblem;
};

}  // namespace cli::win32
