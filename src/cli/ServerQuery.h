#pragma once
// Talking to a game server the way the engine's own clients do: one UDP datagram out, one
// datagram back. The server is named as HOST[:PORT]; the name goes through the resolver, so
// host names, IPv4 and IPv6 addresses all work. Each exchange opens fresh sockets connected to
// the server's addresses, so that only a datagram from an address and port that was asked is
// taken as the answer, and a late answer to an earlier exchange can never be mistaken for the
// answer to this one. Waiting is bounded: a fixed number of tries, each with its own timeout.
// Whether a datagram answers the request is for the caller to say; a datagram that does not is
// passed over and the waiting goes on. The socket calls themselves are in Udp.h.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Udp.h"

namespace cli {

// The port of a server that was named without one: the engine's own default.
inline constexpr std::string_view DefaultServerPort = "27960";

struct ServerName {
  std::string Host;
  std::string Port;
};

// Splits HOST[:PORT]. An IPv6 address with a port is written in brackets, "[::1]:27960"; a
// bare IPv6 address ("::1") takes the default port. Gives nothing, and the reason, for an empty
// host, a host with blanks or control characters, or a port that is not 1 to 65535; and for an
// IPv6 address with a port but no brackets ("::1:27984"), with the way to write it.
std::optional<ServerName> SplitServerName(std::string_view text, std::string& problem);

// A name may resolve to both an IPv6 and an IPv4 address while the server listens on one of
// them; all of them are asked at once, up to this many.
inline constexpr std::size_t MaxEndpoints = 4;

// The addresses of the server, in the resolver's order, or none and the reason.
std::vector<ServerEndpoint> ResolveServer(const ServerName& name, std::string& problem);

struct ExchangeSettings {
  std::chrono::milliseconds Timeout{1500};  // how long each try waits for an answer
  int Retries = 2;                          // tries after the first
};

inline constexpr std::chrono::milliseconds DefaultTimeout{1500};
inline constexpr int DefaultRetries = 2;

// Whether a datagram is an answer to the requests: nothing when it is, or why it is not. `tries`
// is how many tries have gone out, since the later tries may ask more than the first.
using AnswerCheck = std::function<std::optional<std::string>(std::string_view datagram, int tries)>;

// The datagrams that each try sends to every address: the first try may send other requests
// than the later ones (a query starts with one form and adds another when it brings no answer).
struct Requests {
  std::vector<std::string_view> FirstTry;
  std::vector<std::string_view> LaterTries;
  AnswerCheck IsAnswer;
};

struct ExchangeResult {
  bool Answered = false;
  bool Unreachable = false;  // every address answered "port unreachable", so no more tries were made
  std::size_t Endpoint = 0;  // the index of the address that answered
  std::string Reply;         // the answer, at most MaxReplySize bytes
  int Tries = 0;             // how many tries were made
  std::string Trouble;       // what went wrong on the way, and what was passed over, for the message
};

// Sends the requests and gives the first datagram from one of the endpoints that IsAnswer takes.
// A datagram larger than MaxReplySize, or one that IsAnswer refuses, is passed over with a note
// in Trouble; the try still waits until its timeout. An address that answers "port unreachable"
// is asked no more, and when every address has, the exchange ends at once.
ExchangeResult Exchange(const std::vector<ServerEndpoint>& endpoints, const Requests& requests,
                        const ExchangeSettings& settings);

}  // namespace cli
