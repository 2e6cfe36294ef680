/*
 * Reads a server's dmflags over the network, and shows or applies a change to it. Options are
 * first gathered into a ServerRequest by SetServerOption, then checked together by
 * CheckServerOptions, and RunServerCommand acts on the result. A run validates the value and the
 * server name, takes the password if it will apply, resolves the addresses and asks for the
 * status; that reply is then shown as it is or turned into a Plan. A plan is either previewed or
 * sent, and a sent one is judged by asking the server again, not by its answer to the command.
 * Failures after the local checks travel as a Failure up to ServerRun::Fail, which reports them
 * and gives the exit status.
 */
#include "ServerCommands.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "Flags.h"
#include "RconPassword.h"
#include "ServerQuery.h"
#include "StatusReply.h"
#include "System.h"
#include "Text.h"
#include "TextQuoting.h"
#include "ValueReport.h"

namespace cli {
namespace {

constexpr std::string_view ProgramName = "dmflags";
constexpr int ExitDone = 0;
constexpr int ExitInvalid = 2;

// Both bounds are themselves allowed. SetServerOption spells them out as 0.05 and 60 in its
// message, so the two must change together.
constexpr std::chrono::milliseconds MinTimeout{50};
constexpr std::chrono::milliseconds MaxTimeout{60000};

// Seconds with at most three decimals, "1.5" or "2": the whole text or nothing.
std::optional<std::chrono::milliseconds> ReadSeconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most two whole digits keep the sum below 100 seconds, far from overflow, and more than
  // three decimals would be finer than a millisecond. ".5" is refused here for its empty whole
  // part, and "2." on the next line for its empty fraction.
  if (whole.empty() || whole.size() > 2 || fraction.size() > 3) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  long milliseconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    milliseconds = milliseconds * 10 + (c - '0');
  }
  milliseconds *= 1000;
  // The first decimal counts hundreds of milliseconds, the next tens, then ones. "1.5" gives 1000
  // + 5 * 100 = 1500, and "0.05" gives 0 + 0 * 100 + 5 * 10 = 50.
  long scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    milliseconds += (c - '0') * scale;
    scale /= 10;
  }
  return std::chrono::milliseconds(milliseconds);
}

