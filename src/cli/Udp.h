#pragma once
// The socket calls of the server modes, behind a few small functions so that the exchange in
// ServerQuery.cpp reads the same on every platform: a UDP socket connected to one address of the
// server, sending and receiving one datagram, waiting for any of several sockets, and the
// resolver. UdpPosix.cpp implements them with POSIX sockets, UdpWin32.cpp with Winsock 2.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One address of the server, with the text that names it in reports: "127.0.0.1:27960",
// "[::1]:27960".
struct ServerEndpoint {
  sockaddr_storage Address{};
  socklen_t Length = 0;
  std::string Text;
};

namespace udp {

#ifdef _WIN32
using NativeSocket = SOCKET;
inline const NativeSocket NoSocket = INVALID_SOCKET;
#else
using NativeSocket = int;
inline constexpr NativeSocket NoSocket = -1;
#endif

// What became of one send or receive.
enum class Outcome {
  Done,
  Nothing,  // nothing to receive now
  Refused,  // the address answered "port unreachable": nothing listens there
  Failed,   // any other error; the reason is given
};

// A UDP socket connected to one address, so that the system lets only datagrams from that address
// and port through, and reports "port unreachable" for it. Closed when destroyed.
class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket& operator=(Socket&&) = delete;

  // Opens the socket and connects it; false and the reason when either fails.
  bool Open(const ServerEndpoint& endpoint, std::string& problem);
  Outcome Send(std::string_view datagram, std::string& problem) const;
  // Takes one waiting datagram: its first buffer.size() bytes into `buffer`, its real size into
  // `size`, and the address it came from.
  Outcome Receive(std::string& buffer, std::size_t& size, sockaddr_storage& from, std::string& problem) const;

 private:
  friend bool Wait(const std::vector<const Socket*>&, std::chrono::milliseconds, std::vector<bool>&, std::string&);
  NativeSocket FHandle = NoSocket;
};

// Waits at most `timeout` until one of the sockets has a datagram or an error to report, and
// marks which ones in `ready`. False and the reason when waiting itself fails.
bool Wait(const std::vector<const Socket*>& sockets, std::chrono::milliseconds timeout, std::vector<bool>& ready,
          std::string& problem);

// The IPv4 and IPv6 addresses of HOST and PORT (a number), in the resolver's order, without
// repeats and at most `limit` of them; none and the reason when the name does not resolve.
std::vector<ServerEndpoint> Resolve(const std::string& host, const std::string& port, std::size_t limit,
                                    std::string& problem);

// Whether two addresses are the same address and port.
bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b);

// Whether the text is an IPv6 address in its numeric form.
bool IsIpv6Address(const std::string& text);

}  // namespace udp
}  // namespace cli
