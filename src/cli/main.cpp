// dmflags: the command-line companion of the window. It reads a value with the window's own
// value rules, switches flags on and off by name, and prints the console command together with
// the flags that it switches on. Every rule about values and flags comes from the flag model;
// this file only reads options and writes results.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BatchIo.h"
#include "Entry.h"
#include "FlagNames.h"
#include "Flags.h"
#include "ServerCommands.h"
#include "TextQuoting.h"
#include "ValueReport.h"

namespace {

using cli::Json;

constexpr std::string_view ProgramName = "dmflags";
constexpr int ExitSuccess = 0;
constexpr int ExitWriteError = 1;
constexpr int ExitReadError = 1;
constexpr int ExitInvalid = 2;

// The longest line of standard input that is read as a value. No value needs more than eleven
// characters, so this leaves room for any blanks and leading zeros that a script may produce,
// and a longer line is refused without being kept, whatever its length.
constexpr std::size_t MaxLineLength = 4096;

// Every line fits in 79 columns.
constexpr std::string_view HelpText =
    R"(Usage: dmflags [OPTION]... VALUE
  or:  dmflags [OPTION]... {--on=NAME | --off=NAME}...
  or:  dmflags [OPTION]... -
  or:  dmflags --list [--json]
  or:  dmflags --query=HOST[:PORT] [OPTION]...
  or:  dmflags --apply=HOST[:PORT] [OPTION]... [VALUE]
Print the console command "set dmflags N" for VALUE and the game rules it
switches on.

VALUE is read by the rules of the window's value field: decimal, with an
optional "+" and any number of leading zeros, or hexadecimal after one of the
prefixes "$", "x", "X", "0x" and "0X", with at most eight significant digits.
Blanks and other characters with codes up to 32 around it do not matter. It
must be 0 to 2147483647. Bits that belong to no flag are dropped from the
command and reported. Without VALUE the flags start from 0.
With "-" as VALUE, values are read from standard input, one per line, and one
result is printed per line. A line longer than 4096 bytes is refused as too
long.

      --on=NAME     switch on the flag NAME (the option may be repeated)
      --off=NAME    switch off the flag NAME (the option may be repeated)
  -j, --json        print JSON: one object per value, or the flag list
  -q, --quiet       print only the command line
  -l, --list        list the twelve flags with their bit numbers and values
  -h, --help        display this help and exit
  -V, --version     output version information and exit
      --            end the options; every later argument is a VALUE
A long option may be shortened to any beginning that no other option shares,
as --js for --json; --password-file is written out in full.

A running game server, over UDP with the game's own connectionless protocol:
      --query=HOST[:PORT]   ask the server for its dmflags and report them as
                            for VALUE; with --on, --off or --drop-unknown show
                            what --apply would send, and send nothing
      --apply=HOST[:PORT]   set the server's dmflags with "rcon PASSWORD set
                            dmflags N", starting from VALUE or else from the
                            server's value, then ask again whether it holds N
      --drop-unknown        drop the server's bits that belong to no flag;
                            without it --apply keeps them as they are
      --password-file=FILE  the rcon password is the first line of FILE, which
                            only its owner may access; without this option it
                            is the value of DMFLAGS_RCON_PASSWORD, never an
                            argument
      --timeout=SECONDS     wait this long for each answer (default 1.5);
                            every request is tried three times
      --protocol=KIND       getstatus, status (older engines) or auto (the
                            default: getstatus, then both)
PORT defaults to 27960; an IPv6 address with a port goes in brackets, as in
[::1]:27960. The password travels in clear, as the game's console protocol
sends it: run --apply on the server's own machine against 127.0.0.1 (log in
with SSH to get there; an SSH port forward carries no UDP).

