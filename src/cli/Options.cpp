/*
 * Turns the command line into Options plus an action: run, show a text, or refuse with a message.
 * ReadOptions first scans the arguments for a password, then walks them one by one, giving values
 * straight to the Reader and options to getopt_long, whose return codes are mapped back to rows of
 * OptionTable. The Reader collects the settings and keeps the first outcome that ends normal
 * reading; its Finish then checks combinations that can only be judged once every argument is
 * known. getopt_long works through global variables, so two readings must not run at the same
 * time.
 */
#include "Options.h"

#include <getopt.h>

#include <chrono>

#include "FlagNames.h"
#include "Program.h"
#include "RconPassword.h"
#include "Report.h"
#include "TextQuoting.h"

namespace cli {
namespace {

// Every line fits in 79 columns.
constexpr std::string_view Help =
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
hyphens and underscores alike; blanks around NAME are dropped and a run of them
counts as one: "No Armor", no-armor, NO_ARMOR and " no  armor" are one flag.
--on and --off act in the order given, after VALUE has been read.
An argument is an option when it starts with "--", or with "-" and a letter
other than x or X. Every other argument is a VALUE, so -5, -0, -$10, -x1F and
-X1F are values (-5 is refused as negative).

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

constexpr std::string_view Version =
    R"(Copyright (C) 2026 Varnok developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

constexpr std::chrono::milliseconds MinTimeout{50};
constexpr std::chrono::milliseconds MaxTimeout{60000};

// getopt_long's code for an option: its short letter, or a number above every character.
constexpr int FirstLongOnlyCode = 256;

// The index keeps the codes of long-only options apart: "on" at index 0 gets 256 and "query" at
// index 7 gets 263, while "json" is simply 'j'. ReadOptions hands these numbers to getopt_long,
// and SpecOfCode turns them back.
int CodeOf(const OptionSpec& spec, std::size_t index) {
  return spec.Short != 0 ? spec.Short : FirstLongOnlyCode + static_cast<int>(index);
}

// The reverse of CodeOf, found by computing the code of each row again. A code that belongs to no
// row gives null, which ReadOptions uses to tell an unknown short letter from a known option that
// was used wrongly.
const OptionSpec* SpecOfCode(int code) {
  for (std::size_t i = 0; i < OptionTable.size(); ++i) {
    if (CodeOf(OptionTable[i], i) == code) return &OptionTable[i];
  }
  return nullptr;
}

std::string LongName(const OptionSpec& spec) { return "'--" + std::string(spec.Long) + "'"; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The name of a long option as typed, without "--" and without what is attached after "=".
std::string_view TypedName(std::string_view argument) {
  // The argument must have at least two characters, or substr throws. "--on=no-armor" gives "on";
  // without "=", find returns npos and the whole name is kept.
  const std::string_view name = argument.substr(2);
  return name.substr(0, name.find('='));
}

// An option that looks like a password on the command line: --password, --rcon-password, or a
// short form of --password-file, which would read the password itself as a file name and
// repeat it in the message. It is refused whatever follows, and what follows is not shown.
bool LooksLikePassword(std::string_view name) {
  // The exact name has to be let through first, since the last test would refuse it for beginning
  // with "password". After that "pa" is refused as a shortening and "password-files" as a longer
  // name, so the file option works only when written out in full.
  const std::string_view passwordFile = "password-file";
  if (name == passwordFile) return false;
  // "--p" alone is ambiguous (--protocol too) and is refused as such, without what follows.
  if (name.size() >= 2 && passwordFile.starts_with(name)) return true;
  return name.starts_with("password") || name.starts_with("rcon");
}

// Seconds with at most three decimals, "1.5" or "2": the whole text or nothing.
std::optional<std::chrono::milliseconds> ReadSeconds(std::string_view text) {
  // Without a point, find returns npos and substr takes the whole text as the seconds. A separate
  // test on the point is needed below because "2" and "2." both leave the fraction empty, and only
  // "2" is accepted; ".5" fails for its empty whole part.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Two digits before the point and three after it keep the result at 99999 milliseconds or less,
  // so the sums below cannot overflow. The narrower limits of the option itself are applied by the
  // Reader.
  if (whole.empty() || whole.size() > 2 || fraction.size() > 3) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  long milliseconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    milliseconds = milliseconds * 10 + (c - '0');
  }
  milliseconds *= 1000;
  // The first decimal counts hundreds of milliseconds, the next tens, the last ones. "1.5" becomes
  // 1000 + 5 * 100 = 1500, and "0.05" becomes 0 + 0 * 100 + 5 * 10 = 50.
  long scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    milliseconds += (c - '0') * scale;
    scale /= 10;
  }
  return std::chrono::milliseconds(milliseconds);
}

// Why an unknown or shortened long option cannot be told: only its name, since what was
// attached to it may be a secret typed in error.
std::string UnknownLongOption(std::string_view argument) {
  const std::string_view name = TypedName(argument);
  // The 2 is for the leading "--"; the cut falls before "=", so "--tmeout=5" is shown as
  // "--tmeout".
  const std::string shown = QuoteForMessage(argument.substr(0, 2 + name.size()));
  std::string candidates;
  int count = 0;
  for (const OptionSpec& spec : OptionTable) {
    // An empty name, as in "--=x", is a beginning of every option and would list the whole table
    // as possibilities.
    if (name.empty() || !spec.Long.starts_with(name)) continue;
    candidates += ' ';
    candidates += LongName(spec);
    ++count;
  }
  // A beginning shared by two or more options is ambiguous: "--qu" lists '--quiet' and '--query'.
  // A single match would have been accepted by getopt_long as a shortening, so fewer than two
  // means the name is unknown.
  if (count < 2) return "unrecognized option " + shown;
  return "option " + shown + " is ambiguous; possibilities:" + candidates;
}

// Checks the server options against the rest of the command line once it is read.
std::optional<std::string> CheckServerOptions(const Options& options) {
  // Gives the first problem found, or nothing. The order decides which message the user sees when
  // several rules are broken at once.
  const ServerRequest& request = options.Server;
  if (request.Mode == ServerMode::None) {
    if (request.PasswordFile) return "--password-file belongs to --apply";
    if (request.Timeout || request.Protocol || request.DropUnknown) {
      return "--timeout, --protocol and --drop-unknown need --query or --apply";
    }
    return std::nullopt;
  }
  if (options.List) return "--list cannot be combined with --query or --apply";
  // Tested ahead of the rule that --query takes no VALUE, so that "-" gets the message about
  // standard input in both modes.
  if (options.Value && *options.Value == "-") {
    return "values from standard input ('-') cannot be combined with --query or --apply";
  }
  if (request.Mode == ServerMode::Query) {
    if (options.Value) return "--query takes no VALUE (--apply sets one)";
    if (request.PasswordFile) return "--password-file belongs to --apply; --query needs no password";
  }
  // Apply must be told what to change. Dropping the unknown bits is a change in its own right, so
  // --drop-unknown is enough without a VALUE or a switch.
  if (request.Mode == ServerMode::Apply && !options.Value && options.Switches.empty() && !request.DropUnknown) {
    return "--apply needs a VALUE, --on, --off or --drop-unknown";
  }
  return std::nullopt;
}

// The reading of one command line: the options found so far and the first problem.
class Reader {
 public:
  // Only references are kept: both objects belong to the caller and must outlive the reader.
  Reader(Options& options, OptionsResult& result) : FOptions(options), FResult(result) {}

