// Fuzz target of the reader of a game server's replies. Every input is one datagram, as it could
// come from the network. It is checked against a second reading of the reply rules that lives
// only here and works differently on purpose (it splits the info string into a list first and
// reads the number digit by digit in 64 bits), and then for what callers rely on: a value that
// is read is a plain decimal the engine holds and formats back to itself; a reply rebuilt from
// what was read reads the same; and no reply cut before the end of its info string ever gives a
// value, so a cut datagram can never pass for a smaller number. The challenge a reply echoes is
// read the same way, and a reply answers a status request only when it echoes that request's
// challenge, however the rest of it reads.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StatusReply.h"

namespace {

using cli::ReplyProblem;
using flags::FlagValueProblem;

[[noreturn]] void Fail(const char* what, std::string_view datagram, long long got, long long expected) {
  std::fprintf(stderr, "statusreply_fuzz: %s\n  datagram (%zu bytes):", what, datagram.size());
  for (std::size_t i = 0; i < datagram.size() && i < 200; ++i) {
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(datagram[i]));
  }
  std::fprintf(stderr, "\n  got %lld, expected %lld\n", got, expected);
  std::abort();
}

void Check(bool ok, const char* what, std::string_view datagram, long long got = 0, long long expected = 0) {
  if (!ok) Fail(what, datagram, got, expected);
}

// What the second reading finds.
struct Reading {
  ReplyProblem Problem = ReplyProblem::None;
  FlagValueProblem ValueProblem = FlagValueProblem::None;
  std::int64_t Dmflags = 0;
  std::string DmflagsText;
  std::optional<std::string> Hostname;
  std::optional<std::string> Map;
  std::optional<std::string> Challenge;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

// Every piece between backslashes, empty ones included: "a\\b\\" gives "a", "b" and "".
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '\\') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

FlagValueProblem ReadNumber(const std::string& text, std::int64_t& value) {
  if (text.empty()) return FlagValueProblem::Empty;
  const bool negative = text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  if (first == text.size()) return FlagValueProblem::NotANumber;
  std::int64_t magnitude = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return FlagValueProblem::NotANumber;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > (std::int64_t{1} << 40)) magnitude = std::int64_t{1} << 40;
  }
  if (negative) {
    if (magnitude > 2147483648LL) return FlagValueProblem::OutOfRange;
    // A server writes digits only: "-0" is zero, but not written as a server writes it.
    if (magnitude != 0) return FlagValueProblem::Negative;
    return FlagValueProblem::NotANumber;
  }
  if (magnitude > 2147483647LL) return FlagValueProblem::OutOfRange;
  value = magnitude;
  return FlagValueProblem::None;
}

Reading ReadAgain(std::string_view datagram) {
  Reading reading;
  if (datagram.size() > cli::MaxReplySize) {
    reading.Problem = ReplyProblem::TooLarge;
    return reading;
  }
  if (datagram.size() < 4 || datagram.substr(0, 4) != "\xff\xff\xff\xff") {
    reading.Problem = ReplyProblem::NotConnectionless;
    return reading;
  }
  std::string rest(datagram.substr(4));
  if (rest.rfind("statusResponse\n", 0) == 0) {
    rest.erase(0, 15);
  } else if (rest.rfind("print\n", 0) == 0) {
    rest.erase(0, 6);
  } else {
    reading.Problem = ReplyProblem::UnknownHead;
    return reading;
  }
  const std::size_t end = rest.find('\n');
  const std::string line = rest.substr(0, end);
  if (line.empty() || line[0] != '\\') {
    reading.Problem = ReplyProblem::NoInfoString;
    return reading;
  }
  if (end == std::string::npos) {
    reading.Problem = ReplyProblem::CutShort;
    return reading;
  }
  const std::vector<std::string> pieces = Split(std::string_view(line).substr(1));
  if (pieces.size() % 2 != 0) {
    reading.Problem = ReplyProblem::MalformedInfo;
    return reading;
  }
  std::vector<std::string> dmflags;
  std::optional<std::string> serverHostname;
  std::optional<std::string> hostname;
  for (std::size_t i = 0; i < pieces.size(); i += 2) {
    if (pieces[i].empty()) {
      reading.Problem = ReplyProblem::MalformedInfo;
      return reading;
    }
    const std::string key = Lower(pieces[i]);
    if (key == "dmflags") dmflags.push_back(pieces[i + 1]);
    if (key == "sv_hostname" && !serverHostname) serverHostname = pieces[i + 1];
    if (key == "hostname" && !hostname) hostname = pieces[i + 1];
    if (key == "mapname" && !reading.Map) reading.Map = pieces[i + 1];
    if (key == "challenge" && !reading.Challenge) reading.Challenge = pieces[i + 1];
  }
  reading.Hostname = serverHostname ? serverHostname : hostname;
  if (dmflags.empty()) {
    reading.Problem = ReplyProblem::NoDmflags;
    return reading;
  }
  reading.DmflagsText = dmflags[0];
  for (const std::string& other : dmflags) {
    if (other != dmflags[0]) {
      reading.Problem = ReplyProblem::ConflictingDmflags;
      return reading;
    }
  }
  reading.ValueProblem = ReadNumber(dmflags[0], reading.Dmflags);
  if (reading.ValueProblem != FlagValueProblem::None) {
    reading.Problem = ReplyProblem::BadDmflags;
    reading.Dmflags = 0;
  }
  return reading;
}

