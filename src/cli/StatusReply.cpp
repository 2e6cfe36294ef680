/*
 * Reads the datagrams a game server sends back and judges them. A status reply loses its prefix
 * and head, its first line is walked as key and value pairs, and the dmflags text among them
 * becomes a number only after strict checks. The result records the first problem met along with
 * whatever was read before it, and a separate step decides from that whether the datagram answers
 * the request at all. Plain print replies, such as those to a console command, take a shorter path
 * that yields just their text.
 */
#include "StatusReply.h"

namespace cli {
namespace {

// The line end is part of each head, so a longer word that merely begins the same way does not
// match.
constexpr std::string_view StatusResponseHead = "statusResponse\n";
constexpr std::string_view PrintHead = "print\n";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Keys compare without regard to ASCII case, so "DMFlags" is found as "dmflags"; other bytes must
// match exactly.
bool SameKey(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (LowerAscii(key[i]) != LowerAscii(name[i])) return false;
  }
  return true;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view piece) {
  if (piece.size() > text.size()) return false;
  for (std::size_t start = 0; start + piece.size() <= text.size(); ++start) {
    if (SameKey(text.substr(start, piece.size()), piece)) return true;
  }
  return false;
}

// For refusals before the kind of reply is known; every other field keeps its default.
StatusReply Refuse(ReplyProblem problem) {
  StatusReply reply;
  reply.Problem = problem;
  return reply;
}

// What the pairs of an info string hold for this program. The pairs are walked once; only the
// keys of interest are copied out.
struct InfoValues {
  // These are views into the datagram, so they must be copied before its buffer goes away. An
  // absent key stays unset, which differs from a key with an empty value.
  std::optional<std::string_view> Dmflags;
  std::optional<std::string_view> ConflictingDmflags;
  std::optional<std::string_view> ServerHostname;
  std::optional<std::string_view> Hostname;
  std::optional<std::string_view> Map;
  std::optional<std::string_view> Challenge;
};

// The info string is `\key\value` repeated; `info` holds it without its leading backslash.
// Gives false for a key without a value or an empty key: a damaged string is not read in part.
bool ReadPairs(std::string_view info, InfoValues& values) {
  // For `dmflags\16\mapname\x` the first round takes "dmflags" and "16" and leaves `mapname\x`. A
  // trailing backslash leaves an empty rest, which has no key and makes the whole string fail. An
  // empty value is allowed.
  while (true) {
    const std::size_t keyEnd = info.find('\\');
    if (keyEnd == std::string_view::npos || keyEnd == 0) return false;
    const std::string_view key = info.substr(0, keyEnd);
    info.remove_prefix(keyEnd + 1);
    const std::size_t valueEnd = info.find('\\');
    // For the last pair valueEnd is npos, and substr then takes all that is left.
    const std::string_view value = info.substr(0, valueEnd);

    if (SameKey(key, "dmflags")) {
      if (!values.Dmflags) {
        // The first value stands and a plain repeat is harmless. The comparison is of text, so
        // "16" and "016" count as a conflict.
        values.Dmflags = value;
      } else if (*values.Dmflags != value && !values.ConflictingDmflags) {
        values.ConflictingDmflags = value;
      }
    } else if (SameKey(key, "sv_hostname")) {
      if (!values.ServerHostname) values.ServerHostname = value;
    } else if (SameKey(key, "hostname")) {
      if (!values.Hostname) values.Hostname = value;
    } else if (SameKey(key, "mapname")) {
      if (!values.Map) values.Map = value;
    } else if (SameKey(key, "challenge")) {
      if (!values.Challenge) values.Challenge = value;
    }

    if (valueEnd == std::string_view::npos) return true;
    info.remove_prefix(valueEnd + 1);
  }
}

}  // namespace

// Stricter than the rules for typed values: "0x10", "+16" and "16 " are all NotANumber here. The
// range is left to the shared value rules, and `value` is written only when the result is None.
flags::FlagValueProblem ReadServerFlagValue(std::string_view text, std::int32_t& value) {
  if (text.empty()) return flags::FlagValueProblem::Empty;
  const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
  if (digits.empty()) return flags::FlagValueProblem::NotANumber;
  for (char c : digits) {
    if (c < '0' || c > '9') return flags::FlagValueProblem::NotANumber;
  }
  // "-0" is zero to the value rules, but no server writes its value so: it is not digits only.
  if (text.front() == '-' && digits.find_first_not_of('0') == std::string_view::npos) {
    return flags::FlagValueProblem::NotANumber;
  }
  // Only digits and at most a leading minus are left, so the value rules read exactly the
  // decimal number that the engine itself would hold.
  const flags::FlagValueProblem problem = flags::ExplainFlagValue(text);
  if (problem == flags::FlagValueProblem::None) value = flags::ParseFlagValue(text);
  return problem;
}