NAME is one of the twelve flag labels, without regard to case and with blanks,
hyphens and underscores alike: "No Armor", no-armor and NO_ARMOR are one flag.
--on and --off act in the order given, after VALUE has been read.
An argument is an option when it starts with "--" and a letter, or with "-"
and a letter other than x or X. Every other argument is a VALUE, so -5, -0,
-$10 and -x1F are values (-5 is refused as negative).

In the output from standard input, each valid line gives three fields separated
by tabs: the command, the value of the dropped bits, and the flags switched on,
separated by ", ". An invalid line gives an empty line and a message on
standard error.

Exit status is 0 on success, 2 for a usage error or an invalid value (for "-":
any invalid line), and 1 when the input could not be read or the output could
not be written.
--query and --apply also end with 3 when no answer came, 4 when the answer
holds no readable dmflags, 5 when the server refused the change or does not
hold it afterwards, and 6 when the server's value changed while --apply was
at work (then nothing is sent).

Examples:
  dmflags 4095                         the command and flags for 4095
  dmflags 2111 --on=infinite-ammo --off="No Armor"
  dmflags --on no-health --on same-level -q
  printf '1\n$1F\n' | dmflags --json -
  dmflags --query 127.0.0.1:27960      the server's dmflags, read and explained
  dmflags --apply 127.0.0.1:27960 --on infinite-ammo --password-file ~/.rcon
)";

// Where dmflags on Windows differs; nothing on other systems.
#ifdef _WIN32
constexpr std::string_view PlatformHelpText =
    R"(
On Windows, output lines end in CR LF and input lines may end in LF or CR LF.
The password file is refused when its access control list lets Everyone, Users
or Authenticated Users read it, or when it is a symbolic link or another
reparse point; a file of another owner is not refused for that alone. Make it
private with: icacls FILE /inheritance:r /grant:r %USERNAME%:R
DMFLAGS_RCON_PASSWORD is read as on Linux (set DMFLAGS_RCON_PASSWORD=...).
)";
#else
constexpr std::string_view PlatformHelpText;
#endif

constexpr std::string_view VersionText =
    R"(Copyright (C) 2026 Varnok developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

struct Switch {
  int Flag;
  bool On;
};

struct Options {
  bool Json = false;
  bool Quiet = false;
  bool List = false;
  std::optional<std::string> Value;
  std::vector<Switch> Switches;
  cli::ServerRequest Server;
};

// What became of one value: either a result or the reason it was refused.
struct Outcome {
  std::optional<std::string_view> Input;
  // A line of standard input that is too long: Input holds only its start.
  bool TooLong = false;
  std::uint64_t InputLength = 0;
  flags::FlagValueProblem Problem = flags::FlagValueProblem::None;
  std::int32_t Value = 0;
  std::int32_t Result = 0;
};

bool IsValid(const Outcome& outcome) { return !outcome.TooLong && outcome.Problem == flags::FlagValueProblem::None; }

std::string_view Reason(const Outcome& outcome) {
  return outcome.TooLong ? "too long" : flags::DescribeProblem(outcome.Problem);
}

void PrintTryHelp() { std::cerr << "Try '" << ProgramName << " --help' for more information.\n"; }

int UsageError(std::string_view message) {
  std::cerr << ProgramName << ": " << message << '\n';
  PrintTryHelp();
  return ExitInvalid;
}

int UnknownFlag(std::string_view name) {
  std::cerr << ProgramName << ": unknown flag " << cli::QuoteForMessage(name) << '\n'
            << "Valid flag names (case, blanks, hyphens and underscores do not matter):\n";
  for (std::string_view label : flags::FlagLabels) {
    std::cerr << "  " << label << "  (" << cli::ScriptName(label) << ")\n";
  }
  return ExitInvalid;
}

