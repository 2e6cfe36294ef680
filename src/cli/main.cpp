// dmflags: the command-line companion of the window. It reads a value with the window's own
// value rules, switches flags on and off by name, and prints the console command together with
// the flags that it switches on. Every rule about values and flags comes from the flag model;
// this file only reads options and writes results.

#include "FlagNames.h"
#include "Flags.h"
#include "ServerCommands.h"
#include "TextQuoting.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ProgramName = "dmflags";
constexpr int ExitSuccess = 0;
constexpr int ExitWriteError = 1;
constexpr int ExitInvalid = 2;

constexpr std::string_view HelpText =
    R"(Usage: dmflags [OPTION]... [VALUE]
  or:  dmflags [OPTION]... -
  or:  dmflags --list [--json]
  or:  dmflags --query HOST[:PORT] [--on NAME]... [--off NAME]...
  or:  dmflags --apply HOST[:PORT] [VALUE] [--on NAME]... [--off NAME]...
Print the console command "set dmflags N" for VALUE and the game rules it
switches on.

VALUE is read as the window reads its value field: decimal (an optional "+",
any number of leading zeros) or hexadecimal after "$", "x" or "0x", with blanks
around it allowed. It must be 0 to 2147483647. Bits that belong to no flag are
dropped from the command and reported. Without VALUE the flags start from 0.
With "-" as VALUE, values are read from standard input, one per line, and one
result is printed per line.

      --on=NAME     switch on the flag NAME (the option may be repeated)
      --off=NAME    switch off the flag NAME (the option may be repeated)
  -j, --json        print JSON: one object per value, or the flag list
  -q, --quiet       print only the command line
  -l, --list        list the twelve flags with their bit numbers and values
  -h, --help        display this help and exit
  -V, --version     output version information and exit
      --            end the options; every later argument is a VALUE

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
An argument that starts with "-" is a VALUE unless a letter other than x or X
follows the "-", so -5, -0 and -$10 are values (-5 is refused as negative).

In the output from standard input, each valid line gives three fields separated
by tabs: the command, the value of the dropped bits, and the flags switched on,
separated by ", ". An invalid line gives an empty line and a message on
standard error.

Exit status is 0 on success, 2 for a usage error or an invalid value (for "-":
any invalid line), and 1 when the output could not be written. --query and
--apply also end with 3 when no answer came, 4 when the answer holds no
readable dmflags, and 5 when the server refused the change or does not hold
it afterwards.

Examples:
  dmflags 4095                         the command and flags for 4095
  dmflags 2111 --on=infinite-ammo --off="No Armor"
  dmflags --on no-health --on same-level -q
  printf '1\n$1F\n' | dmflags --json -
  dmflags --query 127.0.0.1:27960      the server's dmflags, read and explained
  dmflags --apply 127.0.0.1:27960 --on infinite-ammo --password-file ~/.rcon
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
    std::optional<std::string> Input;
    flags::FlagValueProblem Problem = flags::FlagValueProblem::None;
    std::int32_t Value = 0;
    std::int32_t Result = 0;
};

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

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "-5", "-0", "-$10", "-x1F" and "- 5" look like numbers and are values; "-q" and "--json"
// are options. No short option is x or X, so "-x..." is left to the value rules.
bool IsOption(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    if (argument[1] == '-') return argument.size() > 2 && IsAsciiLetter(argument[2]);
    return IsAsciiLetter(argument[1]) && argument[1] != 'x' && argument[1] != 'X';
}