  // True after a refusal and also after --help or --version. Since the action leaves Run only
  // once, whichever of them comes first wins.
  bool Stopped() const { return FResult.Action != ReadAction::Run; }

  void Refuse(const std::string& problem) {
    // The problem is kept as the bare reason, while the message is a complete text for standard
    // error with the pointer to --help added.
    RefuseWith(problem, ErrorLine(problem) + "Try '" + std::string(ProgramName) + " --help' for more information.\n");
  }

  void RefuseWith(const std::string& problem, const std::string& message) {
    // A later problem must not replace an earlier one, nor turn a requested help text into an
    // error.
    if (Stopped()) return;
    FResult.Action = ReadAction::Refuse;
    FResult.Problem = problem;
    FResult.Message = message;
  }

  void Value(std::string_view argument) {
    if (Stopped()) return;
    // Values from all three places in ReadOptions that find one end up here, so the limit of one
    // VALUE also holds for those after "--". A lone "-" is stored like any other value.
    if (FOptions.Value) {
      Refuse("extra operand " + QuoteForMessage(argument) + " (only one VALUE may be given)");
      return;
    }
    FOptions.Value = std::string(argument);
  }

  // One option that getopt_long found, with its argument when it takes one.
  void Option(const OptionSpec& spec, const char* argument) {
    // After the first problem, --help or --version, only --json still counts.
    if (spec.Id == OptionId::Json) FOptions.Json = true;
    if (Stopped()) return;
    // getopt_long leaves the argument null for an option that takes none, and a string_view must
    // not be built from a null pointer.
    const std::string_view text = argument != nullptr ? std::string_view(argument) : std::string_view();
    ServerRequest& server = FOptions.Server;
    switch (spec.Id) {
      case OptionId::On:
      case OptionId::Off:
        if (const std::optional<int> flag = FindFlag(text)) {
          // Switches are appended, not merged, so naming a flag twice keeps both entries in the
          // order typed.
          FOptions.Switches.push_back({*flag, spec.Id == OptionId::On});
        } else {
          // Unlike the other refusals this one brings its own full message, so the usual pointer
          // to --help is not added by Refuse.
          RefuseWith("unknown flag " + QuoteForMessage(text), UnknownFlagMessage(text));
        }
        break;
      case OptionId::Json:
        // Already recorded above, ahead of the test that ignores options after the reading has
        // stopped.
        break;
      case OptionId::Quiet:
        FOptions.Quiet = true;
        break;
      case OptionId::List:
        FOptions.List = true;
        break;
      case OptionId::Help:
        // From here on the later arguments change nothing but the JSON setting: "--help --bogus"
        // shows the help, while "--bogus --help" is refused.
        FResult.Action = ReadAction::ShowHelp;
        break;
      case OptionId::Version:
        FResult.Action = ReadAction::ShowVersion;
        break;
      case OptionId::Query:
      case OptionId::Apply:
        // A second request is refused even when it repeats the first, as there is room for one
        // mode and one server.
        if (server.Mode != ServerMode::None) {
          Refuse("only one --query or --apply may be given");
        } else {
          server.Mode = spec.Id == OptionId::Query ? ServerMode::Query : ServerMode::Apply;
          server.Server = std::string(text);
        }
        break;
      case OptionId::DropUnknown:
        server.DropUnknown = true;
        break;
      case OptionId::PasswordFile:
        // A copy is needed because the text points into strings that ReadOptions destroys when it
        // returns. When the option is repeated, the last file name stands.
        server.PasswordFile = std::string(text);
        break;
      case OptionId::Timeout: {
        const std::optional<std::chrono::milliseconds> timeout = ReadSeconds(text);
        // An unreadable text and a time outside the limits share one message. "0.05" is 50 ms and
        // passes, while "0.049" is 49 ms and is refused, as is "60.001".
        if (!timeout || *timeout < MinTimeout || *timeout > MaxTimeout) {
          Refuse("invalid timeout " + QuoteForMessage(text) + ": give seconds from 0.05 to 60, such as 1.5");
        } else {
          server.Timeout = *timeout;
        }
        break;
      }
      case OptionId::Protocol:
        // The three words must match exactly, in lower case and without shortening, unlike flag
        // names and most long options.
        if (text == "getstatus") {
          server.Protocol = StatusProtocol::GetStatus;
        } else if (text == "status") {
          server.Protocol = StatusProtocol::Status;
        } else if (text == "auto") {
          server.Protocol = StatusProtocol::Auto;
        } else {
          Refuse("invalid protocol " + QuoteForMessage(text) + ": give getstatus, status or auto");
        }
        break;
    }
  }

