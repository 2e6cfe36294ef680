/*
 * Turns a typed server name into addresses and runs one bounded request-and-answer exchange with
 * them over UDP. The text is split and checked first, the host and port then go to the resolver,
 * and the resulting endpoints are what the exchange opens its sockets on. Within the exchange each
 * try sends to the sockets still in use and then waits, and the first datagram that passes the
 * checks ends it. Failures on the way do not throw here: they gather as short notes in the
 * result's Trouble, or come back as a problem text.
 */
#include "ServerQuery.h"

#include <algorithm>

#include "StatusReply.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// What a hostile sender can make an exchange note is bounded: a few different notes at most.
constexpr std::size_t MaxNotes = 4;

// Five characters at most keep the value at or below 99999, so the sum cannot overflow. Leading
// zeros pass ("00080" is 80), while "0", "+80" and "65536" do not.
bool IsPortText(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Repeats are dropped by a substring search, so a server that sends the same wrong datagram again
// adds nothing. The notes are counted by their separators: three notes hold two semicolons, 2 + 1
// is below 4, and a fourth is still taken; a fifth is not.
void Note(std::string& trouble, std::string_view what) {
  if (trouble.find(what) != std::string::npos) return;
  if (static_cast<std::size_t>(std::count(trouble.begin(), trouble.end(), ';')) + 1 >= MaxNotes && !trouble.empty()) {
    return;
  }
  if (!trouble.empty()) trouble += "; ";
  trouble += what;
}

constexpr std::string_view UnreachableText = "port unreachable: nothing listens there";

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
    // "[]" gives an empty host here, which the check further down refuses.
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
    // Exactly one colon parts host and port. "host:" leaves an empty port, which is refused below
    // and does not fall back to the default.
    name.Host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  } else {
    // No colon, or several: a bare IPv6 address, which takes the default port. When it is no
    // address, but would be one without a port at its end, the brackets were left out.
    name.Host = std::string(text);
    const std::size_t last = text.rfind(':');
    // The whole text is tried as an address first, since a short port also reads as an address
    // group: "::1:8080" is a valid IPv6 address and keeps the default port.
    if (last != std::string_view::npos && !udp::IsIpv6Address(name.Host) && IsPortText(text.substr(last + 1)) &&
        udp::IsIpv6Address(std::string(text.substr(0, last)))) {
      problem = "an IPv6 address with a port is written in brackets: [" + std::string(text.substr(0, last)) +
                "]:" + std::string(text.substr(last + 1));
      return std::nullopt;
    }
  }
  if (name.Host.empty()) {
    problem = "the host is empty";
    return std::nullopt;
  }
  for (char c : name.Host) {
    // The cast matters where char is signed: without it, bytes from 128 up would be negative and
    // count as control characters.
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
  return udp::Resolve(name.Host, name.Port, MaxEndpoints, problem);
}

