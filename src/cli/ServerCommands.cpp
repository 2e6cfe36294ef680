#include "ServerCommands.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "Flags.h"
#include "RconPassword.h"
#include "Report.h"
#include "ServerQuery.h"
#include "StatusReply.h"
#include "System.h"
#include "Text.h"
#include "TextQuoting.h"

namespace cli {
namespace {

std::string SecondsText(std::chrono::milliseconds time) {
  std::string text = std::to_string(time.count() / 1000);
  const long rest = static_cast<long>(time.count() % 1000);
  if (rest != 0) {
    std::string digits = std::to_string(rest + 1000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text + " s";
}

// A text from the server inside a message: quoted, escaped and cut to a readable length.
std::string ShowServerText(std::string_view text) {
  constexpr std::size_t Shown = 80;
  if (text.size() <= Shown) return QuoteForMessage(text);
  return QuoteForMessage(text.substr(0, Shown)) + "...";
}

std::string_view TrimLineEnds(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

struct Failure {
  int Status;
  std::string Message;
};

// What a status query found: which address answered and what its reply holds.
struct ServerStatus {
  std::size_t Endpoint = 0;
  StatusReply Reply;
};

// A fresh challenge for one status request: 128 random bits as hexadecimal digits, which the
// engine echoes unchanged (no character of it is one that the engine's info strings refuse).
std::optional<std::string> MakeChallenge() {
  unsigned char bytes[16];
  if (!sys::RandomBytes(bytes, sizeof bytes)) return std::nullopt;
  constexpr std::string_view Digits = "0123456789abcdef";
  std::string challenge;
  for (unsigned char byte : bytes) {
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
    Sent.IsAnswer = [protocol, challenge](std::string_view datagram, int tries) -> std::optional<std::string> {
      const bool printAsked = protocol == StatusProtocol::Status || (protocol == StatusProtocol::Auto && tries >= 2);
      const std::optional<std::string_view> why = WhyNoAnswer(ReadStatusReply(datagram), challenge, printAsked);
      if (why) return std::string(*why);
      return std::nullopt;
    };
  }
  StatusRequests(const StatusRequests&) = delete;
  StatusRequests& operator=(const StatusRequests&) = delete;
  // Sent holds views of these two.
  const std::string GetStatus;
  const std::string Status;
  Requests Sent;
};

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
  const std::optional<std::string> challenge = MakeChallenge();
  if (!challenge) return Failure{ExitNoAnswer, "cannot ask: the system gives no random bytes for the challenge"};
  const StatusRequests requests(protocol, *challenge);
  const ExchangeResult exchange = Exchange(endpoints, requests.Sent, settings);
  if (!exchange.Answered) return Failure{ExitNoAnswer, NoAnswerMessage(name, endpoints, exchange, settings)};
  status.Endpoint = exchange.Endpoint;
  const std::string& endpoint = endpoints[exchange.Endpoint].Text;
  status.Reply = ReadStatusReply(exchange.Reply);
  if (status.Reply.Problem != ReplyProblem::None) {
    return Failure{ExitNoDmflags, ReplyProblemMessage(endpoint, status.Reply)};
  }
  return std::nullopt;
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
  int Fail(const Failure& failure, JsonText object = JsonText()) const;
  int Query(const ServerStatus& status) const;
  int Preview(const ServerStatus& status, const Plan& plan, std::optional<std::string> input) const;
  int Apply(const ServerStatus& before, const Plan& plan, std::optional<std::string> input,
            const std::string& password) const;
  void WritePlan(const ServerStatus& status, const Plan& plan) const;

  const ServerRequest& Request;
  const bool JsonOutput;
  const bool Quiet;
  ExchangeSettings Settings;
  std::vector<ServerEndpoint> Endpoints;
};

int ServerRun::Fail(const Failure& failure, JsonText object) const {
  if (JsonOutput) {
    if (object.Empty()) object.BeginObject().Add("server", Request.Server);
    object.Add("error", failure.Message).EndObject();
    std::cout << object.Text() << '\n';
  }
  ReportError(failure.Message);
  return failure.Status;
}

int ServerRun::Query(const ServerStatus& status) const {
  const StatusReply& reply = status.Reply;
  const std::string& endpoint = Endpoints[status.Endpoint].Text;
  if (JsonOutput) {
    std::cout << QueryJson(endpoint, reply).Text() << '\n';
    return ExitDone;
  }
  const std::int32_t result = SwitchFlags(reply.Dmflags, {});
  if (Quiet) {
    std::cout << flags::MakeCommandText(result) << '\n';
    return ExitDone;
  }
  WriteServerHeader(std::cout, endpoint, reply);
  WriteValueReport(std::cout, result, reply.Dmflags & ~flags::AllFlagsValue);
  return ExitDone;
}

void ServerRun::WritePlan(const ServerStatus& status, const Plan& plan) const {
  if (Quiet) {
    std::cout << flags::MakeCommandText(plan.Result) << '\n';
    return;
  }
  WriteServerHeader(std::cout, Endpoints[status.Endpoint].Text, status.Reply);
  WritePlanReport(std::cout, plan);
}

int ServerRun::Preview(const ServerStatus& status, const Plan& plan, std::optional<std::string> input) const {
  if (JsonOutput) {
    JsonText object = PlanJson(Endpoints[status.Endpoint].Text, status.Reply, plan, input);
    object.Add("sent", false).EndObject();
    std::cout << object.Text() << '\n';
    return ExitDone;
  }
  WritePlan(status, plan);
  if (!Quiet) std::cout << "not sent: --query only shows what --apply would send\n";
  return ExitDone;
}

int ServerRun::Apply(const ServerStatus& before, const Plan& plan, std::optional<std::string> input,
                     const std::string& password) const {
  const std::string& endpoint = Endpoints[before.Endpoint].Text;
  JsonText object = PlanJson(endpoint, before.Reply, plan, input);
  if (!JsonOutput) WritePlan(before, plan);
  if (plan.Result == before.Reply.Dmflags) {
    if (JsonOutput) {
      object.Add("sent", false).Add("after", before.Reply.Dmflags).Add("held", true).EndObject();
      std::cout << object.Text() << '\n';
    } else if (!Quiet) {
      std::cout << "the server already holds " << flags::FormatFlagValue(plan.Result) << ": nothing sent\n";
    }
    return ExitDone;
  }

  // Asked the way that was answered before, from here on.
  const std::vector<ServerEndpoint> target{Endpoints[before.Endpoint]};
  const StatusProtocol protocol =
      before.Reply.Kind == ReplyKind::StatusResponse ? StatusProtocol::GetStatus : StatusProtocol::Status;

  // The plan keeps or replaces bits of the value that was read, and another admin may have
  // changed it since: so it is read once more just before the command goes out, and when it
  // differs, nothing is sent, rather than overwrite a change nobody here has seen.
  ServerStatus current;
  if (const std::optional<Failure> failure = AskStatus(endpoint, target, protocol, Settings, current)) {
    object.Add("sent", false);
    return Fail({failure->Status, "before the change: " + failure->Message}, object);
  }
  if (current.Reply.Dmflags != before.Reply.Dmflags) {
    object.Add("sent", false).Add("current", current.Reply.Dmflags);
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
  const ExchangeResult sent = Exchange(target, {{command}, {command}, isPrint}, Settings);
  WipeSecret(command);
  object.Add("sent", true);
  if (!JsonOutput && !Quiet) std::cout << "sent to " << endpoint << '\n';

  std::optional<std::string> answer;
  if (sent.Answered) {
    const std::optional<std::string_view> text = ReadPrintReply(sent.Reply);
    answer = std::string(TrimLineEnds(text.value_or(std::string_view())));
  }
  object.Add("rconReply", answer);
  const bool refused = answer && SaysPasswordRefused(*answer);

  // Ask again, whatever the command's answer said: only the value the server reports
  // afterwards shows whether the change took.
  ServerStatus after;
  if (const std::optional<Failure> failure = AskStatus(endpoint, target, protocol, Settings, after)) {
    object.Add("after", nullptr).Add("held", nullptr);
    return Fail({failure->Status, "after the change: " + failure->Message}, object);
  }
  const bool held = after.Reply.Dmflags == plan.Result;
  object.Add("after", after.Reply.Dmflags).Add("held", held);
  if (refused) {
    return Fail({ExitNotTaken, endpoint + " refused the password: " + ShowServerText(*answer) + "; the server holds " +
                                   flags::FormatFlagValue(after.Reply.Dmflags)},
                object);
  }
  if (!held) {
    std::string message = "the server holds " + flags::FormatFlagValue(after.Reply.Dmflags) + ", not " +
                          flags::FormatFlagValue(plan.Result);
    message += answer ? "; its answer to the command: " + ShowServerText(*answer) : "; no answer to the command";
    return Fail({ExitNotTaken, message}, object);
  }
  if (JsonOutput) {
    std::cout << object.EndObject().Text() << '\n';
  } else if (!Quiet) {
    std::cout << "the server now holds " << flags::FormatFlagValue(after.Reply.Dmflags) << '\n';
  }
  return ExitDone;
}

int ServerRun::Run(const std::optional<std::string>& value, const std::vector<FlagSwitch>& switches) {
  // Everything the user gave is checked before the first datagram goes out.
  std::optional<std::int32_t> typed;
  if (value) {
    const Outcome outcome = Evaluate(*value, {});
    if (!IsValid(outcome)) {
      if (JsonOutput) {
        JsonText json;
        WriteOutcomeJson(json, outcome);
        std::cout << json.Text() << '\n';
      }
      ReportError(InvalidValueText(outcome));
      return ExitInvalid;
    }
    typed = outcome.Value;
  }

  std::string problem;
  const std::optional<ServerName> name = SplitServerName(Request.Server, problem);
  if (!name) return Fail({ExitInvalid, "invalid server " + QuoteForMessage(Request.Server) + ": " + problem});

  PasswordResult password;
  if (Request.Mode == ServerMode::Apply) {
    // From here on the process holds the password: no core file and no debugger of the same
    // user may read its memory.
    if (const std::optional<std::string> refused = sys::KeepOutOfCoreDumps()) {
      std::cerr << ProgramName << ": cannot keep the rcon password out of core dumps: " << *refused << '\n';
      return ExitInvalid;
    }
    if (Request.PasswordFile) {
      password = ReadPasswordFile(*Request.PasswordFile);
      if (!password.Password) {
        return Fail({ExitInvalid, "cannot take the password from " + QuoteForMessage(*Request.PasswordFile) + ": " +
                                      password.Problem});
      }
    } else if (const char* variable = std::getenv(std::string(PasswordVariable).c_str())) {
      password = PasswordFromEnvironment(variable);
      if (!password.Password) {
        return Fail(
            {ExitInvalid, "cannot take the password from " + std::string(PasswordVariable) + ": " + password.Problem});
      }
    } else {
      return Fail({ExitInvalid, "--apply needs the server's rcon password: give --password-file FILE or set " +
                                    std::string(PasswordVariable)});
    }
  }
  struct Wipe {
    std::optional<std::string>& Secret;
    ~Wipe() {
      if (Secret) WipeSecret(*Secret);
    }
  } wipe{password.Password};

  Endpoints = ResolveServer(*name, problem);
  if (Endpoints.empty()) {
    return Fail({ExitNoAnswer, "cannot find the server " + QuoteForMessage(name->Host) + ": " + problem});
  }
  ServerStatus status;
  if (const std::optional<Failure> failure =
          AskStatus(Request.Server, Endpoints, Request.Protocol.value_or(StatusProtocol::Auto), Settings, status)) {
    return Fail(*failure);
  }
  if (Request.Mode == ServerMode::Query && switches.empty() && !Request.DropUnknown) return Query(status);
  const Plan plan = MakePlan(status.Reply.Dmflags, typed, switches, Request.DropUnknown);
  if (Request.Mode == ServerMode::Query) return Preview(status, plan, value);
  return Apply(status, plan, value, *password.Password);
}

}  // namespace

int RunServerCommand(const ServerRequest& request, const std::optional<std::string>& value,
                     const std::vector<FlagSwitch>& switches, bool json, bool quiet) {
  ServerRun run(request, json, quiet);
  return run.Run(value, switches);
}

}  // namespace cli