  // The checks that need the whole command line.
  void Finish() {
    // After --help, --version or an earlier problem the settings may be incomplete, so judging
    // their combination would mean nothing.
    if (Stopped()) return;
    if (FOptions.Json && FOptions.Quiet) return Refuse("--json and --quiet cannot be combined");
    if (const std::optional<std::string> problem = CheckServerOptions(FOptions)) return Refuse(*problem);
    // A server request has passed its own rules by now and may lack a VALUE, as --query must, so
    // the local rules below do not apply to it.
    if (FOptions.Server.Mode != ServerMode::None) return;
    // --json is left out of this test because the list can be printed in that form too.
    if (FOptions.List && (FOptions.Value || !FOptions.Switches.empty() || FOptions.Quiet)) {
      return Refuse("--list takes no VALUE, --on, --off or --quiet");
    }
    if (!FOptions.List && !FOptions.Value && FOptions.Switches.empty()) {
      return Refuse("missing VALUE (or --on, --off, --list)");
    }
  }

 private:
  Options& FOptions;
  OptionsResult& FResult;
};

}  // namespace

bool IsOption(std::string_view argument) {
  // A lone "-" stops here and so counts as a value. A bare "--" is no option either, but
  // ReadOptions looks for it before it asks this function.
  if (argument.size() < 2 || argument[0] != '-') return false;
  if (argument[1] == '-') return argument.size() > 2;
  // No short option is x or X, so "-x1F" and "-X1F" are left to the value rules.
  return IsAsciiLetter(argument[1]) && argument[1] != 'x' && argument[1] != 'X';
}