void PrintVersion() { std::cout << ProgramName << " (Varnok dmflags) " << VARNOK_VERSION << '\n' << VersionText; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "-5", "-0", "-$10", "-x1F" and "- 5" look like numbers and are values; "-q" and "--json"
// are options. No short option is x or X, so "-x..." is left to the value rules.
bool IsOption(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return false;
  if (argument[1] == '-') return argument.size() > 2 && IsAsciiLetter(argument[2]);
  return IsAsciiLetter(argument[1]) && argument[1] != 'x' && argument[1] != 'X';
}

enum class OptionId { On, Off, PrintJson, Quiet, List, Help, Version, Server };

struct OptionSpec {
  OptionId Id;
  std::string_view Long;
  char Short;      // 0 when the option has no short form
  bool TakesName;  // a flag name follows
};

// Every option of the program, long and short, in the order --help lists them. The server
// options are read by ServerCommands; whether one takes an argument, that file says.
constexpr std::array<OptionSpec, 13> OptionTable = {{
    {OptionId::On, "on", 0, true},
    {OptionId::Off, "off", 0, true},
    {OptionId::PrintJson, "json", 'j', false},
    {OptionId::Quiet, "quiet", 'q', false},
    {OptionId::List, "list", 'l', false},
    {OptionId::Help, "help", 'h', false},
    {OptionId::Version, "version", 'V', false},
    {OptionId::Server, "query", 0, false},
    {OptionId::Server, "apply", 0, false},
    {OptionId::Server, "drop-unknown", 0, false},
    {OptionId::Server, "password-file", 0, false},
    {OptionId::Server, "timeout", 0, false},
    {OptionId::Server, "protocol", 0, false},
}};

// An option that looks like a password on the command line: --password, --rcon-password, or a
// short form of --password-file, which would read the password itself as a file name and
// repeat it in the message. It is refused whatever follows, and what follows is not shown.
bool LooksLikePassword(std::string_view name) {
  if (name == "password-file") return false;
  const std::string_view passwordFile = "password-file";
  // "--p" alone is ambiguous (--protocol too) and is refused as such, without what follows.
  if (name.size() >= 2 && passwordFile.starts_with(name)) return true;
  return name.starts_with("password") || name.starts_with("rcon");
}

// A long option by its whole name, or by a beginning that only one option has, as GNU
// programs take it; gives nothing after reporting a name that is unknown or ambiguous.
const OptionSpec* FindLongOption(std::string_view typed, std::string_view name) {
  std::vector<const OptionSpec*> candidates;
  for (const OptionSpec& spec : OptionTable) {
    if (spec.Long == name) return &spec;
    if (spec.Long.starts_with(name)) candidates.push_back(&spec);
  }
  if (candidates.size() == 1) return candidates.front();
  // Only the name: what was attached to an option that cannot be told may be a secret typed in
  // error.
  const std::string_view shown = typed.substr(0, typed.find('='));
  if (candidates.empty()) {
    UsageError("unrecognized option " + cli::QuoteForMessage(shown));
  } else {
    std::string message = "option " + cli::QuoteForMessage(shown) + " is ambiguous; possibilities:";
    for (const OptionSpec* spec : candidates) message += " '--" + std::string(spec->Long) + "'";
    UsageError(message);
  }
  return nullptr;
}

// Reads the command line into options; gives an exit status when the program should stop.
// --help and --version stop with success once their text is written; whether the write
// worked is for the caller to find out when it flushes the output.
std::optional<int> ReadOptions(const std::vector<std::string_view>& args, Options& options) {
  // Applies one option; a flag name it needs comes from attached ("--on=x") or the next argument.
  auto apply = [&](const OptionSpec& spec, std::optional<std::string_view> attached,
                   std::size_t& i) -> std::optional<int> {
    if (spec.TakesName) {
      std::string_view flagName;
      if (attached) {
        flagName = *attached;
      } else if (i + 1 < args.size()) {
        flagName = args[++i];
      } else {
        return UsageError("option '--" + std::string(spec.Long) + "' requires a flag name");
      }
      const std::optional<int> flag = cli::FindFlag(flagName);
      if (!flag) return UnknownFlag(flagName);
      options.Switches.push_back({*flag, spec.Id == OptionId::On});
      return std::nullopt;
    }
    if (spec.Id == OptionId::Server) {
      std::optional<std::string_view> value = attached;
      if (!value && cli::ServerOptionTakesArgument(spec.Long) && i + 1 < args.size()) value = args[++i];
      if (const std::optional<std::string> problem = cli::SetServerOption(options.Server, spec.Long, value))
        return UsageError(*problem);
      return std::nullopt;
    }
    if (attached) return UsageError("option '--" + std::string(spec.Long) + "' doesn't allow an argument");
    switch (spec.Id) {
      case OptionId::PrintJson:
        options.Json = true;
        break;
      case OptionId::Quiet:
        options.Quiet = true;
        break;
      case OptionId::List:
        options.List = true;
        break;
      case OptionId::Help:
        std::cout << HelpText << PlatformHelpText;
        return ExitSuccess;
      case OptionId::Version:
        PrintVersion();
        return ExitSuccess;
      case OptionId::On:
      case OptionId::Off:
      case OptionId::Server:
        break;
    }
    return std::nullopt;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view argument = args[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !IsOption(argument)) {
      if (options.Value) {
        return UsageError("extra operand " + cli::QuoteForMessage(argument) + " (only one VALUE may be given)");
      }
      options.Value = std::string(argument);
      continue;
    }
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const std::string_view name = argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const std::optional<std::string_view> attached =
          equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
      if (LooksLikePassword(name)) {
        if (const std::optional<std::string> problem = cli::SetServerOption(options.Server, "password", std::nullopt))
          return UsageError(*problem);
      }
      const OptionSpec* spec = FindLongOption(argument, name);
      if (!spec) return ExitInvalid;
      if (const std::optional<int> stop = apply(*spec, attached, i)) return stop;
      continue;
    }
    for (char letter : argument.substr(1)) {
      const OptionSpec* spec = nullptr;
      for (const OptionSpec& candidate : OptionTable) {
        if (candidate.Short != 0 && candidate.Short == letter) spec = &candidate;
      }
      if (!spec) return UsageError("invalid option -- " + cli::QuoteForMessage(std::string_view(&letter, 1)));
      if (const std::optional<int> stop = apply(*spec, std::nullopt, i)) return stop;
    }
  }
  if (options.Json && options.Quiet) return UsageError("--json and --quiet cannot be combined");
  if (const std::optional<std::string> problem =
          cli::CheckServerOptions(options.Server, options.List, options.Value, !options.Switches.empty()))
    return UsageError(*problem);
  if (options.Server.Mode != cli::ServerMode::None) return std::nullopt;
  if (options.List && (options.Value || !options.Switches.empty() || options.Quiet)) {
    return UsageError("--list takes no VALUE, --on, --off or --quiet");
  }
  if (!options.List && !options.Value && options.Switches.empty()) {
    return UsageError("missing VALUE (or --on, --off, --list)");
  }
  return std::nullopt;
}