ExchangeResult Exchange(const std::vector<ServerEndpoint>& endpoints, const Requests& requests,
                        const ExchangeSettings& settings) {
  ExchangeResult result;
  std::vector<udp::Socket> sockets;
  // Maps a socket's index to its endpoint's index. They differ once an address fails to open: if
  // endpoint 0 fails and endpoint 1 opens, socketEndpoint[0] is 1.
  std::vector<std::size_t> socketEndpoint;
  sockets.reserve(endpoints.size());
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    udp::Socket socket;
    std::string problem;
    if (!socket.Open(endpoints[i], problem)) {
      Note(result.Trouble, endpoints[i].Text + ": " + problem);
      continue;
    }
    sockets.push_back(std::move(socket));
    socketEndpoint.push_back(i);
  }
  if (sockets.empty()) return result;

  // A socket whose address answered "port unreachable" is asked no more.
  std::vector<bool> unreachable(sockets.size(), false);
  // Only opened sockets count towards Unreachable, so an address that failed to open does not keep
  // the exchange going.
  const auto noteUnreachable = [&](std::size_t k) {
    unreachable[k] = true;
    Note(result.Trouble, endpoints.size() == 1
                             ? std::string(UnreachableText)
                             : endpoints[socketEndpoint[k]].Text + ": " + std::string(UnreachableText));
    result.Unreachable = std::all_of(unreachable.begin(), unreachable.end(), [](bool u) { return u; });
  };

  // One buffer for every datagram: one byte more than a reply may have, so that a larger one
  // shows as larger.
  std::string buffer(MaxReplySize + 1, '\0');
  // Retries come on top of the first try: with 2 retries and 1500 ms each, a silent server is
  // given up after about 4500 ms.
  for (int attempt = 0; attempt <= settings.Retries; ++attempt) {
    ++result.Tries;
    const std::vector<std::string_view>& datagrams = attempt == 0 ? requests.FirstTry : requests.LaterTries;
    for (std::size_t k = 0; k < sockets.size(); ++k) {
      for (std::string_view datagram : datagrams) {
        // Checked before each datagram, because the send just before may have marked this socket
        // unreachable.
        if (unreachable[k]) break;
        std::string problem;
        const udp::Outcome sent = sockets[k].Send(datagram, problem);
        if (sent == udp::Outcome::Refused) noteUnreachable(k);
        if (sent == udp::Outcome::Failed) Note(result.Trouble, problem);
      }
    }
    // Past this point at least one socket is still in use, so the list handed to Wait is never
    // empty.
    if (result.Unreachable) return result;

    // Fixed once per try, so datagrams that are passed over cannot stretch the waiting.
    const Clock::time_point deadline = Clock::now() + settings.Timeout;
    while (true) {
      // Rounded up: a rest of 0.4 ms waits 1 ms, where cutting it to 0 would end the try early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      std::vector<const udp::Socket*> waiting;
      std::vector<std::size_t> waitingIndex;
      for (std::size_t k = 0; k < sockets.size(); ++k) {
        if (unreachable[k]) continue;
        waiting.push_back(&sockets[k]);
        waitingIndex.push_back(k);
      }
      std::vector<bool> ready;
      std::string problem;
      if (!udp::Wait(waiting, left, ready, problem)) {
        Note(result.Trouble, problem);
        return result;
      }
      for (std::size_t w = 0; w < waiting.size(); ++w) {
        if (!ready[w]) continue;
        const std::size_t k = waitingIndex[w];
        sockaddr_storage from{};
        std::size_t size = 0;
        const udp::Outcome received = sockets[k].Receive(buffer, size, from, problem);
        if (received == udp::Outcome::Refused) {
          noteUnreachable(k);
          if (result.Unreachable) return result;
          continue;
        }
        if (received == udp::Outcome::Failed) Note(result.Trouble, problem);
        if (received != udp::Outcome::Done) continue;
        // The connected socket already lets only the server's address and port through;
        // the comparison keeps that rule here in the open, whatever the platform does.
        const ServerEndpoint& endpoint = endpoints[socketEndpoint[k]];
        if (!udp::SameAddress(from, endpoint.Address)) continue;
        if (size > MaxReplySize) {
          Note(result.Trouble, "passed over a datagram of " + std::to_string(size) +
                                   " bytes, larger than any reply of the game's protocol (" +
                                   std::to_string(MaxReplySize) + " at most)");
          continue;
        }
        const std::string_view datagram(buffer.data(), size);
        // Without an IsAnswer, any datagram that got this far is the answer. Tries is already 1
        // during the first try, so a value above 1 tells the check that LaterTries have gone out.
        if (requests.IsAnswer) {
          if (const std::optional<std::string> why = requests.IsAnswer(datagram, result.Tries)) {
            Note(result.Trouble, "passed over a datagram that is no answer: " + *why);
            continue;
          }
        }
        result.Answered = true;
        // Given as an index into the caller's endpoints, not into the local sockets.
        result.Endpoint = socketEndpoint[k];
        result.Reply.assign(datagram);
        return result;
      }
    }
  }
  return result;
}

}  // namespace cli