// The checks run from the outside in, and each later failure returns what has been read so far.
// Host name and map are filled in before dmflags is looked at, so a report can still name a server
// whose dmflags is missing or unreadable.
StatusReply ReadStatusReply(std::string_view datagram) {
  if (datagram.size() > MaxReplySize) return Refuse(ReplyProblem::TooLarge);
  if (!datagram.starts_with(ConnectionlessPrefix)) return Refuse(ReplyProblem::NotConnectionless);
  datagram.remove_prefix(ConnectionlessPrefix.size());

  StatusReply reply;
  if (datagram.starts_with(StatusResponseHead)) {
    reply.Kind = ReplyKind::StatusResponse;
    datagram.remove_prefix(StatusResponseHead.size());
  } else if (datagram.starts_with(PrintHead)) {
    reply.Kind = ReplyKind::Print;
    datagram.remove_prefix(PrintHead.size());
  } else {
    return Refuse(ReplyProblem::UnknownHead);
  }

  // Both families end the info string with a line end before the list of players; without it
  // the last value may be cut in the middle, and a cut number is a different number.
  const std::size_t lineEnd = datagram.find('\n');
  const std::string_view info = datagram.substr(0, lineEnd);
  // Tested before the missing line end, so that a print reply with an ordinary message is
  // NoInfoString and not CutShort.
  if (info.empty() || info.front() != '\\') {
    reply.Problem = ReplyProblem::NoInfoString;
    return reply;
  }
  // A value of 16384 cut after three digits would otherwise read as a valid 163.
  if (lineEnd == std::string_view::npos) {
    reply.Problem = ReplyProblem::CutShort;
    return reply;
  }

  InfoValues values;
  // The leading backslash was checked above, so dropping one character is within bounds; a lone
  // backslash then fails as malformed.
  if (!ReadPairs(info.substr(1), values)) {
    reply.Problem = ReplyProblem::MalformedInfo;
    return reply;
  }
  // sv_hostname wins over hostname whichever comes first in the string.
  if (values.ServerHostname) {
    reply.Hostname = std::string(*values.ServerHostname);
  } else if (values.Hostname) {
    reply.Hostname = std::string(*values.Hostname);
  }
  if (values.Map) reply.Map = std::string(*values.Map);
  if (values.Challenge) reply.Challenge = std::string(*values.Challenge);

  if (!values.Dmflags) {
    reply.Problem = ReplyProblem::NoDmflags;
    return reply;
  }
  reply.DmflagsText = std::string(*values.Dmflags);
  // Neither value is preferred: both texts are kept for the message and Dmflags stays unset.
  if (values.ConflictingDmflags) {
    reply.Problem = ReplyProblem::ConflictingDmflags;
    reply.OtherDmflagsText = std::string(*values.ConflictingDmflags);
    return reply;
  }
  // Kept apart from the reply until the reading succeeds, so a failed one never shows up as a
  // value of 0.
  std::int32_t value = 0;
  reply.ValueProblem = ReadServerFlagValue(reply.DmflagsText, value);
  if (reply.ValueProblem != flags::FlagValueProblem::None) {
    reply.Problem = ReplyProblem::BadDmflags;
    return reply;
  }
  reply.Dmflags = value;
  return reply;
}

// The texts are literals, so the views stay valid after the reply is gone and WhyNoAnswer can pass
// them on.
std::string_view DescribeReplyProblem(ReplyProblem problem) {
  switch (problem) {
    case ReplyProblem::None:
      return {};
    case ReplyProblem::TooLarge:
      return "the reply is larger than any reply of the game's protocol";
    case ReplyProblem::NotConnectionless:
      return "the reply does not start with four 0xFF bytes";
    case ReplyProblem::UnknownHead:
      return "the reply is neither a status response nor a print reply";
    case ReplyProblem::CutShort:
      return "the reply ends inside its info string (cut short?)";
    case ReplyProblem::NoInfoString:
      return "the reply holds no info string";
    case ReplyProblem::MalformedInfo:
      return "the info string has a key without a value or an empty key";
    case ReplyProblem::NoDmflags:
      return "the reply has no dmflags";
    case ReplyProblem::ConflictingDmflags:
      return "the reply gives dmflags twice with different values";
    case ReplyProblem::BadDmflags:
      return "the server's dmflags cannot be read";
  }
  return {};
}

std::optional<std::string_view> WhyNoAnswer(const StatusReply& reply, std::string_view challenge, bool printAsked) {
  switch (reply.Problem) {
    case ReplyProblem::TooLarge:
    case ReplyProblem::NotConnectionless:
    case ReplyProblem::UnknownHead:
    case ReplyProblem::CutShort:
    case ReplyProblem::NoInfoString:
    case ReplyProblem::MalformedInfo:
      return DescribeReplyProblem(reply.Problem);
    // Trouble with dmflags alone still makes this the server's answer: the waiting should end and
    // the problem be reported, as asking again would not be a matter of a stray datagram.
    case ReplyProblem::None:
    case ReplyProblem::NoDmflags:
    case ReplyProblem::ConflictingDmflags:
    case ReplyProblem::BadDmflags:
      break;
  }
  // A print reply is accepted without looking at a challenge; having asked for one is the only
  // condition.
  if (reply.Kind == ReplyKind::Print) {
    if (!printAsked) return "a print reply, but only getstatus was asked";
    return std::nullopt;
  }
  if (!reply.Challenge) return "the status reply echoes no challenge";
  // Unlike the keys, the challenge must match exactly, case included.
  if (*reply.Challenge != challenge) return "the status reply echoes another challenge than the one sent";
  return std::nullopt;
}

// A head with nothing after it gives an empty text, which is distinct from nothing, the result for
// any other datagram. The view points into the caller's datagram.
std::optional<std::string_view> ReadPrintReply(std::string_view datagram) {
  if (datagram.size() > MaxReplySize || !datagram.starts_with(ConnectionlessPrefix)) return std::nullopt;
  datagram.remove_prefix(ConnectionlessPrefix.size());
  if (!datagram.starts_with(PrintHead)) return std::nullopt;
  return datagram.substr(PrintHead.size());
}

// The phrases may stand anywhere in the text and in any case, so "Bad rconpassword." matches the
// first.
bool SaysPasswordRefused(std::string_view text) {
  return ContainsIgnoringCase(text, "bad rconpassword") || ContainsIgnoringCase(text, "bad rcon_password") ||
         ContainsIgnoringCase(text, "no rconpassword set");
}

}  // namespace cli