// Starting from a value means starting from the flags it switches on, as a toggle in the
// window does; the switches then act on those marks in the order given.
Outcome Evaluate(std::optional<std::string_view> input, const std::vector<Switch>& switches) {
  Outcome outcome;
  outcome.Input = input;
  if (input) {
    // The reason is looked up only for a refused value: batch mode reads most lines once.
    outcome.Value = flags::ParseFlagValue(*input);
    if (outcome.Value < 0) {
      outcome.Problem = flags::ExplainFlagValue(*input);
      outcome.Value = 0;
      return outcome;
    }
  }
  flags::FlagMarks marks = flags::DecodeFlags(outcome.Value);
  for (const Switch& s : switches) marks[s.Flag] = s.On;
  outcome.Result = flags::EncodeFlags(marks);
  return outcome;
}

std::int32_t DroppedBits(const Outcome& outcome) { return outcome.Value & ~flags::AllFlagsValue; }

Json OutcomeJson(const Outcome& outcome) {
  Json object;
  object["input"] = outcome.Input ? Json(*outcome.Input) : Json(nullptr);
  object["valid"] = IsValid(outcome);
  if (!IsValid(outcome)) {
    object["error"] = Reason(outcome);
    if (outcome.TooLong) object["inputLength"] = outcome.InputLength;
    return object;
  }
  object["value"] = outcome.Value;
  object["result"] = outcome.Result;
  object["command"] = flags::MakeCommandText(outcome.Result);
  object["flags"] = cli::FlagsJson(outcome.Result);
  object["dropped"] = DroppedBits(outcome);
  object["droppedBits"] = cli::BitsOf(DroppedBits(outcome));
  return object;
}