// Reads the command line into options; gives an exit status when the program should stop.
std::optional<int> ReadOptions(const std::vector<std::string_view>& args, Options& options) {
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
            if (name == "on" || name == "off") {
                std::string_view flagName;
                if (attached) {
                    flagName = *attached;
                } else if (i + 1 < args.size()) {
                    flagName = args[++i];
                } else {
                    return UsageError("option '--" + std::string(name) + "' requires a flag name");
                }
                const std::optional<int> flag = cli::FindFlag(flagName);
                if (!flag) return UnknownFlag(flagName);
                options.Switches.push_back({*flag, name == "on"});
                continue;
            }
            if (cli::IsServerOption(name)) {
                std::optional<std::string_view> value = attached;
                if (!value && cli::ServerOptionTakesArgument(name) && i + 1 < args.size()) value = args[++i];
                const auto problem = cli::SetServerOption(options.Server, name, value);
                if (problem) return UsageError(*problem);
                continue;
            }
            const bool known = name == "json" || name == "quiet" || name == "list" || name == "help" || name == "version";
            if (!known) return UsageError("unrecognized option " + cli::QuoteForMessage(argument));
            if (attached) return UsageError("option '--" + std::string(name) + "' doesn't allow an argument");
            if (name == "json") options.Json = true;
            if (name == "quiet") options.Quiet = true;
            if (name == "list") options.List = true;
            if (name == "help") {
                std::cout << HelpText;
                return std::cout.flush() ? ExitSuccess : ExitWriteError;
            }
            if (name == "version") {
                std::cout << ProgramName << " (Varnok dmflags) " << VARNOK_VERSION << '\n';
                return std::cout.flush() ? ExitSuccess : ExitWriteError;
            }
            continue;
        }
        for (char letter : argument.substr(1)) {
            switch (letter) {
                case 'j': options.Json = true; break;
                case 'q': options.Quiet = true; break;
                case 'l': options.List = true; break;
                case 'h':
                    std::cout << HelpText;
                    return std::cout.flush() ? ExitSuccess : ExitWriteError;
                case 'V':
                    std::cout << ProgramName << " (Varnok dmflags) " << VARNOK_VERSION << '\n';
                    return std::cout.flush() ? ExitSuccess : ExitWriteError;
                default:
                    return UsageError("invalid option -- " + cli::QuoteForMessage(std::string_view(&letter, 1)));
            }
        }
    }
    if (options.Json && options.Quiet) return UsageError("--json and --quiet cannot be combined");
    const auto serverProblem =
        cli::CheckServerOptions(options.Server, options.List, options.Value, !options.Switches.empty());
    if (serverProblem) return UsageError(*serverProblem);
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
Outcome Evaluate(const std::optional<std::string>& input, const std::vector<Switch>& switches) {
    Outcome outcome;
    outcome.Input = input;
    if (input) {
        outcome.Problem = flags::ExplainFlagValue(*input);
        if (outcome.Problem != flags::FlagValueProblem::None) return outcome;
        outcome.Value = flags::ParseFlagValue(*input);
    }
    flags::FlagMarks marks = flags::DecodeFlags(outcome.Value);
    for (const Switch& s : switches) marks[s.Flag] = s.On;
    outcome.Result = flags::EncodeFlags(marks);
    return outcome;
}

std::int32_t DroppedBits(const Outcome& outcome) { return outcome.Value & ~flags::AllFlagsValue; }

std::vector<int> BitsOf(std::int32_t value) {
    std::vector<int> bits;
    for (int bit = 0; bit < 32; ++bit) {
        if ((static_cast<std::uint32_t>(value) >> bit) & 1u) bits.push_back(bit);
    }
    return bits;
}

Json FlagJson(int index) {
    return Json{{"name", flags::FlagLabels[index]},
                {"bit", flags::FlagBits[index]},
                {"value", std::int32_t{1} << flags::FlagBits[index]}};
}

Json OutcomeJson(const Outcome& outcome) {
    Json object;
    object["input"] = outcome.Input ? Json(*outcome.Input) : Json(nullptr);
    object["valid"] = outcome.Problem == flags::FlagValueProblem::None;
    if (outcome.Problem != flags::FlagValueProblem::None) {
        object["error"] = flags::DescribeProblem(outcome.Problem);
        return object;
    }
    object["value"] = outcome.Value;
    object["result"] = outcome.Result;
    object["command"] = flags::MakeCommandText(outcome.Result);
    Json on = Json::array();
    const flags::FlagMarks marks = flags::DecodeFlags(outcome.Result);
    for (int i = 0; i < flags::FlagCount; ++i) {
        if (marks[i]) on.push_back(FlagJson(i));
    }
    object["flags"] = std::move(on);
    object["dropped"] = DroppedBits(outcome);
    object["droppedBits"] = BitsOf(DroppedBits(outcome));
    return object;
}

// Bytes that are not valid UTF-8 become U+FFFD instead of making the output fail.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void ReportInvalid(const Outcome& outcome, std::optional<long> line) {
    std::cerr << ProgramName << ": ";
    if (line) std::cerr << "line " << *line << ": ";
    std::cerr << "invalid value " << cli::QuoteForMessage(outcome.Input.value_or(""))
              << ": " << flags::DescribeProblem(outcome.Problem) << '\n';
}

