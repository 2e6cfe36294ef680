// The socket calls of the server modes over Winsock 2. The program starts Winsock once, before
// any of these run (EntryWin32.cpp). Where Winsock differs from POSIX sockets:
// - a connected UDP socket reports "port unreachable" for its address as WSAECONNRESET, on the
//   next send or receive, which is the same answer as ECONNREFUSED on Linux;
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
  if (error == WSAEWOULDBLOCK || error == WSAEINTR) return Outcome::Nothing;
  if (IsRefusal(error)) return Outcome::Refused;
  problem = win32::SystemErrorText(static_cast<DWORD>(error));
  return Outcome::Failed;
}

bool Wait(const std::vector<const Socket*>& sockets, std::chrono::milliseconds timeout, std::vector<bool>& ready,
          std::string& problem) {
  ready.assign(sockets.size(), false);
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
  timeval wait{};
  wait.tv_sec = static_cast<long>(timeout.count() / 1000);
  wait.tv_usec = static_cast<long>(timeout.count() % 1000 * 1000);
  const int count = select(0, &readable, nullptr, &failed, &wait);
  if (count == SOCKET_ERROR) {
    problem = LastSocketError();
    return false;
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    ready[i] = FD_ISSET(sockets[i]->FHandle, &readable) || FD_ISSET(sockets[i]->FHandle, &failed);
  }
  return true;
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

bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET) {
    const auto& x = reinterpret_cast<const sockaddr_in&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }
  if (a.ss_family == AF_INET6) {
    const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
    return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
  }
  return false;
}

bool IsIpv6Address(const std::string& text) {
  in6_addr address{};
  return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

}  // namespace cli::udp
