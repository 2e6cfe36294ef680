#pragma once
// Talking to a game server the way the engine's own clients do: one UDP datagram out, one
// datagram back. The server is named as HOST[:PORT]; the name goes through the resolver, so
// host names, IPv4 and IPv6 addresses all work. Each exchange opens fresh sockets connected to
// the server's addresses, so that only a datagram from an address and port that was asked is
// taken as the answer, and a late answer to an earlier exchange can never be mistaken for the
// answer to this one. Waiting is bounded: a fixed number of tries, each with its own timeout.
// What the answer means is for StatusReply to read; nothing here looks inside it.

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The port of a server that was named without one: the engine's own default.
inline constexpr std::string_view DefaultServerPort = "27960";

struct ServerName {
  std::string Host;
  std::string Port;
};

// Splits HOST[:PORT]. An IPv6 address with a port is written in brackets, "[::1]:27960"; a
// bare IPv6 address ("::1") takes the default port. Gives nothing, and the reason, for an empty
// host, a host with blanks or control characters, or a port that is not 1 to 65535.
std::optional<ServerName> SplitServerName(std::string_view text, std::string& problem);

// One address of the server, with the text that names it in reports: "127.0.0.1:27960",
// "[::1]:27960".
struct ServerEndpoint {
  sockaddr_storage Address{};
  socklen_t Length = 0;
  std::string Text;
};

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

// The datagrams that each try sends to every address: the first try may send other requests
// than the later ones (a query starts with one form and adds another when it brings no answer).
struct Requests {
  std::vector<std::string_view> FirstTry;
  std::vector<std::string_view> LaterTries;
};

struct ExchangeResult {
  bool Answered = false;
  std::size_t Endpoint = 0;   // the index of the address that answered
  std::string Reply;          // the answer, cut after MaxReplySize + 1 bytes
  std::size_t ReplySize = 0;  // the answer's real size, which may be larger than Reply
  int Tries = 0;              // how many tries were made
  std::string Trouble;        // what went wrong on the way, for the message when nothing came
};

// Sends the requests and gives the first datagram that comes back from one of the endpoints.
ExchangeResult Exchange(const std::vector<ServerEndpoint>& endpoints, const Requests& requests,
                        const ExchangeSettings& settings);

}  // namespace cli
