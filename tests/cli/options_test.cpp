// The pieces of dmflags called directly: the option reader, the evaluation of a value and of
// --apply's plan, and the help text and manual page against the option table.

#include "Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Evaluate.h"
#include "FlagNames.h"

namespace {

// What the reader made of a command line, in a line that a table row can hold.
std::string Describe(const cli::Options& options) {
  // The pieces come in a fixed order that the expected strings of the table must follow: output
  // options, value, switches, then the server settings. Arguments {"-q", "5"} and {"5", "-q"}
  // would both read as "quiet value=5". Options with nothing set give an empty text.
  std::string text;
  // The blank goes before a piece and only when something is already there, so the text neither
  // starts nor ends with one and can be compared as a whole.
  const auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : " ") + piece; };
  if (options.Json) add("json");
  if (options.Quiet) add("quiet");
  if (options.List) add("list");
  // The optional is tested, not the text in it, so an empty value that was given would still show
  // as "value=" and differ from no value.
  if (options.Value) add("value=" + *options.Value);
  // A switch shows the table index of its flag, not its name or bit, so "--on no-armor" reads
  // "on=6". The switches stay in the order they were read: "on=9 off=9" and "off=9 on=9" are
  // different results.
  for (const cli::FlagSwitch& s : options.Switches) add((s.On ? "on=" : "off=") + std::to_string(s.Flag));
  const cli::ServerRequest& server = options.Server;
  // A mode other than these two adds nothing, which is how the rows without a server option read.
  if (server.Mode == cli::ServerMode::Query) add("query=" + server.Server);
  if (server.Mode == cli::ServerMode::Apply) add("apply=" + server.Server);
  if (server.PasswordFile) add("password-file=" + *server.PasswordFile);
  // The count is printed with "ms" and no conversion, so the rows also pin the unit and the
  // rounding: "--timeout 0.25" must come out as "timeout=250ms" and 0.05 as "timeout=50ms".
  if (server.Timeout) add("timeout=" + std::to_string(server.Timeout->count()) + "ms");
  // No protocol given and "auto" given stay apart: the first adds nothing, the second adds
  // "protocol=auto".
  if (server.Protocol) {
    add(*server.Protocol == cli::StatusProtocol::GetStatus ? "protocol=getstatus"
        : *server.Protocol == cli::StatusProtocol::Status  ? "protocol=status"
                                                           : "protocol=auto");
  }
  if (server.DropUnknown) add("drop-unknown");
  return text;
}

// One command line and what must come of it. ReadOptionsTest runs once for each row.
struct OptionsCase {
  // This becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique in the table and hold only letters, digits and underscores, or GoogleTest rejects it.
  std::string Name;
  // The arguments without the program's name: {"5"} reads as the value 5.
  std::vector<std::string> Args;
  cli::ReadAction Action;
  // For Run, what was read (Describe); for Refuse, the reason; for the others, nothing.
  std::string Expected;
};

// GoogleTest prints the parameter of a failed test with this operator, which it finds because it
// stands in the namespace of the type. Without it the failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const OptionsCase& c) { return out << c.Name; }

// The fixture adds nothing of its own. Its name differs from the suite ReadOptions further down
// because GoogleTest does not let TEST and TEST_P share a suite with different fixture classes.
class ReadOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ReadOptionsTest, ReadsOrRefuses) {
  const OptionsCase& c = GetParam();
  // Each row gets new options, so nothing read for one row can make another pass.
  cli::Options options;
  const cli::OptionsResult result = cli::ReadOptions(c.Args, options);
  // The casts make a failure print both actions as numbers, and the streamed problem tells why a
  // line that should have run was refused. The check does not end the test, so the texts below are
  // compared as well.
  EXPECT_EQ(static_cast<int>(result.Action), static_cast<int>(c.Action)) << result.Problem;
  // The branch follows the expected action, not the one returned, so a wrong action still gets the
  // checks of its row.
  switch (c.Action) {
    case cli::ReadAction::Run:
      EXPECT_EQ(Describe(options), c.Expected);
      EXPECT_EQ(result.Problem, "");
      break;
    case cli::ReadAction::Refuse:
      // The whole reason is compared, so a change of wording in the reader needs the same change
      // in the table. For the message only the start is compared: the 10 added to the length are
      // the nine characters of "dmflags: " and one line feed. What follows that first line is left
      // open.
      EXPECT_EQ(result.Problem, c.Expected);
      // The message for standard error begins with the reason, in the program's name.
      EXPECT_EQ(result.Message.substr(0, c.Expected.size() + 10), "dmflags: " + c.Expected + "\n");
      break;
    case cli::ReadAction::ShowHelp:
    case cli::ReadAction::ShowVersion:
      // This checks the row itself: help and version have no text to compare, so an expectation
      // written there by mistake would otherwise go unnoticed.
      EXPECT_EQ(c.Expected, "");
      break;
  }
}