void PrintReport(const Outcome& outcome) {
    std::cout << flags::MakeCommandText(outcome.Result) << '\n';
    const flags::FlagMarks marks = flags::DecodeFlags(outcome.Result);
    int count = 0;
    for (bool mark : marks) count += mark ? 1 : 0;
    if (count == 0) {
        std::cout << "flags on: none\n";
    } else {
        std::cout << "flags on:\n";
        for (int i = 0; i < flags::FlagCount; ++i) {
            if (!marks[i]) continue;
            std::string value = flags::FormatFlagValue(std::int32_t{1} << flags::FlagBits[i]);
            std::string bit = flags::FormatFlagValue(flags::FlagBits[i]);
            std::cout << std::string(9 - value.size(), ' ') << value << "  bit " << std::string(2 - bit.size(), ' ')
                      << bit << "  " << flags::FlagLabels[i] << '\n';
        }
    }
    const std::int32_t dropped = DroppedBits(outcome);
    if (dropped != 0) {
        const std::vector<int> bits = BitsOf(dropped);
        std::cout << "dropped: " << flags::FormatFlagValue(dropped) << (bits.size() > 1 ? " (bits" : " (bit");
        for (std::size_t k = 0; k < bits.size(); ++k) std::cout << (k == 0 ? " " : ", ") << bits[k];
        std::cout << (bits.size() > 1 ? " belong" : " belongs") << " to no flag)\n";
    }
}

void PrintLine(const Outcome& outcome, bool quiet) {
    std::cout << flags::MakeCommandText(outcome.Result);
    if (!quiet) {
        std::cout << '\t' << flags::FormatFlagValue(DroppedBits(outcome)) << '\t';
        const flags::FlagMarks marks = flags::DecodeFlags(outcome.Result);
        bool first = true;
        for (int i = 0; i < flags::FlagCount; ++i) {
            if (!marks[i]) continue;
            std::cout << (first ? "" : ", ") << flags::FlagLabels[i];
            first = false;
        }
    }
    std::cout << '\n';
}

int ListFlags(bool json) {
    if (json) {
        Json list = Json::array();
        for (int i = 0; i < flags::FlagCount; ++i) list.push_back(FlagJson(i));
        std::cout << Dump(list) << '\n';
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
    const bool valid = outcome.Problem == flags::FlagValueProblem::None;
    if (options.Json) {
        std::cout << Dump(OutcomeJson(outcome)) << '\n';
    } else if (valid && options.Quiet) {
        std::cout << flags::MakeCommandText(outcome.Result) << '\n';
    } else if (valid) {
        PrintReport(outcome);
    }
    if (!valid) ReportInvalid(outcome, std::nullopt);
    return valid ? ExitSuccess : ExitInvalid;
}

int ConvertStandardInput(const Options& options) {
    bool anyInvalid = false;
    long lineNumber = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        // Only the line end is removed; the value rules trim whatever else surrounds a value.
        const bool endedWithNewline = !std::cin.eof();
        if (endedWithNewline && !line.empty() && line.back() == '\r') line.pop_back();
        const Outcome outcome = Evaluate(line, options.Switches);
        const bool valid = outcome.Problem == flags::FlagValueProblem::None;
        if (options.Json) {
            std::cout << Dump(OutcomeJson(outcome)) << '\n';
        } else if (valid) {
            PrintLine(outcome, options.Quiet);
        } else {
            std::cout << '\n';
        }
        if (!valid) {
            anyInvalid = true;
            ReportInvalid(outcome, lineNumber);
        }
    }
    return anyInvalid ? ExitInvalid : ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    Options options;
    if (const std::optional<int> stop = ReadOptions(args, options)) return *stop;

    int status = ExitSuccess;
    if (options.Server.Mode != cli::ServerMode::None) {
        std::vector<cli::FlagSwitch> switches;
        for (const Switch& s : options.Switches) switches.push_back({s.Flag, s.On});
        status = cli::RunServerCommand(options.Server, options.Value, switches, options.Json, options.Quiet);
    } else if (options.List) {
        status = ListFlags(options.Json);
    } else if (options.Value && *options.Value == "-") {
        status = ConvertStandardInput(options);
    } else {
        status = ConvertOne(options);
    }
    if (!std::cout.flush()) {
        std::cerr << ProgramName << ": write error\n";
        return ExitWriteError;
    }
    return status;
}