// Whether the reply answers a status request, against what the second reading found: a reply
// that cannot be read whole answers nothing; a print reply answers only when `status` was asked;
// a status response only the request whose challenge it echoes, so never a challenge one byte
// longer or one that differs in a byte.
void CheckAnswer(const cli::StatusReply& reply, const Reading& reading, bool readWhole, std::string_view datagram) {
  const bool print = reply.Kind == cli::ReplyKind::Print;
  const std::string echoed = reading.Challenge.value_or("");
  for (const bool printAsked : {false, true}) {
    const bool answers = cli::WhyNoAnswer(reply, echoed, printAsked) == std::nullopt;
    const bool expected = readWhole && (print ? printAsked : reading.Challenge.has_value());
    Check(answers == expected, "whether the reply answers the challenge it echoes", datagram, answers, expected);
    if (readWhole && !print) {
      Check(cli::WhyNoAnswer(reply, echoed + "0", printAsked) != std::nullopt, "a longer challenge is not echoed",
            datagram);
      if (!echoed.empty()) {
        std::string other = echoed;
        other[0] = static_cast<char>(other[0] ^ 1);
        Check(cli::WhyNoAnswer(reply, other, printAsked) != std::nullopt, "another challenge is not echoed", datagram);
      }
    }
  }
}

void CheckDatagram(std::string_view datagram) {
  const cli::StatusReply reply = cli::ReadStatusReply(datagram);
  const Reading reading = ReadAgain(datagram);
  Check(reply.Problem == reading.Problem, "the problem differs from the second reading", datagram,
        static_cast<long long>(reply.Problem), static_cast<long long>(reading.Problem));
  Check(reply.ValueProblem == reading.ValueProblem, "the value problem differs from the second reading", datagram,
        static_cast<long long>(reply.ValueProblem), static_cast<long long>(reading.ValueProblem));
  Check(reply.Dmflags == reading.Dmflags, "the value differs from the second reading", datagram, reply.Dmflags,
        reading.Dmflags);
  Check(!cli::DescribeReplyProblem(reply.Problem).empty() == (reply.Problem != ReplyProblem::None),
        "every problem has a reason to show, and only a problem", datagram);
  if (reply.Problem == ReplyProblem::BadDmflags || reply.Problem == ReplyProblem::ConflictingDmflags ||
      reply.Problem == ReplyProblem::None) {
    Check(reply.DmflagsText == reading.DmflagsText, "the dmflags text differs from the second reading", datagram);
  }
  const bool readWhole = reply.Problem == ReplyProblem::None || reply.Problem == ReplyProblem::NoDmflags ||
                         reply.Problem == ReplyProblem::ConflictingDmflags || reply.Problem == ReplyProblem::BadDmflags;
  if (readWhole) {
    Check(reply.Challenge == reading.Challenge, "the challenge differs from the second reading", datagram);
  }
  CheckAnswer(reply, reading, readWhole, datagram);
  if (reply.Problem != ReplyProblem::None) {
    Check(reply.Dmflags == 0, "a refused reply gives no value", datagram, reply.Dmflags, 0);
    return;
  }
  Check(reply.Hostname == reading.Hostname, "the server's name differs from the second reading", datagram);
  Check(reply.Map == reading.Map, "the map differs from the second reading", datagram);

  // The value is a plain decimal that reads back from its own text.
  Check(reply.Dmflags >= 0, "a value that is read is never negative", datagram, reply.Dmflags, 0);
  const std::string formatted = flags::FormatFlagValue(reply.Dmflags);
  std::int32_t again = -1;
  Check(cli::ReadServerFlagValue(formatted, again) == FlagValueProblem::None && again == reply.Dmflags,
        "the value reads back from its decimal text", datagram, again, reply.Dmflags);

  // A reply rebuilt from what was read reads the same.
  std::string rebuilt =
      std::string(cli::ConnectionlessPrefix) + (reply.Kind == cli::ReplyKind::Print ? "print\n" : "statusResponse\n");
  if (reply.Hostname) rebuilt += "\\sv_hostname\\" + *reply.Hostname;
  if (reply.Map) rebuilt += "\\mapname\\" + *reply.Map;
  if (reply.Challenge) rebuilt += "\\challenge\\" + *reply.Challenge;
  rebuilt += "\\dmflags\\" + formatted + "\n";
  if (rebuilt.size() <= cli::MaxReplySize) {
    const cli::StatusReply second = cli::ReadStatusReply(rebuilt);
    Check(second.Problem == ReplyProblem::None && second.Dmflags == reply.Dmflags && second.Kind == reply.Kind &&
              second.Hostname == reply.Hostname && second.Map == reply.Map && second.Challenge == reply.Challenge,
          "a reply rebuilt from what was read reads the same", rebuilt, second.Dmflags, reply.Dmflags);
  }

  // Cut anywhere before the line end of the info string, the reply gives no value.
  const std::size_t infoEnd = datagram.find('\n', datagram.find('\n') + 1);
  const std::size_t step = infoEnd / 64 + 1;
  for (std::size_t cut = 0; cut < infoEnd; cut += step) {
    Check(cli::ReadStatusReply(datagram.substr(0, cut)).Problem != ReplyProblem::None,
          "a reply cut inside its info string is refused", datagram.substr(0, cut), static_cast<long long>(cut));
  }
}

void CheckPrint(std::string_view datagram) {
  const std::optional<std::string_view> text = cli::ReadPrintReply(datagram);
  if (!text) return;
  Check(std::string(cli::ConnectionlessPrefix) + "print\n" + std::string(*text) == datagram,
        "a print reply is the prefix, the head and the text", datagram);
  static_cast<void>(cli::SaysPasswordRefused(*text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  CheckDatagram(datagram);
  CheckPrint(datagram);
  // The same bytes behind each head, so the fuzzer reaches the info string of both at once.
  CheckDatagram(std::string(cli::ConnectionlessPrefix) + "statusResponse\n" + std::string(datagram));
  CheckDatagram(std::string(cli::ConnectionlessPrefix) + "print\n" + std::string(datagram));
  return 0;
}
