#include "ServerQuery.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "StatusReply.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// A socket that is closed on every way out of an exchange.
class Socket {
 public:
  explicit Socket(int fd) : Fd(fd) {}
  ~Socket() {
    if (Fd >= 0) close(Fd);
  }
  Socket(Socket&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket& operator=(Socket&&) = delete;
  int Fd;
};

bool IsPortText(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

std::string EndpointText(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  return address->sa_family == AF_INET6 ? "[" + std::string(host) + "]:" + port : std::string(host) + ":" + port;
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

void Note(std::string& trouble, std::string_view what) {
  if (trouble.find(what) != std::string::npos) return;
  if (!trouble.empty()) trouble += "; ";
  trouble += what;
}

std::string ErrorText(int error) {
  if (error == ECONNREFUSED) return "port unreachable: nothing listens there";
  return strerror(error);
}

}  // namespace

std::optional<ServerName> SplitServerName(std::string_view text, std::string& problem) {
  ServerName name;
  std::string_view port = DefaultServerPort;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      problem = "the IPv6 address has no closing ']'";
      return std::nullopt;
    }
    name.Host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        problem = "only ':PORT' may follow the ']'";
        return std::nullopt;
      }
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = text.find(':');
             colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    name.Host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  } else {
    // No colon, or several: a bare IPv6 address, which takes the default port.
    name.Host = std::string(text);
  }
  if (name.Host.empty()) {
    problem = "the host is empty";
    return std::nullopt;
  }
  for (char c : name.Host) {
    if (static_cast<unsigned char>(c) <= 32 || c == 127) {
      problem = "the host holds a blank or a control character";
      return std::nullopt;
    }
  }
  if (!IsPortText(port)) {
    problem = "the port is not a number from 1 to 65535";
    return std::nullopt;
  }
  name.Port = std::string(port);
  return name;
}

std::vector<ServerEndpoint> ResolveServer(const ServerName& name, std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(name.Host.c_str(), name.Port.c_str(), &hints, &found);
  if (status != 0) {
    problem = status == EAI_SYSTEM ? strerror(errno) : gai_strerror(status);
    return {};
  }
  std::vector<ServerEndpoint> endpoints;
  for (const addrinfo* entry = found; entry != nullptr && endpoints.size() < MaxEndpoints; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ServerEndpoint endpoint;
    std::memcpy(&endpoint.Address, entry->ai_addr, entry->ai_addrlen);
    endpoint.Length = entry->ai_addrlen;
    const bool seen = std::any_of(endpoints.begin(), endpoints.end(), [&](const ServerEndpoint& other) {
      return SameAddress(other.Address, endpoint.Address);
    });
    if (seen) continue;
    endpoint.Text = EndpointText(entry->ai_addr, entry->ai_addrlen);
    endpoints.push_back(std::move(endpoint));
  }
  freeaddrinfo(found);
  if (endpoints.empty()) problem = "the name has no IPv4 or IPv6 address";
  return endpoints;
}

ExchangeResult Exchange(const std::vector<ServerEndpoint>& endpoints, const Requests& requests,
                        const ExchangeSettings& settings) {
  ExchangeResult result;
  std::vector<Socket> sockets;
  std::vector<std::size_t> socketEndpoint;
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    const ServerEndpoint& endpoint = endpoints[i];
    Socket socket(::socket(endpoint.Address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP));
    if (socket.Fd < 0 ||
        connect(socket.Fd, reinterpret_cast<const sockaddr*>(&endpoint.Address), endpoint.Length) != 0) {
      Note(result.Trouble, endpoint.Text + ": " + strerror(errno));
      continue;
    }
    sockets.push_back(std::move(socket));
    socketEndpoint.push_back(i);
  }
  if (sockets.empty()) return result;

  // One buffer for every datagram: one byte more than a reply may have, so that a larger one
  // shows as larger; MSG_TRUNC gives its real size without reading the rest.
  std::string buffer(MaxReplySize + 1, '\0');
  for (int attempt = 0; attempt <= settings.Retries; ++attempt) {
    ++result.Tries;
    const std::vector<std::string_view>& datagrams = attempt == 0 ? requests.FirstTry : requests.LaterTries;
    for (const Socket& socket : sockets) {
      for (std::string_view datagram : datagrams) {
        // A port-unreachable report from an earlier try comes back on the next send
        // instead of the datagram going out, so the send is made a second time.
        for (int round = 0; round < 2; ++round) {
          if (send(socket.Fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) >= 0) break;
          Note(result.Trouble, ErrorText(errno));
          if (errno != ECONNREFUSED) break;
        }
      }
    }

    const Clock::time_point deadline = Clock::now() + settings.Timeout;
    std::vector<pollfd> waiting;
    for (const Socket& socket : sockets) waiting.push_back({socket.Fd, POLLIN, 0});
    while (true) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      const int ready = poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        Note(result.Trouble, strerror(errno));
        return result;
      }
      for (std::size_t k = 0; k < waiting.size(); ++k) {
        if (waiting[k].revents == 0) continue;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size = recvfrom(waiting[k].fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) {
          if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Note(result.Trouble, ErrorText(errno));
          continue;
        }
        // The connected socket already lets only the server's address and port through;
        // the comparison keeps that rule here in the open, whatever the platform does.
        const ServerEndpoint& endpoint = endpoints[socketEndpoint[k]];
        if (!SameAddress(from, endpoint.Address)) continue;
        result.Answered = true;
        result.Endpoint = socketEndpoint[k];
        result.ReplySize = static_cast<std::size_t>(size);
        result.Reply.assign(buffer.data(), std::min(buffer.size(), result.ReplySize));
        return result;
      }
    }
  }
  return result;
}

}  // namespace cli
