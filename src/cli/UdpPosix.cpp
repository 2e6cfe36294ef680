/*
 * Carries datagrams between this program and the addresses of one server. Resolve turns a name
 * into endpoints, Open connects one socket to each endpoint it is given, and after Send the caller
 * alternates Wait and Receive. The sockets are non-blocking, so waiting for a reply happens in
 * Wait and not in Receive. An endpoint where nothing listens shows up as Refused from a later Send
 * or Receive, not from Open.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Udp.h"

namespace cli::udp {
namespace {

// The numeric flags keep this from asking the resolver for names. The brackets set the colons of
// an IPv6 address apart from the one before the port. An address that cannot be formatted becomes
// "?" and stays usable.
std::string EndpointText(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  // Built by appending: GCC 12 warns wrongly (-Wrestrict) about "[" + std::string&&.
  std::string text;
  if (address->sa_family == AF_INET6) {
    text += '[';
    text += host;
    text += ']';
  } else {
    text += host;
  }
  text += ':';
  text += port;
  return text;
}

}  // namespace

Socket::~Socket() {
  if (FHandle >= 0) close(FHandle);
}

// The source gives up its handle, so that just one of the two objects closes it.
Socket::Socket(Socket&& other) noexcept : FHandle(other.FHandle) { other.FHandle = -1; }

// Meant for a socket that is not open yet, since the old handle is overwritten without being
// closed. When connect fails the handle stays in the object, and the destructor closes it.
bool Socket::Open(const ServerEndpoint& endpoint, std::string& problem) {
  FHandle = socket(endpoint.Address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (FHandle < 0 || connect(FHandle, reinterpret_cast<const sockaddr*>(&endpoint.Address), endpoint.Length) != 0) {
    problem = strerror(errno);
    return false;
  }
  return true;
}

Outcome Socket::Send(std::string_view datagram, std::string& problem) const {
  if (send(FHandle, datagram.data(), datagram.size(), MSG_NOSIGNAL) >= 0) return Outcome::Done;
  // The system reports an earlier datagram's "port unreachable" on the next call, so this may be
  // about a previous send.
  if (errno == ECONNREFUSED) return Outcome::Refused;
  problem = strerror(errno);
  return Outcome::Failed;
}

// The caller sizes `buffer` beforehand, and it is not shrunk to the datagram. With a buffer of
// 16384 bytes and a datagram of 20000, `size` is 20000, so it must be compared with the buffer
// before it is used as a length. An empty datagram is Done with size 0.
Outcome Socket::Receive(std::string& buffer, std::size_t& size, sockaddr_storage& from, std::string& problem) const {
  socklen_t fromLength = sizeof from;
  // MSG_TRUNC gives the real size of a datagram larger than the buffer without reading the rest.
  const ssize_t got = recvfrom(FHandle, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (got >= 0) {
    size = static_cast<std::size_t>(got);
    return Outcome::Done;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Outcome::Nothing;
  if (errno == ECONNREFUSED) return Outcome::Refused;
  problem = strerror(errno);
  return Outcome::Failed;
}

bool Wait(const std::vector<const Socket*>& sockets, std::chrono::milliseconds timeout, std::vector<bool>& ready,
          std::string& problem) {
  std::vector<pollfd> waiting;
  for (const Socket* socket : sockets) waiting.push_back({socket->FHandle, POLLIN, 0});
  ready.assign(sockets.size(), false);
  const int count = poll(waiting.data(), waiting.size(), static_cast<int>(timeout.count()));
  // A signal looks like a timeout with nothing ready, so the caller has to work out the time left
  // before waiting again.
  if (count < 0 && errno == EINTR) return true;
  if (count < 0) {
    problem = strerror(errno);
    return false;
  }
  // Entries match `sockets` by position. Any event counts, not just POLLIN, so a socket with a
  // pending error is marked too and Receive can fetch that error.
  for (std::size_t i = 0; i < waiting.size(); ++i) ready[i] = waiting[i].revents != 0;
  return true;
}

std::vector<ServerEndpoint> Resolve(const std::string& host, const std::string& port, std::size_t limit,
                                    std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (status != 0) {
    // EAI_SYSTEM means that the real reason is in errno; the other codes have their own texts.
    problem = status == EAI_SYSTEM ? strerror(errno) : gai_strerror(status);
    return {};
  }
  std::vector<ServerEndpoint> endpoints;
  for (const addrinfo* entry = found; entry != nullptr && endpoints.size() < limit; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    // Guards the copy below, which writes into a fixed-size sockaddr_storage.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ServerEndpoint endpoint;
    std::memcpy(&endpoint.Address, entry->ai_addr, entry->ai_addrlen);
    endpoint.Length = entry->ai_addrlen;
    // Repeats are dropped before they are stored, so they do not use up `limit`: with a limit of
    // 2, the results A, A, B give A and B.
    const bool seen = std::any_of(endpoints.begin(), endpoints.end(), [&](const ServerEndpoint& other) {
      return SameAddress(other.Address, endpoint.Address);
    });
    if (seen) continue;
    endpoint.Text = EndpointText(entry->ai_addr, entry->ai_addrlen);
    endpoints.push_back(std::move(endpoint));
  }
  freeaddrinfo(found);
  // Reached when the lookup succeeded but the loop kept no entry.
  if (endpoints.empty()) problem = "the name has no IPv4 or IPv6 address";
  return endpoints;
}

}  // namespace cli::udp