std::string SecondsText(std::chrono::milliseconds time) {
  std::string text = std::to_string(time.count() / 1000);
  const long rest = static_cast<long>(time.count() % 1000);
  if (rest != 0) {
    // Adding 1000 and cutting off the leading 1 keeps the zeros right after the point: 50 becomes
    // "1050", then "050", then "05", so the text is "0.05 s". The loop that strips trailing zeros
    // stops in time because the rest is not zero.
    std::string digits = std::to_string(rest + 1000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text + " s";
}

// A text from the server inside a message: quoted, escaped and cut to a readable length.
std::string ShowServerText(std::string_view text) {
  // The limit counts the bytes as received. Quoting comes after the cut, so an escape sequence is
  // never cut in half, though the quoted text may be longer than this.
  constexpr std::size_t Shown = 80;
  if (text.size() <= Shown) return QuoteForMessage(text);
  return QuoteForMessage(text.substr(0, Shown)) + "...";
}

std::string_view TrimLineEnds(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// An exit status with its message. The message carries neither the program name nor a line end,
// since Fail adds both, and Apply may put words in front of it.
struct Failure {
  int Status;
  std::string Message;
};

// What a status query found: which address answered and what its reply holds.
struct ServerStatus {
  // An index into the list that was given to AskStatus. After a query of a shorter list, such as
  // the single target in Apply, it does not index ServerRun::Endpoints.
  std::size_t Endpoint = 0;
  StatusReply Reply;
};

// A fresh challenge for one status request: 128 random bits as hexadecimal digits, which the
// engine echoes unchanged (no character of it is one that the engine's info strings refuse).
std::optional<std::string> MakeChallenge() {
  unsigned char bytes[16];
  // Without random bytes there is no challenge at all, and AskStatus gives up before it sends
  // anything.
  if (!sys::RandomBytes(bytes, sizeof bytes)) return std::nullopt;
  constexpr std::string_view Digits = "0123456789abcdef";
  std::string challenge;
  for (unsigned char byte : bytes) {
    // The high half of the byte comes first, so 0xa7 becomes "a7" and the 16 bytes make 32 digits.
    challenge += Digits[byte >> 4];
    challenge += Digits[byte & 15];
  }
  return challenge;
}

// The requests of one status exchange and the rule for its answers.
struct StatusRequests {
  StatusRequests(StatusProtocol protocol, const std::string& challenge)
      : GetStatus(std::string(ConnectionlessPrefix) + "getstatus " + challenge),
        Status(std::string(ConnectionlessPrefix) + "status") {
    switch (protocol) {
      case StatusProtocol::GetStatus:
        Sent.FirstTry = {GetStatus};
        Sent.LaterTries = {GetStatus};
        break;
      case StatusProtocol::Status:
        Sent.FirstTry = {Status};
        Sent.LaterTries = {Status};
        break;
      case StatusProtocol::Auto:
        // Engines of the older family ignore `getstatus`; when it brings no answer, later tries
        // ask both ways, and whichever answer comes first is read.
        Sent.FirstTry = {GetStatus};
        Sent.LaterTries = {GetStatus, Status};
        break;
    }
    // Returns why a datagram does not count as the answer, or nothing to accept it. A print reply
    // is acceptable only once `status` has been asked: from the start for that protocol, and from
    // the second try for Auto, because LaterTries is what adds it. Protocol and challenge are
    // captured by value, since the check outlives the constructor's parameters.
    Sent.IsAnswer = [protocol, challenge](std::string_view datagram, int tries) -> std::optional<std::string> {
      const bool printAsked = protocol == StatusProtocol::Status || (protocol == StatusProtocol::Auto && tries >= 2);
      const std::optional<std::string_view> why = WhyNoAnswer(ReadStatusReply(datagram), challenge, printAsked);
      if (why) return std::string(*why);
      return std::nullopt;
    };
  }
  // A copy's Sent would still view the strings of the original and dangle once that is gone.
  // Deleting the copy operations also keeps the implicit moves from being declared.
  StatusRequests(const StatusRequests&) = delete;
  StatusRequests& operator=(const StatusRequests&) = delete;
  // Sent holds views of these two.
  const std::string GetStatus;
  const std::string Status;
  Requests Sent;
};

// Words a failed exchange according to how far it got: nothing sent, every address unreachable, or
// no usable answer after all tries. A single address is named directly; with several, the name the
// user gave comes first and the addresses follow in brackets. Two tries of 1500 ms end in "after 2
// tries of 1.5 s each".
std::string NoAnswerMessage(std::string_view name, const std::vector<ServerEndpoint>& endpoints,
                            const ExchangeResult& exchange, const ExchangeSettings& settings) {
  const std::string asked = endpoints.size() == 1 ? endpoints.front().Text : std::string(name);
  // No socket could be opened or connected, so nothing was sent at all.
  if (exchange.Tries == 0) return "cannot reach " + asked + ": " + exchange.Trouble;
  std::string message = "no answer from " + asked;
  if (endpoints.size() > 1) {
    message += " (";
    for (std::size_t i = 0; i < endpoints.size(); ++i) message += (i == 0 ? "" : ", ") + endpoints[i].Text;
    message += ")";
  }
  // Every address said that nothing listens there: waiting out more tries would change nothing.
  if (exchange.Unreachable) return message + ": " + exchange.Trouble;
  message += " after " + std::to_string(exchange.Tries) + (exchange.Tries == 1 ? " try of " : " tries of ") +
             SecondsText(settings.Timeout) + (exchange.Tries == 1 ? "" : " each");
  if (!exchange.Trouble.empty()) message += " (" + exchange.Trouble + ")";
  return message;
}

// A bad or conflicting value is quoted so that the user can see what the server sent; the other
// problems have no value to show and use their plain description.
std::string ReplyProblemMessage(std::string_view endpoint, const StatusReply& reply) {
  std::string message = std::string(endpoint) + ": ";
  switch (reply.Problem) {
    case ReplyProblem::BadDmflags:
      return message + "the server's dmflags " + ShowServerText(reply.DmflagsText) + " is " +
             std::string(flags::DescribeProblem(reply.ValueProblem));
    case ReplyProblem::ConflictingDmflags:
      return message + std::string(DescribeReplyProblem(reply.Problem)) + ": " + ShowServerText(reply.DmflagsText) +
             " and " + ShowServerText(reply.OtherDmflagsText);
    default:
      return message + std::string(DescribeReplyProblem(reply.Problem));
  }
}

// Asks the endpoints for their status, with a challenge of its own, and reads the first answer.
std::optional<Failure> AskStatus(std::string_view name, const std::vector<ServerEndpoint>& endpoints,
                                 StatusProtocol protocol, const ExchangeSettings& settings, ServerStatus& status) {
  // Each call makes a new challenge, so the check of a getstatus answer can tell this request from
  // an earlier one. Apply relies on that, as it asks the same server before and after the change.
  const std::optional<std::string> challenge = MakeChallenge();
  if (!challenge) return Failure{ExitNoAnswer, "cannot ask: the system gives no random bytes for the challenge"};
  // Must stay a named object for the whole exchange, because the requests it passes on are views
  // into it.
  const StatusRequests requests(protocol, *challenge);
  const ExchangeResult exchange = Exchange(endpoints, requests.Sent, settings);
  if (!exchange.Answered) return Failure{ExitNoAnswer, NoAnswerMessage(name, endpoints, exchange, settings)};
  // The result is filled in before the reply is checked for problems, so callers may rely on it
  // only when no Failure comes back.
  status.Endpoint = exchange.Endpoint;
  const std::string& endpoint = endpoints[exchange.Endpoint].Text;
  status.Reply = ReadStatusReply(exchange.Reply);
  if (status.Reply.Problem != ReplyProblem::None) {
    return Failure{ExitNoDmflags, ReplyProblemMessage(endpoint, status.Reply)};
  }
  return std::nullopt;
}

// The value that --apply sends: the flags of the start value (the user's VALUE, or else what the
// server holds) after the switches, and the server's own bits outside the flag table, which
// nobody asked to change, unless --drop-unknown drops them.
struct Plan {
  std::int32_t Start = 0;
  std::int32_t Result = 0;
  std::int32_t Kept = 0;
  std::int32_t Dropped = 0;
};

// Combines the wanted flags with the server's unknown bits. Take bit 0 as a flag and bits 6 and 7
// as outside the table: a server value of 193 without VALUE or switches gives Kept 192, Result 193
// and Dropped 0. With dropUnknown the same value gives Kept 0, Result 1 and Dropped 192.
Plan MakePlan(std::int32_t current, std::optional<std::int32_t> typed, const std::vector<FlagSwitch>& switches,
              bool dropUnknown) {
  Plan plan;
  plan.Start = typed.value_or(current);
  flags::FlagMarks marks = flags::DecodeFlags(plan.Start);
  // Switches apply in the order given, so for a flag named twice the last one counts.
  for (const FlagSwitch& s : switches) marks[s.Flag] = s.On;
  // Only bits the server already has are kept. Unknown bits in a typed VALUE are not sent on their
  // own account: VALUE 64 against a server value of 1 keeps nothing and reports 64 as dropped.
  plan.Kept = dropUnknown ? 0 : current & ~flags::AllFlagsValue;
  plan.Result = flags::EncodeFlags(marks) | plan.Kept;
  // Looks at the unknown bits of both values, then takes out those that the result still holds, so
  // a bit is never reported as kept and dropped at once.
  plan.Dropped = (plan.Start | current) & ~flags::AllFlagsValue & ~plan.Result;
  return plan;
}

Json ServerJson(std::string_view endpoint, const StatusReply& reply) {
  Json object;
  object["server"] = endpoint;
  // A name or map that the reply lacks becomes null, so a reader finds the same members in every
  // server object.
  object["hostname"] = reply.Hostname ? Json(*reply.Hostname) : Json(nullptr);
  object["map"] = reply.Map ? Json(*reply.Map) : Json(nullptr);
  return object;
}

void WriteHeader(std::string_view endpoint, const StatusReply& reply) {
  std::cout << "server:  " << endpoint << '\n';
  // A server's name and map are text from outside, shown escaped on lines of their own.
  if (reply.Hostname) std::cout << "name:    " << text::EscapeForTerminal(*reply.Hostname) << '\n';
  if (reply.Map) std::cout << "map:     " << text::EscapeForTerminal(*reply.Map) << '\n';
  std::cout << "dmflags: " << flags::FormatFlagValue(reply.Dmflags) << '\n';
}

// Everything one run of a server mode shares.
class ServerRun {
 public:
  ServerRun(const ServerRequest& request, bool json, bool quiet) : Request(request), JsonOutput(json), Quiet(quiet) {
    Settings.Timeout = request.Timeout.value_or(DefaultTimeout);
    Settings.Retries = DefaultRetries;
  }

  int Run(const std::optional<std::string>& value, const std::vector<FlagSwitch>& switches);

 private:
  int Fail(const Failure& failure, Json object = Json()) const;
  int Query(const ServerStatus& status) const;
  int Preview(const ServerStatus& status, const Plan& plan, std::optional<std::string> input) const;
  int Apply(const ServerStatus& before, const Plan& plan, std::optional<std::string> input,
            const std::string& password) const;
  Json PlanJson(const ServerStatus& status, const Plan& plan, const std::optional<std::string>& input) const;
  void WritePlan(const ServerStatus& status, const Plan& plan) const;

  // A reference, not a copy: the request must outlive the run, as it does in RunServerCommand.
  const ServerRequest& Request;
  const bool JsonOutput;
  const bool Quiet;
  ExchangeSettings Settings;
  // Filled by Run once the name is resolved. Query, PlanJson, WritePlan and Apply index into it,
  // so they may be called only after a status query of this list has succeeded.
  std::vector<ServerEndpoint> Endpoints;
};

// The one way out for failures once the network is involved. In JSON mode the object collected so
// far is printed with the error added, and the message goes to standard error in either mode.
int ServerRun::Fail(const Failure& failure, Json object) const {
  if (JsonOutput) {
    // Before any address has answered, the object has no server member and gets the name as the
    // user typed it. Later on it already holds the address that answered, which must not be
    // overwritten.
    if (!object.contains("server")) object["server"] = Request.Server;
    object["error"] = failure.Message;
    std::cout << DumpJson(object) << '\n';
  }
  // Flushing first puts the output already written ahead of the message when both streams go to
  // the same place.
  std::cout.flush();
  std::cerr << ProgramName << ": " << failure.Message << '\n';
  return failure.Status;
}

int ServerRun::Query(const ServerStatus& status) const {
  const StatusReply& reply = status.Reply;
  const std::string& endpoint = Endpoints[status.Endpoint].Text;
  // The two masks split the value without overlap: the result holds the bits of the flag table,
  // and dropped holds all others.
  const std::int32_t result = reply.Dmflags & flags::AllFlagsValue;
  const std::int32_t dropped = reply.Dmflags & ~flags::AllFlagsValue;
  if (JsonOutput) {
    Json object = ServerJson(endpoint, reply);
    object["input"] = reply.DmflagsText;
    object["valid"] = true;
    object["value"] = reply.Dmflags;
    object["result"] = result;
    object["command"] = flags::MakeCommandText(result);
    object["flags"] = FlagsJson(result);
    object["dropped"] = dropped;
    object["droppedBits"] = BitsOf(dropped);
    std::cout << DumpJson(object) << '\n';
    return ExitDone;
  }
  // Quiet leaves only the command line, so that its output can be used directly by a script.
  if (!Quiet) WriteHeader(endpoint, reply);
  std::cout << flags::MakeCommandText(result) << '\n';
  if (Quiet) return ExitDone;
  WriteFlagsOn(std::cout, result);
  WriteBitsLine(std::cout, "dropped", dropped, "");
  return ExitDone;
}

Json ServerRun::PlanJson(const ServerStatus& status, const Plan& plan, const std::optional<std::string>& input) const {
  Json object = ServerJson(Endpoints[status.Endpoint].Text, status.Reply);
  // `before` is the server's value and `value` is where the plan started; they can differ only
  // when the user typed a VALUE.
  object["before"] = status.Reply.Dmflags;
  object["input"] = input ? Json(*input) : Json(nullptr);
  object["valid"] = true;
  object["value"] = plan.Start;
  object["result"] = plan.Result;
  object["command"] = flags::MakeCommandText(plan.Result);
  object["flags"] = FlagsJson(plan.Result);
  object["dropped"] = plan.Dropped;
  object["droppedBits"] = BitsOf(plan.Dropped);
  object["kept"] = plan.Kept;
  object["keptBits"] = BitsOf(plan.Kept);
  return object;
}

void ServerRun::WritePlan(const ServerStatus& status, const Plan& plan) const {
  if (!Quiet) WriteHeader(Endpoints[status.Endpoint].Text, status.Reply);
  std::cout << flags::MakeCommandText(plan.Result) << '\n';
  if (Quiet) return;
  WriteFlagsOn(std::cout, plan.Result);
  WriteBitsLine(std::cout, "kept", plan.Kept, "; the server has them");
  WriteBitsLine(std::cout, "dropped", plan.Dropped, "");
}

int ServerRun::Preview(const ServerStatus& status, const Plan& plan, std::optional<std::string> input) const {
  if (JsonOutput) {
    Json object = PlanJson(status, plan, input);
    object["sent"] = false;
    std::cout << DumpJson(object) << '\n';
    return ExitDone;
  }
  WritePlan(status, plan);
  if (!Quiet) std::cout << "not sent: --query only shows what --apply would send\n";
  return ExitDone;
}

// Sends the plan to the address that answered and checks what became of it. The steps depend on
// their order: show the plan, stop if nothing would change, read the value again, send the
// command, then read the value once more and judge by that. The JSON object gains members along
// the way, so a failure at any step still reports what was known by then.
int ServerRun::Apply(const ServerStatus& before, const Plan& plan, std::optional<std::string> input,
                     const std::string& password) const {
  Json object = PlanJson(before, plan, input);
  const std::string& endpoint = Endpoints[before.Endpoint].Text;
  if (!JsonOutput) WritePlan(before, plan);
  // The whole value is compared, kept bits included. When it already matches, the password is not
  // used and no further datagram goes out, so `after` and `held` come from the reply at hand.
  if (plan.Result == before.Reply.Dmflags) {
    if (JsonOutput) {
      object["sent"] = false;
      object["after"] = before.Reply.Dmflags;
      object["held"] = true;
      std::cout << DumpJson(object) << '\n';
    } else if (!Quiet) {
      std::cout << "the server already holds " << flags::FormatFlagValue(plan.Result) << ": nothing sent\n";
    }
    return ExitDone;
  }

  // Asked the way that was answered before, from here on.
  const std::vector<ServerEndpoint> target{Endpoints[before.Endpoint]};
  // The kind of the first reply settles the protocol. With Auto, a server that ignores `getstatus`
  // would cost a try without an answer in each of the queries below.
  const StatusProtocol protocol =
      before.Reply.Kind == ReplyKind::StatusResponse ? StatusProtocol::GetStatus : StatusProtocol::Status;

  // The plan keeps or replaces bits of the value that was read, and another admin may have
  // changed it since: so it is read once more just before the command goes out, and when it
  // differs, nothing is sent, rather than overwrite a change nobody here has seen.
  ServerStatus current;
  if (const std::optional<Failure> failure = AskStatus(endpoint, target, protocol, Settings, current)) {
    object["sent"] = false;
    return Fail({failure->Status, "before the change: " + failure->Message}, object);
  }
  // Any difference counts, also in bits outside the flag table, because Kept was worked out from
  // the earlier value.
  if (current.Reply.Dmflags != before.Reply.Dmflags) {
    object["sent"] = false;
    object["current"] = current.Reply.Dmflags;
    return Fail(
        {ExitChanged, "the server's value changed from " + flags::FormatFlagValue(before.Reply.Dmflags) + " to " +
                          flags::FormatFlagValue(current.Reply.Dmflags) + " while applying; nothing was sent"},
        object);
  }

  // The command line is built from the checked password and a number this program wrote;
  // no text of the server's goes into it. It is appended piece by piece, so that no temporary
  // text holds the password besides this one, which is wiped once it is sent.
  const std::string setCommand = flags::MakeCommandText(plan.Result);
  std::string command;
  // The exact final size: 5 is the length of "rcon " and 1 the blank after the password. Reserving
  // it keeps the appends from reallocating, which would leave a copy of the password behind in
  // freed memory. Anything added to the command must be counted here too.
  command.reserve(ConnectionlessPrefix.size() + 5 + password.size() + 1 + setCommand.size());
  command += ConnectionlessPrefix;
  command += "rcon ";
  command += password;
  command += ' ';
  command += setCommand;
  // The engine answers a console command with a print reply; nothing else answers it.
  const AnswerCheck isPrint = [](std::string_view datagram, int) -> std::optional<std::string> {
    if (ReadPrintReply(datagram)) return std::nullopt;
    return "not a print reply";
  };
  // The first and the later tries send the same command. Repeating it does no harm, since it sets
  // a fixed value and does not switch bits relative to the current one. The requests refer to the
  // command's text, so it may be wiped only after the exchange has returned.
  const ExchangeResult sent = Exchange(target, {{command}, {command}, isPrint}, Settings);
  WipeSecret(command);
  object["sent"] = true;
  if (!JsonOutput && !Quiet) std::cout << "sent to " << endpoint << '\n';

  std::optional<std::string> answer;
  // No answer is not yet a failure, because the command may have worked while its reply was lost.
  if (sent.Answered) {
    const std::optional<std::string_view> text = ReadPrintReply(sent.Reply);
    answer = std::string(TrimLineEnds(text.value_or(std::string_view())));
  }
  // Null means that no reply came, while an empty string means that the server replied with no
  // text.
  object["rconReply"] = answer ? Json(*answer) : Json(nullptr);
  const bool refused = answer && SaysPasswordRefused(*answer);

  // Ask again, whatever the command's answer said: only the value the server reports
  // afterwards shows whether the change took.
  ServerStatus after;
  if (const std::optional<Failure> failure = AskStatus(endpoint, target, protocol, Settings, after)) {
    // Null stands for unknown: the command went out, but nothing tells whether the value changed.
    object["after"] = nullptr;
    object["held"] = nullptr;
    return Fail({failure->Status, "after the change: " + failure->Message}, object);
  }
  object["after"] = after.Reply.Dmflags;
  const bool held = after.Reply.Dmflags == plan.Result;
  object["held"] = held;
  // Tested before `held`, so a refused password fails even if the server holds the wanted value by
  // now, which this command then did not bring about.
  if (refused) {
    return Fail({ExitNotTaken, endpoint + " refused the password: " + ShowServerText(*answer) + "; the server holds " +
                                   flags::FormatFlagValue(after.Reply.Dmflags)},
                object);
  }
  if (!held) {
    std::string message = "the server holds " + flags::FormatFlagValue(after.Reply.Dmflags) + ", not " +
                          flags::FormatFlagValue(plan.Result);
    // The server's own words often are the only hint to why the value did not take, so they are
    // quoted when there are any.
    message += answer ? "; its answer to the command: " + ShowServerText(*answer) : "; no answer to the command";
    return Fail({ExitNotTaken, message}, object);
  }
  if (JsonOutput) {
    std::cout << DumpJson(object) << '\n';
  } else if (!Quiet) {
    std::cout << "the server now holds " << flags::FormatFlagValue(after.Reply.Dmflags) << '\n';
  }
  return ExitDone;
}

// Takes a run from the user's input to one of the three endings: Query, Preview or Apply. Each
// stage returns its exit status at once when it fails, so a later stage can count on the results
// of those before it.
int ServerRun::Run(const std::optional<std::string>& value, const std::vector<FlagSwitch>& switches) {
  // Everything the user gave is checked before the first datagram goes out.
  std::optional<std::int32_t> typed;
  // ExplainFlagValue has to accept the text before ParseFlagValue reads it. Without a VALUE,
  // `typed` stays empty and MakePlan starts from what the server holds.
  if (value) {
    const flags::FlagValueProblem problem = flags::ExplainFlagValue(*value);
    if (problem != flags::FlagValueProblem::None) {
      if (JsonOutput) {
        // This refusal does not go through Fail: its object describes the value alone, with input,
        // valid and error, and names no server.
        std::cout << DumpJson(Json{{"input", *value}, {"valid", false}, {"error", flags::DescribeProblem(problem)}})
                  << '\n';
        std::cout.flush();
      }
      std::cerr << ProgramName << ": invalid value " << QuoteForMessage(*value) << ": "
                << flags::DescribeProblem(problem) << '\n';
      return ExitInvalid;
    }
    typed = flags::ParseFlagValue(*value);
  }

  std::string problem;
  const std::optional<ServerName> name = SplitServerName(Request.Server, problem);
  if (!name) {
    std::cerr << ProgramName << ": invalid server " << QuoteForMessage(Request.Server) << ": " << problem << '\n';
    return ExitInvalid;
  }

  // Stays empty for a query, which needs no password and so skips the whole block below.
  PasswordResult password;
  if (Request.Mode == ServerMode::Apply) {
    // From here on the process holds the password: no core file and no debugger of the same
    // user may read its memory.
    if (const std::optional<std::string> refused = sys::KeepOutOfCoreDumps()) {
      std::cerr << ProgramName << ": cannot keep the rcon password out of core dumps: " << *refused << '\n';
      return ExitInvalid;
    }
    // A password file takes precedence: when one is given, the environment variable is not looked
    // at, even if the file is refused.
    if (Request.PasswordFile) {
      password = ReadPasswordFile(*Request.PasswordFile);
      if (!password.Password) {
        std::cerr << ProgramName << ": cannot take the password from " << QuoteForMessage(*Request.PasswordFile) << ": "
                  << password.Problem << '\n';
        return ExitInvalid;
      }
    } else if (std::string variable;
               sys::ReadEnvironment(std::string(PasswordVariable).c_str(), variable, MaxPasswordLength + 1)) {
      // The password is copied into memory of its own and the variable's copy is wiped before the
      // result is looked at, so the refusal below leaves no copy in `variable`.
      password = PasswordFromEnvironment(variable.c_str());
      WipeSecret(variable);
      if (!password.Password) {
        std::cerr << ProgramName << ": cannot take the password from " << PasswordVariable << ": " << password.Problem
                  << '\n';
        return ExitInvalid;
      }
    } else {
      std::cerr << ProgramName << ": --apply needs the server's rcon password: give --password-file FILE or set "
                << PasswordVariable << '\n';
      return ExitInvalid;
    }
  }
  // Wipes the password on every way out from here on, including an exception. It holds a
  // reference, so it must be declared after `password`: locals are destroyed in reverse order, and
  // the wipe then runs while the string still exists.
  struct Wipe {
    std::optional<std::string>& Secret;
    ~Wipe() {
      if (Secret) WipeSecret(*Secret);
    }
  } wipe{password.Password};

  // `problem` is used again here, now for the reason why the name gave no address.
  Endpoints = ResolveServer(*name, problem);
  if (Endpoints.empty()) {
    return Fail({ExitNoAnswer, "cannot find the server " + QuoteForMessage(name->Host) + ": " + problem});
  }
  ServerStatus status;
  if (const std::optional<Failure> failure =
          AskStatus(Request.Server, Endpoints, Request.Protocol.value_or(StatusProtocol::Auto), Settings, status)) {
    return Fail(*failure);
  }
  // A query without any requested change reports the server's value as it is. A switch or
  // --drop-unknown turns it into a preview, built by the same MakePlan as a real change.
  if (Request.Mode == ServerMode::Query && switches.empty() && !Request.DropUnknown) return Query(status);
  const Plan plan = MakePlan(status.Reply.Dmflags, typed, switches, Request.DropUnknown);
  if (Request.Mode == ServerMode::Query) return Preview(status, plan, value);
  // The dereference relies on the password block above, where each branch of Apply mode either
  // stores a password or returns.
  return Apply(status, plan, value, *password.Password);
}

}  // namespace

// Includes the two password options although they are refused, so that SetServerOption can explain
// why instead of the user being told of an unknown option.
bool IsServerOption(std::string_view name) {
  return name == "query" || name == "apply" || name == "password-file" || name == "timeout" || name == "protocol" ||
         name == "drop-unknown" || name == "password" || name == "rcon-password";
}

bool ServerOptionTakesArgument(std::string_view name) {
  // The password options are left out because SetServerOption refuses them with or without an
  // argument, and --drop-unknown because it takes none.
  return name == "query" || name == "apply" || name == "password-file" || name == "timeout" || name == "protocol";
}

// Stores one option in the request and returns a message if it cannot be taken. Only the option
// itself is checked here; whether the options fit together is left to CheckServerOptions, since
// they may come in any order.
std::optional<std::string> SetServerOption(ServerRequest& request, std::string_view name,
                                           std::optional<std::string_view> argument) {
  // Whatever follows, the password given here is neither used nor repeated in the message.
  if (name == "password" || name == "rcon-password") {
    return "the rcon password is never taken from the command line, where other users can read it in the "
           "process list; give --password-file FILE or set " +
           std::string(PasswordVariable);
  }
  if (name == "drop-unknown") {
    if (argument) return "option '--drop-unknown' doesn't allow an argument";
    request.DropUnknown = true;
    return std::nullopt;
  }
  if (!argument) return "option '--" + std::string(name) + "' requires an argument";
  if (name == "query" || name == "apply") {
    // Refuses a repeated --query or --apply as well as one of each, because the request has room
    // for a single mode and server.
    if (request.Mode != ServerMode::None) return "only one --query or --apply may be given";
    request.Mode = name == "query" ? ServerMode::Query : ServerMode::Apply;
    request.Server = std::string(*argument);
  } else if (name == "password-file") {
    request.PasswordFile = std::string(*argument);
  } else if (name == "timeout") {
    const std::optional<std::chrono::milliseconds> timeout = ReadSeconds(*argument);
    // ReadSeconds accepts anything up to 99.999, so the range needs this test of its own: "0.049"
    // and "60.001" are refused, "0.05" and "60" taken.
    if (!timeout || *timeout < MinTimeout || *timeout > MaxTimeout) {
      return "invalid timeout " + QuoteForMessage(*argument) + ": give seconds from 0.05 to 60, such as 1.5";
    }
    request.Timeout = *timeout;
  } else if (name == "protocol") {
    if (*argument == "getstatus") {
      request.Protocol = StatusProtocol::GetStatus;
    } else if (*argument == "status") {
      request.Protocol = StatusProtocol::Status;
    } else if (*argument == "auto") {
      request.Protocol = StatusProtocol::Auto;
    } else {
      return "invalid protocol " + QuoteForMessage(*argument) + ": give getstatus, status or auto";
    }
  }
  return std::nullopt;
}

// Checks combinations once all options have been read, and returns the first problem found. Run
// assumes that this has passed: it does not itself refuse a query with a VALUE or an apply with
// nothing to change.
std::optional<std::string> CheckServerOptions(const ServerRequest& request, bool list,
                                              const std::optional<std::string>& value, bool anySwitches) {
  // Without a server mode, a server option would have no effect, so it is refused and not silently
  // ignored.
  if (request.Mode == ServerMode::None) {
    if (request.PasswordFile) return "--password-file belongs to --apply";
    if (request.Timeout || request.Protocol || request.DropUnknown) {
      return "--timeout, --protocol and --drop-unknown need --query or --apply";
    }
    return std::nullopt;
  }
  if (list) return "--list cannot be combined with --query or --apply";
  if (value && *value == "-") return "values from standard input ('-') cannot be combined with --query or --apply";
  if (request.Mode == ServerMode::Query) {
    // Switches are not refused for a query, since they ask for a preview.
    if (value) return "--query takes no VALUE (--apply sets one)";
    if (request.PasswordFile) return "--password-file belongs to --apply; --query needs no password";
  }
  // --drop-unknown is enough by itself, as it can change the value by clearing bits outside the
  // flag table.
  if (request.Mode == ServerMode::Apply && !value && !anySwitches && !request.DropUnknown) {
    return "--apply needs a VALUE, --on, --off or --drop-unknown";
  }
  return std::nullopt;
}

int RunServerCommand(const ServerRequest& request, const std::optional<std::string>& value,
                     const std::vector<FlagSwitch>& switches, bool json, bool quiet) {
  // The run lives only for this call, so the reference it keeps to the request stays valid
  // throughout.
  ServerRun run(request, json, quiet);
  return run.Run(value, switches);
}

}  // namespace cli