using cli::ReadAction;
// Every password row expects this one text, which has no place for the argument, so "hunter2"
// cannot be repeated in it. The rows also fix its precedence: {"--bogus", "--rcon=hunter2"} gives
// this reason and not the one for "--bogus", and "--on" does not swallow a following
// "--password=hunter2" as a flag name.
const std::string PasswordRefused =
    "the rcon password is never taken from the command line, where other users can read it in the process list; "
    "give --password-file FILE or set DMFLAGS_RCON_PASSWORD";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadOptionsTest,
    ::testing::Values(
        // Values, and arguments that look like options but are values.
        OptionsCase{"Value", {"5"}, ReadAction::Run, "value=5"},
        OptionsCase{"MinusFiveIsAValue", {"-5"}, ReadAction::Run, "value=-5"},
        OptionsCase{"MinusZeroIsAValue", {"-0"}, ReadAction::Run, "value=-0"},
        OptionsCase{"MinusDollarIsAValue", {"-$10"}, ReadAction::Run, "value=-$10"},
        OptionsCase{"MinusLowerXIsAValue", {"-x1F"}, ReadAction::Run, "value=-x1F"},
        OptionsCase{"MinusUpperXIsAValue", {"-X1F"}, ReadAction::Run, "value=-X1F"},
        OptionsCase{"MinusUpperXTenIsAValue", {"-X10", "-q"}, ReadAction::Run, "quiet value=-X10"},
        OptionsCase{"MinusBlankIsAValue", {"- 5"}, ReadAction::Run, "value=- 5"},
        OptionsCase{"DashAloneIsStandardInput", {"-q", "-"}, ReadAction::Run, "quiet value=-"},
        OptionsCase{"ValueBeforeOptions", {"0x1f", "--quiet"}, ReadAction::Run, "quiet value=0x1f"},
        OptionsCase{"DoubleDashEndsOptions", {"--", "-q"}, ReadAction::Run, "value=-q"},
        OptionsCase{"DoubleDashAfterDoubleDash", {"-q", "--", "--"}, ReadAction::Run, "quiet value=--"},
        OptionsCase{"TwoValues", {"1", "2"}, ReadAction::Refuse, "extra operand '2' (only one VALUE may be given)"},
        OptionsCase{"NothingToDo", {}, ReadAction::Refuse, "missing VALUE (or --on, --off, --list)"},
        // Long and short options.
        OptionsCase{"ShortGroup", {"-jl"}, ReadAction::Run, "json list"},
        OptionsCase{"ShortQuiet", {"-q", "5"}, ReadAction::Run, "quiet value=5"},
        OptionsCase{"LongJson", {"--json", "5"}, ReadAction::Run, "json value=5"},
        OptionsCase{"AbbreviatedJson", {"--js", "5"}, ReadAction::Run, "json value=5"},
        OptionsCase{"AbbreviatedList", {"--l"}, ReadAction::Run, "list"},
        OptionsCase{"OnAttached", {"--on=no-armor"}, ReadAction::Run, "on=6"},
        OptionsCase{"OnSeparate", {"--on", "No Armor", "--off", "NO_HEALTH"}, ReadAction::Run, "on=6 off=0"},
        OptionsCase{"OffAbbreviated", {"--of=no-health", "7"}, ReadAction::Run, "value=7 off=0"},
        OptionsCase{"SwitchesKeepTheirOrder", {"--on", "allow-lean", "--off", "allow-lean"}, ReadAction::Run,
                    "on=9 off=9"},
        OptionsCase{"OnTakesTheNextArgumentWhatever", {"--on", "-q"}, ReadAction::Refuse, "unknown flag '-q'"},
        OptionsCase{"UnknownFlag", {"--on", "No Armour"}, ReadAction::Refuse, "unknown flag 'No Armour'"},
        OptionsCase{"OnNeedsAName", {"--on"}, ReadAction::Refuse, "option '--on' requires a flag name"},
        OptionsCase{"AbbreviatedOffNeedsAName", {"-q", "--of"}, ReadAction::Refuse,
                    "option '--off' requires a flag name"},
        OptionsCase{"Help", {"--help"}, ReadAction::ShowHelp, ""},
        OptionsCase{"HelpWinsOverLaterErrors", {"-h", "--bogus"}, ReadAction::ShowHelp, ""},
        OptionsCase{"ErrorBeforeHelpWins", {"--bogus", "-h"}, ReadAction::Refuse, "unrecognized option '--bogus'"},
        OptionsCase{"VersionAbbreviated", {"--vers"}, ReadAction::ShowVersion, ""},
        OptionsCase{"VersionShort", {"-V"}, ReadAction::ShowVersion, ""},
        // Refusals.
        OptionsCase{"UnknownLong", {"--frobnicate"}, ReadAction::Refuse, "unrecognized option '--frobnicate'"},
        OptionsCase{"UnknownLongWithArgumentHidesIt", {"--passwd=hunter2"}, ReadAction::Refuse,
                    "unrecognized option '--passwd'"},
        OptionsCase{"LongerThanAnyOption", {"--jsonl", "5"}, ReadAction::Refuse, "unrecognized option '--jsonl'"},
        OptionsCase{"ThreeDashesAreAnUnknownOption", {"---json"}, ReadAction::Refuse,
                    "unrecognized option '---json'"},
        OptionsCase{"DoubleDashAndDigitIsAnOption", {"--5"}, ReadAction::Refuse, "unrecognized option '--5'"},
        OptionsCase{"UnknownShort", {"-qz", "5"}, ReadAction::Refuse, "invalid option -- 'z'"},
        OptionsCase{"ShortXInsideAGroup", {"-qx"}, ReadAction::Refuse, "invalid option -- 'x'"},
        OptionsCase{"AmbiguousO", {"--o", "x"}, ReadAction::Refuse,
                    "option '--o' is ambiguous; possibilities: '--on' '--off'"},
        OptionsCase{"AmbiguousQu", {"--qu", "5"}, ReadAction::Refuse,
                    "option '--qu' is ambiguous; possibilities: '--quiet' '--query'"},
        OptionsCase{"AmbiguousWithArgumentHidesIt", {"--p=hunter2"}, ReadAction::Refuse,
                    "option '--p' is ambiguous; possibilities: '--password-file' '--protocol'"},
        OptionsCase{"JsonTakesNoArgument", {"--json=yes", "5"}, ReadAction::Refuse,
                    "option '--json' doesn't allow an argument"},
        OptionsCase{"AbbreviationNamedInFull", {"--js=yes", "5"}, ReadAction::Refuse,
                    "option '--json' doesn't allow an argument"},
        OptionsCase{"JsonAndQuiet", {"-jq", "5"}, ReadAction::Refuse, "--json and --quiet cannot be combined"},
        OptionsCase{"ListTakesNoValue", {"--list", "5"}, ReadAction::Refuse,
                    "--list takes no VALUE, --on, --off or --quiet"},
        // Passwords on the command line, refused before anything else is read.
        OptionsCase{"Password", {"1", "--password", "hunter2"}, ReadAction::Refuse, PasswordRefused},
        OptionsCase{"PasswordAttached", {"--password=hunter2"}, ReadAction::Refuse, PasswordRefused},
        OptionsCase{"RconPassword", {"--rcon-password=hunter2"}, ReadAction::Refuse, PasswordRefused},
        OptionsCase{"TwoLettersOfPasswordFile", {"--pa=hunter2"}, ReadAction::Refuse, PasswordRefused},
        OptionsCase{"ShortenedPasswordFile", {"--password-fil", "hunter2"}, ReadAction::Refuse, PasswordRefused},
        OptionsCase{"PasswordBeforeAnEarlierError", {"--bogus", "--rcon=hunter2"}, ReadAction::Refuse,
                    PasswordRefused},
        OptionsCase{"PasswordAsTheNameOfASwitch", {"--on", "--password=hunter2"}, ReadAction::Refuse,
                    PasswordRefused},
        // The server options.
        OptionsCase{"Query", {"--query", "127.0.0.1:27960"}, ReadAction::Run, "query=127.0.0.1:27960"},
        OptionsCase{"QueryAttachedWithSettings", {"--query=h:1", "--timeout", "0.25", "--protocol=status"},
                    ReadAction::Run, "query=h:1 timeout=250ms protocol=status"},
        OptionsCase{"ApplyEverything",
                    {"--apply", "h", "$10", "--on", "no-armor", "--drop-unknown", "--password-file", "f",
                     "--timeout=60", "--protocol", "getstatus", "-j"},
                    ReadAction::Run,
                    "json value=$10 on=6 apply=h password-file=f timeout=60000ms protocol=getstatus drop-unknown"},
        OptionsCase{"ProtocolAuto", {"--query", "h", "--prot=auto"}, ReadAction::Run, "query=h protocol=auto"},
        OptionsCase{"DropUnknownWithAValue", {"--apply", "h", "--drop-unknown", "1"}, ReadAction::Run,
                    "value=1 apply=h drop-unknown"},
        OptionsCase{"QueryNeedsAServer", {"--query"}, ReadAction::Refuse, "option '--query' requires an argument"},
        OptionsCase{"DropUnknownTakesNoArgument", {"--query", "a", "--drop-unknown=yes"}, ReadAction::Refuse,
                    "option '--drop-unknown' doesn't allow an argument"},
        OptionsCase{"QueryAndApply", {"--query", "a", "--apply", "b", "1"}, ReadAction::Refuse,
                    "only one --query or --apply may be given"},
        OptionsCase{"TimeoutTakesTheNextArgumentWhatever", {"--query", "a", "--timeout", "-5"}, ReadAction::Refuse,
                    "invalid timeout '-5': give seconds from 0.05 to 60, such as 1.5"},
        OptionsCase{"TimeoutTooShort", {"--query", "a", "--timeout=0.049"}, ReadAction::Refuse,
                    "invalid timeout '0.049': give seconds from 0.05 to 60, such as 1.5"},
        OptionsCase{"ShortestTimeout", {"--query", "a", "--timeout=0.05"}, ReadAction::Run, "query=a timeout=50ms"},
        OptionsCase{"UnknownProtocol", {"--query", "a", "--protocol", "info"}, ReadAction::Refuse,
                    "invalid protocol 'info': give getstatus, status or auto"},
        OptionsCase{"QueryTakesNoValue", {"--query", "a", "5"}, ReadAction::Refuse,
                    "--query takes no VALUE (--apply sets one)"},
        OptionsCase{"ApplyNeedsAChange", {"--apply", "a"}, ReadAction::Refuse,
                    "--apply needs a VALUE, --on, --off or --drop-unknown"},
        OptionsCase{"PasswordFileWithQuery", {"--query", "a", "--password-file", "f"}, ReadAction::Refuse,
                    "--password-file belongs to --apply; --query needs no password"},
        OptionsCase{"PasswordFileWithoutMode", {"5", "--password-file", "f"}, ReadAction::Refuse,
                    "--password-file belongs to --apply"},
        OptionsCase{"TimeoutWithoutMode", {"5", "--timeout", "1"}, ReadAction::Refuse,
                    "--timeout, --protocol and --drop-unknown need --query or --apply"},
        OptionsCase{"ListWithQuery", {"--list", "--query", "a"}, ReadAction::Refuse,
                    "--list cannot be combined with --query or --apply"},
        OptionsCase{"StandardInputWithApply", {"--apply", "a", "-"}, ReadAction::Refuse,
                    "values from standard input ('-') cannot be combined with --query or --apply"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

// A refused command line is still answered in JSON when --json was given anywhere in it.
TEST(ReadOptions, NotesJsonAfterTheFirstProblem) {
  // In each line the problem stands before the JSON option, so a reader that stopped at the first
  // problem would miss it. The long, short and abbreviated forms ("--json", "-j", "--js") must all
  // be noticed, also after a refused password.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus", "--json"}, {"-qz", "-j"}, {"--on", "x", "--js"}, {"--password=x", "--json"}}) {
    // New options for each pass: with one object for all four lines, Json set by the first would
    // hide a miss in the later ones.
    cli::Options options;
    EXPECT_EQ(cli::ReadOptions(args, options).Action, cli::ReadAction::Refuse) << args[0];
    EXPECT_TRUE(options.Json) << args[0];
  }
}

// Reading twice in one process starts afresh each time, whatever the last reading left.
TEST(ReadOptions, StartsAfreshEachTime) {
  // The first reading is refused in the middle of the group "-jz", the place where a reader that
  // keeps its position between calls would leave it inside an argument.
  cli::Options first;
  EXPECT_EQ(cli::ReadOptions({"-q", "-jz"}, first).Problem, "invalid option -- 'z'");
  cli::Options second;
  // The second reading must begin at its own first argument. "-5" is a value here and "-l" the
  // list option, and the two together are refused.
  EXPECT_EQ(cli::ReadOptions({"-5", "-l"}, second).Problem, "--list takes no VALUE, --on, --off or --quiet");
  // A refused line still leaves what was read in the options. Neither "quiet" nor "json" from the
  // first reading may appear.
  EXPECT_EQ(Describe(second), "list value=-5");
}

// One call of MakePlan: the server's current value, what the user asked for, and the four numbers
// that must result.
struct PlanCase {
  std::string Name;
  std::int32_t Current;
  // Without a typed value the plan starts from Current; with one it starts from that value, and
  // Current only supplies the bits outside the table that are to be kept.
  std::optional<std::int32_t> Typed;
  std::vector<cli::FlagSwitch> Switches;
  // Chooses what happens to bits that belong to no flag. With Current 4095 these are 1984
  // (64+128+256+512+1024): false keeps them in the result, true moves them to Dropped.
  bool DropUnknown;
  // The row lists Start, Result, Kept and Dropped. Kept bits are part of Result and dropped ones
  // are not: typing 2097153 over 4095 keeps 1984 from the server, drops the typed 2097152 and
  // gives 1 + 1984 = 1985.
  cli::Plan Expected;
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) { return out << c.Name; }

class MakePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MakePlanTest, StartsSwitchesAndKeepsOrDrops) {
  const PlanCase& c = GetParam();
  // Traced for 4095 with infinite ammo switched on: the start is 4095 and the switch adds 16384.
  // Keeping the server's bits gives 20479; dropping them takes 1984 away and gives 18495.
  const cli::Plan plan = cli::MakePlan(c.Current, c.Typed, c.Switches, c.DropUnknown);
  EXPECT_EQ(plan.Start, c.Expected.Start);
  EXPECT_EQ(plan.Result, c.Expected.Result);
  EXPECT_EQ(plan.Kept, c.Expected.Kept);
  // Dropped joins the bits lost from both sources. With 64 on the server, 129 typed and unknown
  // bits dropped, it is 64 + 128 = 192.
  EXPECT_EQ(plan.Dropped, c.Expected.Dropped);
}