// std::cerr is tied to std::cout, so what was printed before the message is written first and
// the message appears after the output line that it belongs to.
void ReportInvalid(const Outcome& outcome, std::optional<long> line) {
  std::cerr << ProgramName << ": ";
  if (line) std::cerr << "line " << *line << ": ";
  std::cerr << "invalid value " << cli::QuoteForMessage(outcome.Input.value_or(""));
  if (outcome.TooLong) {
    std::cerr << "...: too long (" << outcome.InputLength << " bytes; at most " << MaxLineLength << ")\n";
  } else {
    std::cerr << ": " << Reason(outcome) << '\n';
  }
}

void PrintReport(const Outcome& outcome) {
  std::cout << flags::MakeCommandText(outcome.Result) << '\n';
  cli::WriteFlagsOn(std::cout, outcome.Result);
  cli::WriteBitsLine(std::cout, "dropped", DroppedBits(outcome), "");
}

// One result line of batch mode, appended to the output buffer directly: this runs once per
// input line, so it avoids the stream layer and every allocation.
void PrintLine(cli::OutputBuffer& out, const Outcome& outcome, bool quiet) {
  out.Append(flags::CommandPrefix);
  out.AppendNumber(outcome.Result);
  if (!quiet) {
    out.Append('\t');
    out.AppendNumber(DroppedBits(outcome));
    out.Append('\t');
    const flags::FlagMarks marks = flags::DecodeFlags(outcome.Result);
    bool first = true;
    for (int i = 0; i < flags::FlagCount; ++i) {
      if (!marks[i]) continue;
      if (!first) out.Append(", ");
      out.Append(flags::FlagLabels[i]);
      first = false;
    }
  }
  out.Append('\n');
}

int ListFlags(bool json) {
  if (json) {
    // Every flag of the table, in its order.
    std::cout << cli::DumpJson(cli::FlagsJson(flags::AllFlagsValue)) << '\n';
    return ExitSuccess;
  }
  std::cout << "bit      value  name\n";
  for (int i = 0; i < flags::FlagCount; ++i) {
    const std::string bit = flags::FormatFlagValue(flags::FlagBits[i]);
    const std::string value = flags::FormatFlagValue(std::int32_t{1} << flags::FlagBits[i]);
    std::cout << std::string(3 - bit.size(), ' ') << bit << std::string(11 - value.size(), ' ') << value << "  "
              << flags::FlagLabels[i] << '\n';
  }
  return ExitSuccess;
}

int ConvertOne(const Options& options) {
  const Outcome outcome = Evaluate(options.Value, options.Switches);
  const bool valid = IsValid(outcome);
  if (options.Json) {
    std::cout << cli::DumpJson(OutcomeJson(outcome)) << '\n';
  } else if (valid && options.Quiet) {
    std::cout << flags::MakeCommandText(outcome.Result) << '\n';
  } else if (valid) {
    PrintReport(outcome);
  }
  if (!valid) ReportInvalid(outcome, std::nullopt);
  return valid ? ExitSuccess : ExitInvalid;
}

