#pragma once
// Reading dmflags' command line: the table of every option, and the reader that turns the
// arguments into Options or into the reason they are refused. The reader prints nothing; the
// caller shows --help, --version or the message.
//
// An argument is an option when it starts with "--" (a long option, which may be shortened to
// a beginning that no other one shares), or with "-" and an ASCII letter other than x or X (a
// group of short options). Every other argument is a VALUE, so "-5", "-0", "-$10", "-x1F" and
// "-X1F" are values for the value rules to judge, and "-" means standard input. After "--",
// every argument is a VALUE. The options themselves are read by getopt_long; before it runs, a
// first pass refuses anything that looks like a password given on the command line, so that no
// shortening or misspelling can take a password for a file name and show it in a message.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Evaluate.h"
#include "ServerCommands.h"

namespace cli {

enum class OptionId {
  On,
  Off,
  Json,
  Quiet,
  List,
  Help,
  Version,
  Query,
  Apply,
  DropUnknown,
  PasswordFile,
  Timeout,
  Protocol
};

struct OptionSpec {
  OptionId Id;
  std::string_view Long;  // the name after "--"
  char Short;             // 0 when the option has no short form
  bool TakesArgument;     // attached after "=", or else the next argument, whatever it is
};

// Every option of the program, in the order --help lists them.
inline constexpr std::array<OptionSpec, 13> OptionTable = {{
    {OptionId::On, "on", 0, true},
    {OptionId::Off, "off", 0, true},
    {OptionId::Json, "json", 'j', false},
    {OptionId::Quiet, "quiet", 'q', false},
    {OptionId::List, "list", 'l', false},
    {OptionId::Help, "help", 'h', false},
    {OptionId::Version, "version", 'V', false},
    {OptionId::Query, "query", 0, true},
    {OptionId::Apply, "apply", 0, true},
    {OptionId::DropUnknown, "drop-unknown", 0, false},
    {OptionId::PasswordFile, "password-file", 0, true},
    {OptionId::Timeout, "timeout", 0, true},
    {OptionId::Protocol, "protocol", 0, true},
}};

struct Options {
  bool Json = false;
  bool Quiet = false;
  bool List = false;
  std::optional<std::string> Value;
  std::vector<FlagSwitch> Switches;
  ServerRequest Server;
};

enum class ReadAction { Run, ShowHelp, ShowVersion, Refuse };

struct OptionsResult {
  ReadAction Action = ReadAction::Run;
  // For Refuse: the reason in one line, and the whole message for standard error.
  std::string Problem;
  std::string Message;
};

// Whether the argument is an option or a group of short options, by the rule above.
bool IsOption(std::string_view argument);

// Reads the arguments (without the program name) into options. The first problem found is the
// one reported; --help and --version act where they stand, so an error after them does not
// count. The reading goes on to the end regardless, only to learn whether --json was given,
// so that a refused command line can still be answered in JSON.
OptionsResult ReadOptions(const std::vector<std::string>& args, Options& options);

// The text of --help and of --version after its first line.
std::string_view HelpText();
std::string_view VersionText();

}  // namespace cli
