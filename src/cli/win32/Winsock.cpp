/*
 * Starts Winsock for the object's lifetime and keeps any failure as text instead of throwing.
 */
#include "Winsock.h"

#include <winsock2.h>

#include "PrivateFile.h"

namespace cli::win32 {

WinsockSession::WinsockSession() {
  WSADATA data{};
  const int status = WSAStartup(MAKEWORD(2, 2), &data);
  if (status != 0) {
    FProblem = "cannot start Winsock: " + SystemErrorText(static_cast<DWORD>(status));
    return;
  }
  // Set before the version check, because a successful WSAStartup needs its WSACleanup even when
  // the version is refused.
  FStarted = true;
  if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) FProblem = "Winsock 2.2 is not available";
}

WinsockSession::~WinsockSession() {
  if (FStarted) WSACleanup();
}

}  // namespace cli::win32