// Works in three steps: the scan for a password, the setup of getopt_long's tables and argument
// array, and the walk over the arguments. A refusal in the first step does not skip the others, as
// a later --json still has to be noticed.
OptionsResult ReadOptions(const std::vector<std::string>& args, Options& options) {
  OptionsResult result;
  Reader reader(options, result);

  for (const std::string& argument : args) {
    // This looks at every argument, including those after "--" and those that another option would
    // take as its own. It runs before --help can stop the reader, so "--help --password=x" is
    // refused. The length test leaves a bare "--" alone.
    if (argument.size() > 2 && argument.starts_with("--") && LooksLikePassword(TypedName(argument))) {
      reader.Refuse(
          "the rcon password is never taken from the command line, where other users can read it in the "
          "process list; give --password-file FILE or set " +
          std::string(PasswordVariable));
      // One hit is enough, because the reader keeps only the first problem.
      break;
    }
  }

  // A leading "-" keeps the arguments in their order, and a leading ":" makes a missing
  // argument its own case. Every message is the reader's, so getopt_long prints none.
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < OptionTable.size(); ++i) {
    const OptionSpec& spec = OptionTable[i];
    // No ":" follows the letter, which is right as long as every option with a short form takes no
    // argument, as in the present table. A short option with an argument would need one here.
    if (spec.Short != 0) shortOptions += spec.Short;
    // The names are string literals, so each ends with a null character.
    longOptions.push_back(
        {spec.Long.data(), spec.TakesArgument ? required_argument : no_argument, nullptr, CodeOf(spec, i)});
  }
  // getopt_long finds the end of the table by this row of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long wants writable char pointers, which the const arguments cannot give. The copies
  // must all be in place before argv takes their addresses, and the vector must not grow or change
  // afterwards.
  std::vector<std::string> copies(args.size() + 1);
  // getopt_long expects the program name in front and begins reading at index 1, so the user's
  // arguments are shifted by one.
  copies[0] = std::string(ProgramName);
  std::copy(args.begin(), args.end(), copies.begin() + 1);
  std::vector<char*> argv;
  for (std::string& copy : copies) argv.push_back(copy.data());
  // The closing null is not counted in argc, which is taken from the copies.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // getopt_long keeps its place between calls; a first call over no arguments at all starts it
  // afresh, so that every reading begins clean.
  opterr = 0;
  optind = 0;
  char* noArguments[] = {argv[0], nullptr};
  getopt_long(1, noArguments, shortOptions.c_str(), longOptions.data(), nullptr);

  optind = 1;
  while (optind < argc) {
    // getopt_long is between arguments here, never inside a group of short options: a group is
    // itself an option, so it is never taken for a VALUE.
    const std::string_view next = argv[optind];
    if (next == "--") {
      // The rest bypasses both IsOption and getopt_long, so "--json" after "--" is a VALUE. A
      // second one is refused by the reader.
      for (int i = optind + 1; i < argc; ++i) reader.Value(argv[i]);
      break;
    }
    // Deciding this before getopt_long is called keeps "-5" or "-x1F" from being read as groups of
    // short options. As getopt_long does not see the value, optind has to be moved on by hand.
    if (!IsOption(next)) {
      reader.Value(next);
      ++optind;
      continue;
    }
    const int before = optind;
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // The text is needed only for an unknown long option. There optind has moved on by one, so the
    // element just behind it is the option itself; when optind has not moved, the reading is still
    // inside that element.
    const std::string_view element = argv[optind > before ? optind - 1 : before];
    // The leading "-" in the short options makes getopt_long report an argument that is no option
    // as code 1, with its text in optarg.
    if (code == 1) {
      reader.Value(optarg);
    } else if (code == ':') {
      // optopt holds the code from the table, so a row is found. This happens when "--on" is the
      // last argument; otherwise the next argument is taken as the name, even if it looks like an
      // option.
      const OptionSpec* spec = SpecOfCode(optopt);
      const bool names = spec->Id == OptionId::On || spec->Id == OptionId::Off;
      reader.Refuse("option " + LongName(*spec) + (names ? " requires a flag name" : " requires an argument"));
    } else if (code == '?') {
      // optopt tells three cases apart. For "--json=1" it is the code of a known option, which
      // takes no argument; for an unknown short letter it is that letter, which has no row; for an
      // unknown or ambiguous long name it is 0.
      if (const OptionSpec* spec = optopt != 0 ? SpecOfCode(optopt) : nullptr) {
        reader.Refuse("option " + LongName(*spec) + " doesn't allow an argument");
      } else if (optopt != 0) {
        const char letter = static_cast<char>(optopt);
        reader.Refuse("invalid option -- " + QuoteForMessage(std::string_view(&letter, 1)));
      } else {
        reader.Refuse(UnknownLongOption(element));
      }
    } else if (const OptionSpec* spec = SpecOfCode(code)) {
      reader.Option(*spec, optarg);
    }
  }
  // Called once the walk is over, also when "--" ended it early, so that the checks see all the
  // settings.
  reader.Finish();
  return result;
}

// Both views point at constants that last as long as the program, so callers may keep them.
std::string_view HelpText() { return Help; }
std::string_view VersionText() { return Version; }

}  // namespace cli