// Both constants are indexes into the flag table, not bits. The rows show the difference: index 7
// sets 16384, while index 0 sets 1.
constexpr int InfiniteAmmo = 7;
constexpr int NoHealth = 0;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Plans, MakePlanTest,
    ::testing::Values(
        PlanCase{"FromTheServerKeepingItsBits", 4095, std::nullopt, {{InfiniteAmmo, true}}, false,
                 {4095, 20479, 1984, 0}},
        PlanCase{"FromTheServerDroppingItsBits", 4095, std::nullopt, {{InfiniteAmmo, true}}, true,
                 {4095, 18495, 0, 1984}},
        PlanCase{"ValueKeepsTheServersBitsAndDropsItsOwn", 4095, 2097153, {}, false, {2097153, 1985, 1984, 2097152}},
        PlanCase{"DropUnknownWithAValueDropsTheServersBits", 4095, 1, {}, true, {1, 1, 0, 1984}},
        PlanCase{"DropUnknownWithAValueDropsBoth", 64, 129, {{NoHealth, false}}, true, {129, 0, 0, 192}},
        PlanCase{"NothingOutsideTheTable", 1, std::nullopt, {{NoHealth, false}}, false, {1, 0, 0, 0}}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct EvaluateCase {
  std::string Name;
  // Empty means that no value was given, and the switches then start from zero. That differs from
  // an empty text, which would be input to read.
  std::optional<std::string> Input;
  std::vector<cli::FlagSwitch> Switches;
  std::string Reason;  // empty: valid
  // The number as read, before any switch and with the bits that have no flag still in it. It is 0
  // in the rows that are refused.
  std::int32_t Value;
  // The number after the switches, without the bits that have no flag: 4095 gives 2111. For
  // refused input it stays 0 even when a switch was asked for, as the row with "12a" shows.
  std::int32_t Result;
  std::int32_t Dropped;
};

std::ostream& operator<<(std::ostream& out, const EvaluateCase& c) { return out << c.Name; }

class EvaluateTest : public ::testing::TestWithParam<EvaluateCase> {};

// The switches act one after the other. From "$1", no health off gives 0, infinite ammo on gives
// 16384, and no health on again gives 16385; any order that ended with the off switch would give
// 16384.
TEST_P(EvaluateTest, ReadsSwitchesAndEncodes) {
  const EvaluateCase& c = GetParam();
  // The view points into the string of the row, which outlives the call and the checks below.
  const cli::Outcome outcome =
      cli::Evaluate(c.Input ? std::optional<std::string_view>(*c.Input) : std::nullopt, c.Switches);
  // An outcome is valid exactly when it has no reason, so the row's reason alone decides what both
  // functions must say.
  EXPECT_EQ(cli::IsValid(outcome), c.Reason.empty());
  EXPECT_EQ(cli::Reason(outcome), c.Reason);
  EXPECT_EQ(outcome.Value, c.Value);
  EXPECT_EQ(outcome.Result, c.Result);
  // For a value without switches the parts add up: 2111 in the result and 1984 dropped make the
  // 4095 that was read.
  EXPECT_EQ(cli::DroppedBits(outcome), c.Dropped);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, EvaluateTest,
    ::testing::Values(
        EvaluateCase{"DropsBitsWithoutFlag", "4095", {}, "", 4095, 2111, 1984},
        EvaluateCase{"SwitchesActInOrder", "$1", {{NoHealth, false}, {InfiniteAmmo, true}, {NoHealth, true}}, "", 1,
                     16385, 0},
        EvaluateCase{"SwitchesOnlyStartFromZero", std::nullopt, {{InfiniteAmmo, true}}, "", 0, 16384, 0},
        EvaluateCase{"Refused", "12a", {{InfiniteAmmo, true}}, "not a number", 0, 0, 0},
        EvaluateCase{"Negative", "-5", {}, "negative", 0, 0, 0}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty text and no error, so the caller has to check for
  // that.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each option of the table has its own entry in --help and in the manual page, with its short
// form when it has one: a line of the option list in --help, and a tagged paragraph in the
// manual page (the line after .TP).
TEST(Documentation, NamesEveryOptionOfTheTable) {
  const std::string help(cli::HelpText());
  const std::string manual = ReadFile(DMFLAGS_MANUAL_PAGE);
  // Ends the test here, since with an empty manual page the loop below would report every option
  // as missing and bury the real cause.
  ASSERT_FALSE(manual.empty()) << DMFLAGS_MANUAL_PAGE;
  std::vector<std::string> tagged;
  std::istringstream lines(manual);
  std::string line;
  bool afterTp = false;
  while (std::getline(lines, line)) {
    // The flag still speaks of the previous line at this point. Setting it first would collect the
    // ".TP" lines themselves instead of the tags after them.
    if (afterTp) tagged.push_back(line);
    // The comparison is with the whole line, so a ".TP" followed by an indent or a blank does not
    // mark a tag.
    afterTp = line == ".TP";
  }
  for (const cli::OptionSpec& spec : cli::OptionTable) {
    const std::string name(spec.Long);
    // Both forms are four characters wide, "-j, " or four blanks, because the help text lines up
    // its long names whether or not a short one stands before them.
    const std::string shortForm = spec.Short != 0 ? std::string("-") + spec.Short + ", " : "    ";
    // For --json this looks for a line starting with two blanks and "-j, --json ". The character
    // after the name matters: it ends the name, so a longer option cannot stand in for a shorter
    // one, and it checks that an argument is shown in capitals after "=" just when the table says
    // one is taken.
    const std::regex helpEntry("(^|\n)  " + shortForm + "--" + name + (spec.TakesArgument ? "=[A-Z]" : " "));
    EXPECT_TRUE(std::regex_search(help, helpEntry)) << "--help has no entry for --" << name;

    std::string escaped;
    // Manual pages write a literal hyphen as a backslash and a hyphen, so "password-file" has to
    // be searched for in that form.
    for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    bool found = false;
    for (const std::string& tag : tagged) {
      // An option without a short form passes this part at once. Otherwise the letter must stand
      // in the same tag as the long name, with a blank after it.
      const bool hasShort = spec.Short == 0 || tag.find(std::string("\\-") + spec.Short + " ") != std::string::npos;
      found = found || (tag.find("\\-\\-" + escaped) != std::string::npos && hasShort);
    }
    // A failure does not stop the loop, so one run names all the options that lack an entry.
    EXPECT_TRUE(found) << "the manual page has no entry for --" << name;
  }
}

// A flag name as a user types it: any case, blanks, hyphens and underscores alike, blanks
// around it dropped and a run of them counted as one; anything else names no flag.
struct FlagNameCase {
  std::string Name;
  std::string Typed;
  // None and 0 must stay apart, because 0 is the index of a real flag, "No Health".
  std::optional<int> Index;
};

std::ostream& operator<<(std::ostream& out, const FlagNameCase& c) { return out << c.Name; }

class FindFlagTest : public ::testing::TestWithParam<FlagNameCase> {};

// Comparing the optionals covers both outcomes in one step. A run of separators counts as one, so
// "no - health" finds 0, but a separator cannot be left out: "nohealth" finds none. Hyphens and
// underscores at the ends are not dropped as blanks are, so "-no-health" finds none either.
TEST_P(FindFlagTest, FindsTheFlagOrNone) { EXPECT_EQ(cli::FindFlag(GetParam().Typed), GetParam().Index); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, FindFlagTest,
    ::testing::Values(
        FlagNameCase{"Label",                  "No Health",         0},
        FlagNameCase{"ScriptName",             "no-health",         0},
        FlagNameCase{"Underscores",            "NO_HEALTH",         0},
        FlagNameCase{"LastFlag",               "german shotgun",    11},
        FlagNameCase{"TrailingBlank",          "No Health ",        0},
        FlagNameCase{"LeadingBlanks",          "  no-health",       0},
        FlagNameCase{"TabsAround",             "\tno health\t",     0},
        FlagNameCase{"TwoBlanksInside",        "no  health",        0},
        FlagNameCase{"BlankHyphenBlank",       "no - health",       0},
        FlagNameCase{"HyphenAndUnderscore",    "no-_health",        0},
        FlagNameCase{"RunInsideLongerName",    "old   sniperrifle", 10},
        FlagNameCase{"NoSeparator",            "nohealth",          std::nullopt},
        FlagNameCase{"LeadingHyphen",          "-no-health",        std::nullopt},
        FlagNameCase{"TrailingUnderscore",     "no-health_",        std::nullopt},
        FlagNameCase{"MisspeltLabel",          "No Armour",         std::nullopt},
        FlagNameCase{"BlankOnly",              "   ",               std::nullopt},
        FlagNameCase{"Empty",                  "",                  std::nullopt},
        FlagNameCase{"NoBreakSpaceIsNoBlank",  "no\xC2\xA0health",   std::nullopt},
        FlagNameCase{"LineEndIsNoBlank",       "no-health\n",       std::nullopt}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

}  // namespace