void ReportWriteError(int error) { std::cerr << ProgramName << ": write error: " << std::strerror(error) << '\n'; }

// Values from standard input, one result line per input line. The loop ends at the end of the
// input, at a read error, or at the first failed write: once nobody reads the results, reading
// on would only burn the rest of the input.
int ConvertStandardInput(const Options& options, cli::OutputBuffer& out) {
  bool anyInvalid = false;
  long lineNumber = 0;
  // Before the reader waits for input, everything answered so far goes out, so a person or a
  // program that writes one value and waits for its answer gets it.
  cli::LineReader reader(STDIN_FILENO, MaxLineLength, [&out] {
    if (out.HasPending()) out.Flush();
  });
  cli::InputLine line;
  cli::LineReader::Result result;
  while ((result = reader.Next(line)) == cli::LineReader::Result::Line) {
    ++lineNumber;
    Outcome outcome;
    if (line.TooLong) {
      outcome.Input = line.Text;
      outcome.TooLong = true;
      outcome.InputLength = line.Length;
    } else {
      // Only the line end has been removed; the value rules trim whatever else surrounds a value.
      outcome = Evaluate(line.Text, options.Switches);
    }
    const bool valid = IsValid(outcome);
    if (options.Json) {
      out.Append(cli::DumpJson(OutcomeJson(outcome)));
      out.Append('\n');
    } else if (valid) {
      PrintLine(out, outcome, options.Quiet);
    } else {
      out.Append('\n');
    }
    if (!valid) {
      anyInvalid = true;
      ReportInvalid(outcome, lineNumber);
    }
    if (out.Failed()) return ExitWriteError;
  }
  if (result == cli::LineReader::Result::Error) {
    // What was answered before the failure still goes out, ahead of the message.
    out.Flush();
    std::cerr << ProgramName << ": read error: " << std::strerror(reader.Error()) << '\n';
    return ExitReadError;
  }
  return anyInvalid ? ExitInvalid : ExitSuccess;
}

}  // namespace

int cli::RunProgram(const std::vector<std::string>& arguments, std::string_view lineEnd) {
  std::ios::sync_with_stdio(false);
  // Everything for standard output goes through one buffer that remembers why a write failed,
  // so that every path, --help and --version included, can say so.
  cli::OutputBuffer out(STDOUT_FILENO, lineEnd);
  std::streambuf* const standardBuffer = std::cout.rdbuf(&out);
  // Messages go through a buffer of their own where a line ends in more than a line feed; the
  // stream still writes each message at once, after what standard output has before it.
  cli::OutputBuffer errors(STDERR_FILENO, lineEnd, 1024);
  std::streambuf* const standardErrors = lineEnd == "\n" ? nullptr : std::cerr.rdbuf(&errors);
  struct RestoreErrors {
    std::streambuf* Buffer;
    ~RestoreErrors() {
      if (!Buffer) return;
      std::cerr.flush();
      std::cerr.rdbuf(Buffer);
    }
  } restoreErrors{standardErrors};

  const std::vector<std::string_view> args(arguments.begin(), arguments.end());

  Options options;
  int status = ExitSuccess;
  if (const std::optional<int> stop = ReadOptions(args, options)) {
    status = *stop;
  } else if (options.Server.Mode != cli::ServerMode::None) {
    std::vector<cli::FlagSwitch> switches;
    for (const Switch& s : options.Switches) switches.push_back({s.Flag, s.On});
    status = cli::RunServerCommand(options.Server, options.Value, switches, options.Json, options.Quiet);
  } else if (options.List) {
    status = ListFlags(options.Json);
  } else if (options.Value && *options.Value == "-") {
    status = ConvertStandardInput(options, out);
  } else {
    status = ConvertOne(options);
  }
  const bool written = out.Flush();
  std::cout.rdbuf(standardBuffer);
  if (!written) {
    ReportWriteError(out.Error());
    return ExitWriteError;
  }
  return status;
}
