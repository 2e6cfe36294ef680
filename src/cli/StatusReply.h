#pragma once
// Reading what a game server sends back to the engine's connectionless requests: the status
// reply (the server's public settings as a `\key\value` info string) and the `print` reply to a
// console command. A reply is untrusted bytes from the network, so this reader only looks at
// them: it does no I/O, keeps nothing but the few values that it returns, and refuses anything
// it cannot read whole rather than guessing. The dmflags value is read with the window's value
// rules, narrowed to what a server writes: plain decimal digits, no blanks, no hexadecimal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Flags.h"

namespace cli {

// The engine never sends a message longer than this, so a larger datagram is not a reply.
inline constexpr std::size_t MaxReplySize = 16384;

// Every connectionless datagram starts with these four bytes.
inline constexpr std::string_view ConnectionlessPrefix = "\xff\xff\xff\xff";

// The two heads a status reply comes with: engines that answer `getstatus` write
// `statusResponse`, the older family that answers `status` writes `print`.
enum class ReplyKind { StatusResponse, Print };

// Why a datagram gives no usable dmflags value.
enum class ReplyProblem {
  None,
  TooLarge,            // longer than MaxReplySize
  NotConnectionless,   // does not start with ConnectionlessPrefix
  UnknownHead,         // neither `statusResponse` nor `print` after the prefix
  CutShort,            // the info string has no line end after it, so it may be cut short
  NoInfoString,        // the first line after the head is empty or does not start with `\`
  MalformedInfo,       // a key without a value, or an empty key
  NoDmflags,           // the info string has no dmflags key
  ConflictingDmflags,  // dmflags appears twice with different values
  BadDmflags,          // the dmflags value is not one the value rules accept; see ValueProblem
};

struct StatusReply {
  ReplyProblem Problem = ReplyProblem::None;
  ReplyKind Kind = ReplyKind::StatusResponse;
  // For BadDmflags: what is wrong with DmflagsText.
  flags::FlagValueProblem ValueProblem = flags::FlagValueProblem::None;
  // The value as the server wrote it; for ConflictingDmflags the first of the two.
  std::string DmflagsText;
  // For ConflictingDmflags: the second, different text.
  std::string OtherDmflagsText;
  // The value read from DmflagsText; 0 unless Problem is None.
  std::int32_t Dmflags = 0;
  // The server's name (`sv_hostname`, or `hostname` on older engines) and map (`mapname`), when
  // the reply has them; the first occurrence counts, as it does for the engine itself.
  std::optional<std::string> Hostname;
  std::optional<std::string> Map;
  // The `challenge` the server echoes from a `getstatus CHALLENGE` request, when the reply has one.
  std::optional<std::string> Challenge;
};

// Reads a status reply. Keys are matched without regard to ASCII case, as the engine matches
// console variable names; a dmflags key repeated with the same text is accepted.
StatusReply ReadStatusReply(std::string_view datagram);

// A short English reason for messages, without the server's text; empty for None.
std::string_view DescribeReplyProblem(ReplyProblem problem);

// Whether a reply answers a status request: nothing when it does, or why not. A reply whose info
// string cannot be read whole answers nothing, since nothing in it can be trusted. A
// `statusResponse` answers only when it echoes `challenge`, the fresh one sent with `getstatus`,
// so that no datagram sent without seeing the request can pass for the answer. A `print` reply
// answers only when `status` was asked (`printAsked`); that older request carries no challenge.
// A reply that answers may still hold no usable dmflags value: its Problem says so.
std::optional<std::string_view> WhyNoAnswer(const StatusReply& reply, std::string_view challenge, bool printAsked);

// Reads a dmflags value as a server writes it: decimal digits only, then the value rules (so
// leading zeros are fine, a too large value is refused). A "-" before digits is refused too: as
// Negative before a number other than zero, and as NotANumber in "-0". Gives None and stores the
// value, or the problem; a text of any other shape is NotANumber.
flags::FlagValueProblem ReadServerFlagValue(std::string_view text, std::int32_t& value);

// The text of a `print` reply (what follows `print` and its line end), or nothing when the
// datagram is not one. Engines answer a console command sent with its password this way.
std::optional<std::string_view> ReadPrintReply(std::string_view datagram);

// Whether the text of a print reply says that the server refused the password, in the words
// the engines use ("Bad rconpassword.", "Bad rcon_password.", "No rconpassword set on the
// server."). Only the message depends on it; whether a change took is read back from the server.
bool SaysPasswordRefused(std::string_view text);

}  // namespace cli
