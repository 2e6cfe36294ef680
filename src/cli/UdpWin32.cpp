// The socket calls of the server modes over Winsock 2. The program starts Winsock once, before
// any of these run (EntryWin32.cpp). Where Winsock differs from POSIX sockets:
// - a connected UDP socket reports "port unreachable" for its address as WSAECONNRESET, on the
//   next send or receive, which is the same answer as ECONNREFUSED on Linux. Some Winsock
//   implementations (Wine's) keep it in the socket's error state only (SO_ERROR), without
//   waking select, so the wait looks at that state in short slices too;
// - a datagram larger than the buffer fails with WSAEMSGSIZE instead of giving its real size, so
//   every datagram is taken into a buffer of the largest size UDP allows and then copied;
// - the reasons of failures are the system's own texts for WSAGetLastError.

#include <algorithm>
#include <cstring>
#include <vector>

#include "PrivateFile.h"
#include "Udp.h"
#include "WideText.h"

namespace cli::udp {
namespace {

// The largest datagram that UDP can carry over IPv4 or IPv6 without jumbograms.
constexpr std::size_t LargestDatagram = 65536;

std::string LastSocketError() { return win32::SystemErrorText(static_cast<DWORD>(WSAGetLastError())); }

bool IsRefusal(int error) { return error == WSAECONNRESET || error == WSAECONNREFUSED; }

// How long one slice of a wait lasts before the sockets' error states are looked at again.
constexpr std::chrono::milliseconds WaitSlice{25};

// Whether the socket's error state holds "port unreachable".
bool ErrorStateRefused(SOCKET socket) {
  int error = 0;
  int length = sizeof error;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && IsRefusal(error);
}

std::string EndpointText(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  const bool v6 = address->sa_family == AF_INET6;
  std::string text;
  if (v6) text += '[';
  text += host;
  if (v6) text += ']';
  text += ':';
  text += port;
  return text;
}

}  // namespace

Socket::~Socket() {
  if (FHandle != NoSocket) closesocket(FHandle);
}

Socket::Socket(Socket&& other) noexcept : FHandle(other.FHandle) { other.FHandle = NoSocket; }

bool Socket::Open(const ServerEndpoint& endpoint, std::string& problem) {
  // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of programs that this one might start, as
  // SOCK_CLOEXEC does on Linux.
  FHandle = WSASocketW(endpoint.Address.ss_family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (FHandle == NoSocket) {
    problem = LastSocketError();
    return false;
  }
  u_long nonBlocking = 1;
  if (ioctlsocket(FHandle, FIONBIO, &nonBlocking) != 0 ||
      connect(FHandle, reinterpret_cast<const sockaddr*>(&endpoint.Address), endpoint.Length) != 0) {
    problem = LastSocketError();
    return false;
  }
  return true;
}

Outcome Socket::Send(std::string_view datagram, std::string& problem) const {
  if (send(FHandle, datagram.data(), static_cast<int>(datagram.size()), 0) != SOCKET_ERROR) return Outcome::Done;
  const int error = WSAGetLastError();
  if (IsRefusal(error)) return Outcome::Refused;
  problem = win32::SystemErrorText(static_cast<DWORD>(error));
  return Outcome::Failed;
}

Outcome Socket::Receive(std::string& buffer, std::size_t& size, sockaddr_storage& from, std::string& problem) const {
  if (FRefused) return Outcome::Refused;
  static std::vector<char> whole(LargestDatagram);
  int fromLength = sizeof from;
  const int got = recvfrom(FHandle, whole.data(), static_cast<int>(whole.size()), 0, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
  if (got != SOCKET_ERROR) {
    size = static_cast<std::size_t>(got);
    std::memcpy(buffer.data(), whole.data(), std::min(size, buffer.size()));
    return Outcome::Done;
  }
  const int error = WSAGetLastError();
  if (IsRefusal(error) || ErrorStateRefused(FHandle)) return Outcome::Refused;
  if (error == WSAEWOULDBLOCK || error == WSAEINTR) return Outcome::Nothing;
  problem = win32::SystemErrorText(static_cast<DWORD>(error));
  return Outcome::Failed;
}

bool Wait(const std::vector<const Socket*>& sockets, std::chrono::milliseconds timeout, std::vector<bool>& ready,
          std::string& problem) {
  using Clock = std::chrono::steady_clock;
  ready.assign(sockets.size(), false);
  const Clock::time_point deadline = Clock::now() + timeout;
  // Bounded by the timeout: each round but the last waits a whole slice.
  for (;;) {
    bool any = false;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      if (sockets[i]->FRefused || ErrorStateRefused(sockets[i]->FHandle)) {
        sockets[i]->FRefused = true;
        ready[i] = true;
        any = true;
      }
    }
    if (any) return true;
    // Winsock's fd_set is a list of sockets, not a bit field, and holds up to FD_SETSIZE (64) of
    // them; the server modes use a few at most.
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    for (const Socket* socket : sockets) {
      FD_SET(socket->FHandle, &readable);
      FD_SET(socket->FHandle, &failed);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const std::chrono::milliseconds slice = std::max(std::chrono::milliseconds(0), std::min(left, WaitSlice));
    timeval wait{};
    wait.tv_usec = static_cast<long>(slice.count() * 1000);
    const int count = select(0, &readable, nullptr, &failed, &wait);
    if (count == SOCKET_ERROR) {
      problem = LastSocketError();
      return false;
    }
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      ready[i] = FD_ISSET(sockets[i]->FHandle, &readable) || FD_ISSET(sockets[i]->FHandle, &failed);
      any = any || ready[i];
    }
    if (any || left <= WaitSlice) return true;
  }
}

std::vector<ServerEndpoint> Resolve(const std::string& host, const std::string& port, std::size_t limit,
                                    std::string& problem) {
  // The name goes to the resolver as UTF-16, so a name beyond ASCII reaches it as it was given.
  const std::wstring wideHost = win32::WideFromUtf8(host);
  const std::wstring widePort = win32::WideFromUtf8(port);
  addrinfoW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfoW* found = nullptr;
  const int status = GetAddrInfoW(wideHost.c_str(), widePort.c_str(), &hints, &found);
  if (status != 0) {
    problem = win32::SystemErrorText(static_cast<DWORD>(status));
    return {};
  }
  std::vector<ServerEndpoint> endpoints;
  for (const addrinfoW* entry = found; entry != nullptr && endpoints.size() < limit; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ServerEndpoint endpoint;
    std::memcpy(&endpoint.Address, entry->ai_addr, entry->ai_addrlen);
    endpoint.Length = static_cast<socklen_t>(entry->ai_addrlen);
    const bool seen = std::any_of(endpoints.begin(), endpoints.end(), [&](const ServerEndpoint& other) {
      return SameAddress(other.Address, endpoint.Address);
    });
    if (seen) continue;
    endpoint.Text = EndpointText(entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen));
    endpoints.push_back(std::move(endpoint));
  }
  FreeAddrInfoW(found);
  if (endpoints.empty()) problem = "the name has no IPv4 or IPv6 address";
  return endpoints;
}

}  // namespace cli::udp
