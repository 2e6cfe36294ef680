/*
 * Runs the dmflags executable as a child process and compares its exit status, standard output and
 * standard error with what is expected. Most cases are rows of tables: a row holds the arguments,
 * the input and the expected results, and a parameterized test body starts the program and checks
 * them. One table covers plain invocations, one covers streams that fail, and one covers how
 * messages are split into writes. The tests after the tables build their input in code or talk to
 * the program line by line, and parse its JSON where the structure matters more than the exact
 * text. Several expectations rest on the number 1984575, the sum of the twelve flag values, which
 * is the mask of the bits that a result may keep.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

using Json = nlohmann::json;

// The short way to start the program, for tests that need just arguments and input text. Tests
// that have to set up the streams themselves fill in a ProcessSetup and call RunProcess directly.
ProcessResult RunDmflags(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProcess(DMFLAGS_EXECUTABLE, args, input);
}

// One row of the main table. The rows are aggregates filled in by position, so a field that is
// added or moved here shifts the meaning of the values in the rows below.
struct Invocation {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique within the table and made of letters, digits and underscores.
  std::string Name;
  std::vector<std::string> Args;
  std::string Input;
  // An empty string is a real expectation, namely that nothing was printed. Only std::nullopt
  // skips the comparison, as the help cases do, which look for a piece of the text instead.
  std::optional<std::string> Stdout;  // the whole of standard output, when it is checked
  // Left empty, it checks nothing, because an empty string is found at position 0 of any output.
  std::string StdoutHas;              // a piece that standard output must hold
  std::string StderrHas;              // a piece that standard error must hold; empty: no error output at all
  // In these tables 0 means that everything was answered, 1 that reading or writing failed, and 2
  // that a value or the command line was refused. One refused line among good ones is enough for
  // 2.
  int Status;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it to print the parameter.
// Without it a failing case would be shown as a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const Invocation& c) { return out << c.Name; }

class InvocationTest : public ::testing::TestWithParam<Invocation> {};

// The checks are EXPECT and not ASSERT, so one run of a failing case shows every difference in
// status, output and error text together.
TEST_P(InvocationTest, PrintsAndExitsAsExpected) {
  const Invocation& c = GetParam();
  const ProcessResult result = RunDmflags(c.Args, c.Input);
  EXPECT_EQ(result.Status, c.Status);
  if (c.Stdout) {
    EXPECT_EQ(result.Stdout, *c.Stdout);
  }
  EXPECT_NE(result.Stdout.find(c.StdoutHas), std::string::npos) << result.Stdout;
  // The empty string is treated differently here than for StdoutHas: it demands silence on
  // standard error. A successful case that starts to print a warning therefore fails, although its
  // row says nothing about warnings.
  if (c.StderrHas.empty()) {
    EXPECT_EQ(result.Stderr, "");
  } else {
    EXPECT_NE(result.Stderr.find(c.StderrHas), std::string::npos) << result.Stderr;
  }
}

// The full report for 4095, which has bits 0 to 11 set. Bits 0 to 5 and bit 11 belong to flags and
// give 63 + 2048 = 2111; bits 6 to 10 do not and give 64 + 128 + 256 + 512 + 1024 = 1984. The two
// parts add up to 4095 again.
const std::string Report4095 =
    "set dmflags 2111\n"
    "flags on:\n"
    "        1  bit  0  No Health\n"
    "        2  bit  1  No Powerups\n"
    "        4  bit  2  Weapons Stay\n"
    "        8  bit  3  No Falling\n"
    "       16  bit  4  Instant Items\n"
    "       32  bit  5  Same Level\n"
    "     2048  bit 11  No Armor\n"
    "dropped: 1984 (bits 6, 7, 8, 9, 10 belong to no flag)\n";

// The flag table as text, compared byte for byte, so the column widths count as well. A value is 1
// shifted left by its bit, and the twelve values add up to 1984575. A new flag changes this text
// and also that mask, the count of 12 in the JSON list test, the results for large values and the
// list of flag names.
const std::string FlagList =
    "bit      value  name\n"
    "  0          1  No Health\n"
    "  1          2  No Powerups\n"
    "  2          4  Weapons Stay\n"
    "  3          8  No Falling\n"
    "  4         16  Instant Items\n"
    "  5         32  Same Level\n"
    " 11       2048  No Armor\n"
    " 14      16384  Infinite Ammo\n"
    " 17     131072  No Footsteps\n"
    " 18     262144  Allow Lean\n"
    " 19     524288  Old Sniperrifle\n"
    " 20    1048576  German Shotgun\n";

// Has no line feed at the end, because the main table looks for it as a piece of standard error.
// Where the whole error text is compared, the line feed has to be added.
const std::string Usage = "Try 'dmflags --help' for more information.";

// VARNOK_VERSION must be a macro that expands to a string literal, since it is joined to its
// neighbours by literal concatenation. A variable in its place would not compile.
const std::string Version = "dmflags (Varnok dmflags) " VARNOK_VERSION
                            "\n"
                            "Copyright (C) 2026 Varnok developers\n"
                            "License MIT: <https://opensource.org/licenses/MIT>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

// Rows are grouped by topic: numbers, escaping, switches, usage errors, abbreviations, JSON, then
// standard input. Literals such as "\xa0" "42" are split on purpose: a hexadecimal escape takes in
// all hexadecimal digits after it, so "\xa042" would be one oversized escape and not a byte
// followed by 42. Switches work on the starting value in order: 2111 with bit 14 on and bit 11 off
// gives 2111 + 16384 - 2048 = 16447. The excerpt of a line that is too long stops at 32 bytes, or
// at 31 when the next character would be cut in two.
INSTANTIATE_TEST_SUITE_P(
    Values, InvocationTest,
    ::testing::Values(
        Invocation{"ReportDropsBitsWithoutFlag", {"4095"}, "", Report4095, "", "", 0},
        Invocation{"ZeroSwitchesNothingOn", {"0"}, "", "set dmflags 0\nflags on: none\n", "", "", 0},
        Invocation{"OnlyBitsWithoutFlag",
                   {"64"},
                   "",
                   "set dmflags 0\nflags on: none\ndropped: 64 (bit 6 belongs to no flag)\n",
                   "",
                   "",
                   0},
        Invocation{"QuietHexadecimal", {"-q", "$1F"}, "", "set dmflags 31\n", "", "", 0},
        Invocation{"QuietAfterTheValue", {"0x1f", "--quiet"}, "", "set dmflags 31\n", "", "", 0},
        Invocation{"BlanksAroundTheValue", {"-q", " \t42 "}, "", "set dmflags 42\n", "", "", 0},
        Invocation{"PlusAndLeadingZeros", {"-q", "+007"}, "", "set dmflags 7\n", "", "", 0},
        Invocation{"LargestValue", {"-q", "2147483647"}, "", "set dmflags 1984575\n", "", "", 0},
        Invocation{"MinusZeroIsAValue", {"-q", "-0"}, "", "set dmflags 0\n", "", "", 0},
        Invocation{"MinusFiveIsNegative", {"-5"}, "", "", "", "dmflags: invalid value '-5': negative", 2},
        Invocation{"HexSignBitIsNegative", {"$80000000"}, "", "", "", "invalid value '$80000000': negative", 2},
        Invocation{"HexAllOnesIsNegative", {"0xFFFFFFFF"}, "", "", "", "'0xFFFFFFFF': negative", 2},
        Invocation{"TooLarge", {"2147483648"}, "", "", "", "'2147483648': out of range", 2},
        Invocation{"TooSmall", {"-2147483649"}, "", "", "", "'-2147483649': out of range", 2},
        Invocation{"NineHexDigits", {"$100000000"}, "", "", "", "'$100000000': out of range", 2},
        Invocation{"MinusDollarIsAValue", {"-$10"}, "", "", "", "'-$10': not a number", 2},
        Invocation{"MinusXIsAValue", {"-x10"}, "", "", "", "'-x10': not a number", 2},
        Invocation{"MinusCapitalXIsAValue", {"-X1F"}, "", "", "", "dmflags: invalid value '-X1F': not a number\n", 2},
        Invocation{"MinusCapitalXTenIsAValue", {"-q", "-X10"}, "", "", "", "invalid value '-X10': not a number", 2},
        Invocation{"ThreeDashesAreAnUnknownOption",
                   {"---json", "5"},
                   "",
                   "",
                   "",
                   "dmflags: unrecognized option '---json'\n" + Usage,
                   2},
        Invocation{"TrailingLetter", {"12a"}, "", "", "", "invalid value '12a': not a number", 2},
        Invocation{"EmptyValue", {""}, "", "", "", "invalid value '': empty", 2},
        Invocation{"LoneNoBreakSpaceByteEscaped",
                   {"\xa0"
                    "42"},
                   "",
                   "",
                   "",
                   "invalid value '\\xA042': not a number",
                   2},
        Invocation{"Utf8NoBreakSpaceEscaped", {"42\xc2\xa0"}, "", "", "", "invalid value '42\\u{A0}': not a number", 2},
        Invocation{"ByteOrderMarkEscaped",
                   {"\xef\xbb\xbf"
                    "42"},
                   "",
                   "",
                   "",
                   "invalid value '\\u{FEFF}42': not a number",
                   2},
        Invocation{"ZeroWidthSpaceEscaped",
                   {"4\xe2\x80\x8b"
                    "2"},
                   "",
                   "",
                   "",
                   "invalid value '4\\u{200B}2': not a number",
                   2},
        Invocation{"RightToLeftOverrideEscaped",
                   {"\xe2\x80\xae"
                    "24"},
                   "",
                   "",
                   "",
                   "invalid value '\\u{202E}24'",
                   2},
        Invocation{"C1ControlEscaped", {"4\xc2\x85"}, "", "", "", "invalid value '4\\u{85}'", 2},
        Invocation{"PrivateUseEscaped", {"\xf4\x8f\xbf\xbd"}, "", "", "", "invalid value '\\u{10FFFD}'", 2},
        Invocation{"OrdinaryLettersKept",
                   {"4\xc3\xa9"
                    "2"},
                   "",
                   "",
                   "",
                   "invalid value '4\xc3\xa9"
                   "2': not a number",
                   2},
        Invocation{"FullWidthDigitsKept", {"\xef\xbc\x94"}, "", "", "", "invalid value '\xef\xbc\x94'", 2},
        Invocation{"OverlongFormEscapedByteByByte", {"\xc0\xaf"}, "", "", "", "invalid value '\\xC0\\xAF'", 2},
        Invocation{"SurrogateEscapedByteByByte", {"\xed\xa0\x80"}, "", "", "", "invalid value '\\xED\\xA0\\x80'", 2},
        Invocation{"ByteOrderMarkEscapedFromStandardInput",
                   {"-q", "-"},
                   "\xef\xbb\xbf"
                   "5\n",
                   "\n",
                   "",
                   "dmflags: line 1: invalid value '\\u{FEFF}5': not a number",
                   2},
        Invocation{"FullWidthDigits", {"\xef\xbc\x94\xef\xbc\x92"}, "", "", "", "not a number", 2},
        Invocation{"ControlCharactersEscaped",
                   {"1\x7f"
                    "2'"},
                   "",
                   "",
                   "",
                   "'1\\x7F2\\''",
                   2},
        Invocation{"StartFromValueSwitchOnAndOff",
                   {"2111", "--on", "Infinite Ammo", "--off", "No Armor", "-q"},
                   "",
                   "set dmflags 16447\n",
                   "",
                   "",
                   0},
        Invocation{"HyphenatedName", {"-q", "--on=no-armor"}, "", "set dmflags 2048\n", "", "", 0},
        Invocation{"UnderscoreName", {"-q", "--on", "NO_ARMOR"}, "", "set dmflags 2048\n", "", "", 0},
        Invocation{
            "MixedName", {"-q", "--on", "no Armor", "--on", "old-SNIPERRIFLE"}, "", "set dmflags 526336\n", "", "", 0},
        Invocation{"SwitchesOnlyStartFromZero",
                   {"--on", "no-health", "--on", "same-level", "-q"},
                   "",
                   "set dmflags 33\n",
                   "",
                   "",
                   0},
        Invocation{
            "LastSwitchWins", {"-q", "--on", "no-health", "--off", "no-health"}, "", "set dmflags 0\n", "", "", 0},
        Invocation{
            "SwitchOffFromValue", {"-q", "1984575", "--off", "german shotgun"}, "", "set dmflags 935999\n", "", "", 0},
        Invocation{"SwitchDropsBitsOfTheStart",
                   {"64", "--on", "No Health"},
                   "",
                   "set dmflags 1\nflags on:\n        1  bit  0  No Health\ndropped: 64 (bit 6 belongs to no flag)\n",
                   "",
                   "",
                   0},
        Invocation{"UnknownFlagListsValidNames",
                   {"--on", "No Armour"},
                   "",
                   "",
                   "",
                   "unknown flag 'No Armour'\nValid flag names (any case; blanks, hyphens and underscores alike):\n"
                   "  No Health  (no-health)\n",
                   2},
        Invocation{"UnknownFlagNamesTheLast", {"--off", "x"}, "", "", "", "  German Shotgun  (german-shotgun)\n", 2},
        Invocation{"OptionsEndAtDoubleDash", {"--", "-q"}, "", "", "", "invalid value '-q': not a number", 2},
        Invocation{"NegativeAfterDoubleDash", {"-q", "--", "-5"}, "", "", "", "'-5': negative", 2},
        Invocation{"OnNeedsAName", {"--on"}, "", "", "", "option '--on' requires a flag name", 2},
        Invocation{"UnknownLongOption", {"--frobnicate"}, "", "", "", "unrecognized option '--frobnicate'", 2},
        Invocation{"UnknownShortOption", {"-qz", "5"}, "", "", "", "invalid option -- 'z'\n" + Usage, 2},
        Invocation{
            "FlagOptionTakesNoArgument", {"--json=yes", "5"}, "", "", "", "'--json' doesn't allow an argument", 2},
        Invocation{"TwoValues", {"1", "2"}, "", "", "", "extra operand '2'", 2},
        Invocation{"NothingToDo", {}, "", "", "", "missing VALUE (or --on, --off, --list)\n" + Usage, 2},
        Invocation{"JsonAndQuietExclude",
                   {"-jq", "5"},
                   "",
                   "{\"error\":\"--json and --quiet cannot be combined\"}\n",
                   "",
                   "dmflags: --json and --quiet cannot be combined\n" + Usage,
                   2},
        Invocation{"ListTakesNoValue", {"--list", "5"}, "", "", "", "--list takes no VALUE", 2},
        Invocation{"List", {"--list"}, "", FlagList, "", "", 0},
        Invocation{"ListShort", {"-l"}, "", FlagList, "", "", 0},
        Invocation{"Help", {"--help"}, "", std::nullopt, "Usage: dmflags [OPTION]... VALUE\n", "", 0},
        Invocation{"HelpAbbreviated", {"--he"}, "", std::nullopt, "Usage: dmflags [OPTION]... VALUE\n", "", 0},
        Invocation{"HelpWinsOverLaterErrors", {"-h", "--bogus"}, "", std::nullopt, "--on=NAME", "", 0},
        Invocation{"Version", {"--version"}, "", Version, "", "", 0},
        Invocation{"VersionShort", {"-V"}, "", Version, "", "", 0},
        Invocation{"VersionAbbreviated", {"--vers"}, "", Version, "", "", 0},
        Invocation{"AbbreviatedJson",
                   {"--js", "-0"},
                   "",
                   R"({"input":"-0","valid":true,"value":0,"result":0,"command":"set dmflags 0","flags":[],)"
                   R"("dropped":0,"droppedBits":[]})"
                   "\n",
                   "",
                   "",
                   0},
        Invocation{"AbbreviatedQuietAndOff", {"--qui", "--of=no-armor", "2048"}, "", "set dmflags 0\n", "", "", 0},
        Invocation{"AbbreviatedListOneLetter", {"--l"}, "", FlagList, "", "", 0},
        Invocation{"AbbreviationIsAmbiguous",
                   {"--o", "x"},
                   "",
                   "",
                   "",
                   "dmflags: option '--o' is ambiguous; possibilities: '--on' '--off'\n" + Usage,
                   2},
        Invocation{"QuIsAmbiguous",
                   {"--qu", "5"},
                   "",
                   "",
                   "",
                   "dmflags: option '--qu' is ambiguous; possibilities: '--quiet' '--query'\n" + Usage,
                   2},
        Invocation{"AbbreviationWithNameIsAmbiguous",
                   {"--o=no-armor"},
                   "",
                   "",
                   "",
                   "option '--o' is ambiguous; possibilities: '--on' '--off'",
                   2},
        Invocation{"LongerThanAnyOption", {"--jsonl", "5"}, "", "", "", "unrecognized option '--jsonl'", 2},
        Invocation{"AbbreviationNamesTheOptionInErrors",
                   {"--js=yes", "5"},
                   "",
                   "",
                   "",
                   "option '--json' doesn't allow an argument",
                   2},
        Invocation{"AbbreviatedOnNeedsAName", {"-q", "--of"}, "", "", "", "option '--off' requires a flag name", 2},
        Invocation{"OffAlone", {"--off", "no-armor"}, "", "set dmflags 0\nflags on: none\n", "", "", 0},
        Invocation{"JsonValue",
                   {"--json", "4095"},
                   "",
                   R"({"input":"4095","valid":true,"value":4095,"result":2111,"command":"set dmflags 2111","flags":[)"
                   R"({"name":"No Health","bit":0,"value":1},{"name":"No Powerups","bit":1,"value":2},)"
                   R"({"name":"Weapons Stay","bit":2,"value":4},{"name":"No Falling","bit":3,"value":8},)"
                   R"({"name":"Instant Items","bit":4,"value":16},{"name":"Same Level","bit":5,"value":32},)"
                   R"({"name":"No Armor","bit":11,"value":2048}],"dropped":1984,"droppedBits":[6,7,8,9,10]})"
                   "\n",
                   "",
                   "",
                   0},
        Invocation{"JsonInvalid",
                   {"-j", "-5"},
                   "",
                   "{\"input\":\"-5\",\"valid\":false,\"error\":\"negative\"}\n",
                   "",
                   "'-5': negative",
                   2},
        Invocation{"JsonReplacesBrokenUtf8",
                   {"-j", "\xa0"},
                   "",
                   "{\"input\":\"\xef\xbf\xbd\",\"valid\":false,\"error\":\"not a number\"}\n",
                   "",
                   "'\\xA0'",
                   2},
        // What a terminal could act on or would not show is escaped in JSON as in messages.
        Invocation{"JsonEscapesC1AndDirectionControls",
                   {"-j",
                    "\xc2\x9b"
                    "5\xe2\x80\xae"},
                   "",
                   "{\"input\":\"\\u009b5\\u202e\",\"valid\":false,\"error\":\"not a number\"}\n",
                   "",
                   "invalid value '\\u{9B}5\\u{202E}'",
                   2},
        Invocation{"JsonEscapesZeroWidthIsolatesAndByteOrderMark",
                   {"--json", "-"},
                   "\xe2\x80\x8b"
                   "1\xe2\x81\xa6\xef\xbb\xbf\n",
                   "{\"input\":\"\\u200b1\\u2066\\ufeff\",\"valid\":false,\"error\":\"not a number\"}\n",
                   "",
                   "line 1: invalid value '\\u{200B}1\\u{2066}\\u{FEFF}'",
                   2},
        Invocation{"JsonEscapesAboveTheBasicPlaneAsAPair",
                   {"-j", "\xf3\xa0\x80\x81"},
                   "",
                   "{\"input\":\"\\udb40\\udc01\",\"valid\":false,\"error\":\"not a number\"}\n",
                   "",
                   "invalid value '\\u{E0001}'",
                   2},
        Invocation{"JsonKeepsOrdinaryCharactersAndEscapesControls",
                   {"-j", "4\xc3\xa9\x1b\"\\\x7f"},
                   "",
                   "{\"input\":\"4\xc3\xa9\\u001b\\\"\\\\\\u007f\",\"valid\":false,\"error\":\"not a number\"}\n",
                   "",
                   "not a number",
                   2},
        Invocation{"JsonUsageError",
                   {"--json", "--bogus=x"},
                   "",
                   "{\"error\":\"unrecognized option '--bogus'\"}\n",
                   "",
                   "dmflags: unrecognized option '--bogus'\n" + Usage,
                   2},
        Invocation{"JsonGivenAfterTheUsageError",
                   {"--on", "x", "-j"},
                   "",
                   "{\"error\":\"unknown flag 'x'\"}\n",
                   "",
                   "dmflags: unknown flag 'x'\n",
                   2},
        Invocation{"JsonSwitchesOnly",
                   {"-j", "--on", "allow-lean"},
                   "",
                   R"({"input":null,"valid":true,"value":0,"result":262144,"command":"set dmflags 262144",)"
                   R"("flags":[{"name":"Allow Lean","bit":18,"value":262144}],"dropped":0,"droppedBits":[]})"
                   "\n",
                   "",
                   "",
                   0},
        Invocation{"StandardInputLines",
                   {"-"},
                   "1\r\n$1F\n12a\n4095",
                   "set dmflags 1\t0\tNo Health\n"
                   "set dmflags 31\t0\tNo Health, No Powerups, Weapons Stay, No Falling, Instant Items\n"
                   "\n"
                   "set dmflags 2111\t1984\tNo Health, No Powerups, Weapons Stay, No Falling, Instant Items, Same "
                   "Level, No Armor\n",
                   "",
                   "dmflags: line 3: invalid value '12a': not a number",
                   2},
        Invocation{"StandardInputAllValid",
                   {"-q", "-"},
                   "7\n-0\n 64 \n",
                   "set dmflags 7\nset dmflags 0\nset dmflags 0\n",
                   "",
                   "",
                   0},
        Invocation{"StandardInputEmptyLineIsInvalid",
                   {"-q", "-"},
                   "5\n\n6\n",
                   "set dmflags 5\n\nset dmflags 6\n",
                   "",
                   "line 2: invalid value '': empty",
                   2},
        Invocation{"StandardInputWithSwitches",
                   {"-", "--on", "no-armor", "-q"},
                   "0\n1\n",
                   "set dmflags 2048\nset dmflags 2049\n",
                   "",
                   "",
                   0},
        Invocation{"StandardInputNothing", {"-"}, "", "", "", "", 0},
        Invocation{"StandardInputNegativeHex",
                   {"-q", "-"},
                   "$FFFFFFFF\n",
                   "\n",
                   "",
                   "line 1: invalid value '$FFFFFFFF': negative",
                   2},
        Invocation{
            "TooLongLineRefusedAndLaterLinesAnswered",
            {"-q", "-"},
            "1\n" + std::string(5000, '0') + "7\n2\n",
            "set dmflags 1\n\nset dmflags 2\n",
            "",
            "dmflags: line 2: invalid value '" + std::string(32, '0') + "'...: too long (5001 bytes; at most 4096)\n",
            2},
        Invocation{"LongestLineIsAValue",
                   {"-q", "-"},
                   std::string(4095, ' ') + "7\r\n8\n",
                   "set dmflags 7\nset dmflags 8\n",
                   "",
                   "",
                   0},
        Invocation{"OneByteOverTheLongestLine",
                   {"-q", "-"},
                   std::string(4096, '0') + "7\r\n8\n",
                   "\nset dmflags 8\n",
                   "",
                   "line 1: invalid value '" + std::string(32, '0') + "'...: too long (4097 bytes; at most 4096)\n",
                   2},
        Invocation{"TooLongLastLineWithoutLineFeed",
                   {"-q", "-"},
                   "3\n" + std::string(9000, '5'),
                   "set dmflags 3\n\n",
                   "",
                   "line 2: invalid value '" + std::string(32, '5') + "'...: too long (9000 bytes; at most 4096)\n",
                   2},
        Invocation{"CarriageReturnWithoutLineFeedCounts",
                   {"-q", "-"},
                   std::string(4096, '0') + "\r",
                   "\n",
                   "",
                   "too long (4097 bytes; at most 4096)",
                   2},
        Invocation{"TooLongLineOfManyReads",
                   {"-q", "-"},
                   std::string(3'000'000, '9') + "\r\n4095\n",
                   "\nset dmflags 2111\n",
                   "",
                   "line 1: invalid value '" + std::string(32, '9') + "'...: too long (3000000 bytes; at most 4096)\n",
                   2},
        Invocation{"TooLongLineKeepsWholeCharacters",
                   {"-q", "-"},
                   std::string(31, 'a') + "\xc3\xa9" + std::string(5000, 'a') + "\n",
                   "\n",
                   "",
                   "line 1: invalid value '" + std::string(31, 'a') + "'...: too long (5033 bytes",
                   2},
        Invocation{"TooLongLineAsJson",
                   {"--json", "-"},
                   std::string(6000, '0') + "\n1\n",
                   "{\"input\":\"" + std::string(32, '0') +
                       "\",\"valid\":false,\"error\":\"too long\",\"inputLength\":6000}\n"
                       R"({"input":"1","valid":true,"value":1,"result":1,"command":"set dmflags 1",)"
                       R"("flags":[{"name":"No Health","bit":0,"value":1}],"dropped":0,"droppedBits":[]})"
                       "\n",
                   "",
                   "line 1: invalid value '" + std::string(32, '0') + "'...: too long",
                   2},
        Invocation{"ArgumentHasNoLengthLimit", {"-q", std::string(5000, '0') + "9"}, "", "set dmflags 9\n", "", "", 0}),
    [](const auto& row) { return row.param.Name; });

// Cases about the streams themselves: what the program does when its input cannot be read,
// when its output cannot be written, and when the reader of its output goes away.
struct StreamCase {
  // Used as the test's name, under the same limits as the name of an Invocation.
  std::string Name;
  std::vector<std::string> Args;
  // How the program's streams are prepared. The small functions below build it, so that a row
  // names its situation in one word.
  ProcessSetup Setup;
  // std::nullopt for the rows whose output goes to a full device or to a reader that has gone,
  // where there is no text to compare.
  std::optional<std::string> Stdout;  // the whole of standard output, when it is collected
  // Compared as a whole, unlike the piece in an Invocation, so a second message or a missing line
  // feed fails the case.
  std::string Stderr;                 // the whole of standard error
  // A program ended by a signal is expected as 128 plus the signal's number, the way shells report
  // it.
  int Status;
  // Has a default because it is the last field and most rows leave it out. When set, the test body
  // also supplies the large input, so such a row needs no input of its own.
  bool StopsReadingEarly = false;  // the program must leave most of its input unread
};

std::ostream& operator<<(std::ostream& out, const StreamCase& c) { return out << c.Name; }

// Standard input comes from something that can be opened but may not be readable as text. Opening
// "/" works and the first read fails with "Is a directory", while /dev/null opens and is at its
// end at once, which counts as an empty input and not as an error.
ProcessSetup FromPath(std::string path) {
  ProcessSetup setup;
  setup.StdinPath = std::move(path);
  return setup;
}

// A closed standard input is not the same as an empty one: reading from it fails with "Bad file
// descriptor". A run that takes its value from the command line must not notice the difference.
ProcessSetup NoStandardInput() {
  ProcessSetup setup;
  setup.StdinClosed = true;
  return setup;
}

// On Linux, /dev/full can be opened like any file, but each write to it fails with "No space left
// on device". That gives a full disk without filling one. The input is optional, since a value,
// the list or the help text also produces output.
ProcessSetup ToFullDisk(std::string input = "") {
  ProcessSetup setup;
  setup.Input = std::move(input);
  setup.StdoutPath = "/dev/full";
  return setup;
}

// A write to a pipe without a reader has two outcomes. With SIGPIPE ignored the write returns an
// error and the program can report "Broken pipe" and exit with 1. With the default action the
// signal ends it without a message, and the expected status is 128 + SIGPIPE.
ProcessSetup ReaderGone(bool sigpipeIgnored) {
  ProcessSetup setup;
  setup.StdoutReaderGone = true;
  setup.SigpipeIgnored = sigpipeIgnored;
  return setup;
}

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, ReportsTheFailureAndItsReason) {
  const StreamCase& c = GetParam();
  // GetParam returns a reference to a constant, so the setup is copied before input is added to
  // it.
  ProcessSetup setup = c.Setup;
  if (c.StopsReadingEarly) {
    // Two million lines of 5 bytes make 10,000,000 bytes, far more than a pipe holds, so a program
    // that has stopped reading leaves a clear remainder. The text is built while the case runs and
    // is not stored in the table.
    for (int i = 0; i < 2'000'000; ++i) setup.Input += "4095\n";
  }
  const ProcessResult result = RunProcess(DMFLAGS_EXECUTABLE, c.Args, setup);
  EXPECT_EQ(result.Status, c.Status);
  if (c.Stdout) {
    EXPECT_EQ(result.Stdout, *c.Stdout);
  }
  EXPECT_EQ(result.Stderr, c.Stderr);
  if (c.StopsReadingEarly) {
    // Half of the input is 5,000,000 bytes. The limit is this loose because output is buffered and
    // pipes take in data ahead of the reader, so the program gets through some of its input before
    // it learns that nobody listens.
    EXPECT_LT(result.InputWritten, setup.Input.size() / 2);
  }
}

// The reason is the system's own text for the error. Rows in which something else goes wrong first
// put their message in front of it.
const std::string FullDisk = "dmflags: write error: No space left on device\n";

// The full device is tried with each kind of output, as a failed write must be noticed for a
// single value, a batch, the list, the help and the version alike. When a refused line and a
// failed write come together, both messages are expected and the status is 1, not 2. The usage
// error keeps its 2 and adds no write error, for without --json it has nothing to put on standard
// output.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    ::testing::Values(
        StreamCase{
            "DirectoryAsStandardInput", {"-q", "-"}, FromPath("/"), "", "dmflags: read error: Is a directory\n", 1},
        StreamCase{
            "ClosedStandardInput", {"-q", "-"}, NoStandardInput(), "", "dmflags: read error: Bad file descriptor\n", 1},
        StreamCase{"EmptyFileAsStandardInput", {"-q", "-"}, FromPath("/dev/null"), "", "", 0},
        StreamCase{"ValueNeedsNoStandardInput", {"-q", "5"}, NoStandardInput(), "set dmflags 5\n", "", 0},
        StreamCase{"FullDiskBatch", {"-q", "-"}, ToFullDisk("1\n2\n"), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskBatchInvalidLine",
                   {"-q", "-"},
                   ToFullDisk("x\n"),
                   std::nullopt,
                   "dmflags: line 1: invalid value 'x': not a number\n" + FullDisk,
                   1},
        StreamCase{"FullDiskBatchJson", {"-j", "-"}, ToFullDisk("1\n"), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskValue", {"4095"}, ToFullDisk(), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskJsonValue", {"--json", "1"}, ToFullDisk(), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskList", {"--list"}, ToFullDisk(), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskHelp", {"--help"}, ToFullDisk(), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskVersion", {"--version"}, ToFullDisk(), std::nullopt, FullDisk, 1},
        StreamCase{"FullDiskUsageErrorStaysAUsageError",
                   {"--bogus"},
                   ToFullDisk(),
                   std::nullopt,
                   "dmflags: unrecognized option '--bogus'\nTry 'dmflags --help' for more information.\n",
                   2},
        StreamCase{"ReaderGoneWithSigpipeIgnored",
                   {"-q", "-"},
                   ReaderGone(true),
                   std::nullopt,
                   "dmflags: write error: Broken pipe\n",
                   1,
                   true},
        StreamCase{
            "ReaderGoneWithSigpipeDefault", {"-q", "-"}, ReaderGone(false), std::nullopt, "", 128 + SIGPIPE, true}),
    [](const auto& row) { return row.param.Name; });

// Each message goes to standard error in one write, so that two runs sharing a terminal or a
// log file never mix inside a message. Standard error is a socket here that keeps each write
// apart, and the writes must be the messages, whole.
struct MessageCase {
  // The test's name, limited in the same way as in the other tables.
  std::string Name;
  std::vector<std::string> Args;
  std::string Input;
  // Sends standard output to the full device. Inside this struct the name means this switch; the
  // constant of the same name outside it is the text of the write error.
  bool FullDisk;
  // One element for each expected write, in order. An empty list demands that standard error was
  // not written to at all.
  std::vector<std::string> Writes;
  int Status;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& c) { return out << c.Name; }

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, GoesOutInOneWrite) {
  const MessageCase& c = GetParam();
  ProcessSetup setup;
  setup.Input = c.Input;
  // Asks for the record of separate writes that is compared below. Text collected as one string
  // could not show where one write ended and the next began.
  setup.StderrWritesKept = true;
  if (c.FullDisk) setup.StdoutPath = "/dev/full";
  const ProcessResult result = RunProcess(DMFLAGS_EXECUTABLE, c.Args, setup);
  EXPECT_EQ(result.Status, c.Status);
  // Comparing the lists checks number, order and content together. A message sent in two pieces
  // gives one element too many, and two messages sent together give one too few, even though the
  // joined text would be the same in both cases.
  EXPECT_EQ(result.StderrWrites, c.Writes);
}

// What follows the line about an unknown flag, in the order of the flag table. The form in
// parentheses is the name in lower case with hyphens for blanks, which can be typed without
// quotes. It is one string because the list must go out together with the error it explains.
const std::string FlagNameList =
    "Valid flag names (any case; blanks, hyphens and underscores alike):\n"
    "  No Health  (no-health)\n  No Powerups  (no-powerups)\n  Weapons Stay  (weapons-stay)\n"
    "  No Falling  (no-falling)\n  Instant Items  (instant-items)\n  Same Level  (same-level)\n"
    "  No Armor  (no-armor)\n  Infinite Ammo  (infinite-ammo)\n  No Footsteps  (no-footsteps)\n"
    "  Allow Lean  (allow-lean)\n  Old Sniperrifle  (old-sniperrifle)\n  German Shotgun  (german-shotgun)\n";

// A message may span several lines and still has to be one write: the usage error includes its
// hint, and the unknown flag includes the whole list of names. Separate messages stay separate: of
// the lines "x", "5" and "$G", the first and the third are refused, so two writes are expected,
// numbered 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageTest,
    ::testing::Values(
        MessageCase{"InvalidValue", {"12a"}, "", false, {"dmflags: invalid value '12a': not a number\n"}, 2},
        MessageCase{"EachInvalidLine",
                    {"-q", "-"},
                    "x\n5\n$G\n",
                    false,
                    {"dmflags: line 1: invalid value 'x': not a number\n",
                     "dmflags: line 3: invalid value '$G': not a number\n"},
                    2},
        MessageCase{
            "TooLongLine",
            {"-j", "-"},
            std::string(5000, '7') + "\n",
            false,
            {"dmflags: line 1: invalid value '" + std::string(32, '7') + "'...: too long (5000 bytes; at most 4096)\n"},
            2},
        MessageCase{"UsageErrorWithItsHint",
                    {"--bogus"},
                    "",
                    false,
                    {"dmflags: unrecognized option '--bogus'\n" + Usage + "\n"},
                    2},
        MessageCase{"UnknownFlagWithTheValidNames",
                    {"--on", "x"},
                    "",
                    false,
                    {"dmflags: unknown flag 'x'\n" + FlagNameList},
                    2},
        MessageCase{"InvalidServer",
                    {"--query", "a b"},
                    "",
                    false,
                    {"dmflags: invalid server 'a b': the host holds a blank or a control character\n"},
                    2},
        MessageCase{"WriteError", {"4095"}, "", true, {"dmflags: write error: No space left on device\n"}, 1},
        MessageCase{"NoneWhenAllIsWell", {"-q", "-"}, "5\n", false, {}, 0}),
    [](const auto& row) { return row.param.Name; });

// Takes one JSON document from each line, and a last line without a line feed counts too.
// Json::parse throws on a blank or malformed line, which GoogleTest reports as a failure of the
// calling test, so callers need no check of their own for broken JSON.
std::vector<Json> JsonLines(const std::string& text) {
  std::vector<Json> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(Json::parse(line));
  return lines;
}

TEST(JsonFromStandardInput, KeepsEachInputAsGivenApartFromItsLineEnd) {
  // Six lines, the last without a line feed. The fourth holds two full-width digits in UTF-8 and
  // the fifth a lone byte that is not UTF-8; both are refused, which makes the status 2 although
  // the other four are good.
  const ProcessResult result = RunDmflags({"--json", "-"}, " 5 \n5\r\n5\r\r\n\xef\xbc\x94\xef\xbc\x92\n\xa0\n5\r");
  ASSERT_EQ(result.Status, 2);
  const std::vector<Json> lines = JsonLines(result.Stdout);
  // Must stop the test when it fails, because the lines are indexed below without further checks.
  ASSERT_EQ(lines.size(), 6u);
  // The blanks are ignored when the number is read but kept in the answer, so a caller can match
  // an answer with exactly what was sent.
  EXPECT_EQ(lines[0]["input"], " 5 ");
  EXPECT_EQ(lines[1]["input"], "5");
  // Only the carriage return directly before the line feed belongs to the line end. The other one
  // stays in the input and is passed over like a blank when the value is read.
  EXPECT_EQ(lines[2]["input"], "5\r");
  EXPECT_EQ(lines[3]["input"], "\xef\xbc\x94\xef\xbc\x92");
  EXPECT_EQ(lines[3]["valid"], false);
  EXPECT_EQ(lines[3]["error"], "not a number");
  // JSON text has to be valid UTF-8, so the stray byte comes back as U+FFFD, the replacement
  // character.
  EXPECT_EQ(lines[4]["input"], "\xef\xbf\xbd");
  // A carriage return without a line feed after it is not a line end, so it stays.
  EXPECT_EQ(lines[5]["input"], "5\r");
  // The four lines that differ just in the blanks and carriage returns around the 5. They must
  // give the same command although their inputs differ.
  for (int i : {0, 1, 2, 5}) {
    EXPECT_EQ(lines[i]["valid"], true) << i;
    EXPECT_EQ(lines[i]["command"], "set dmflags 5") << i;
  }
}

TEST(JsonFromStandardInput, ConvertsManyValuesInOneCall) {
  // The seed is fixed and the C++ standard defines the sequence of std::mt19937, so a failure at
  // some index can be repeated with the same value on another machine.
  std::mt19937 random(2111u);
  std::vector<std::uint32_t> values;
  std::string input;
  for (int n = 0; n < 3000; ++n) {
    // Clears the top bit, which leaves 0 to 2147483647. With that bit set, a hexadecimal value
    // would be refused as negative and a decimal one as out of range.
    const std::uint32_t v = random() & 0x7FFFFFFFu;
    values.push_back(v);
    std::ostringstream line;
    // Even lines are decimal and odd ones hexadecimal, so both notations meet the same range of
    // values. The stream is created anew for each line, so std::hex does not carry over to the
    // next one.
    if (n % 2 == 0) {
      line << v;
    } else {
      line << '$' << std::hex << v;
    }
    input += line.str() + "\n";
  }
  const ProcessResult result = RunDmflags({"-j", "-"}, input);
  ASSERT_EQ(result.Status, 0) << result.Stderr;
  const std::vector<Json> lines = JsonLines(result.Stdout);
  // Has to hold before the loop, which uses one index for the answers and for the values that were
  // sent.
  ASSERT_EQ(lines.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The bits that belong to a flag; the rest must be reported as dropped. For 4095 this gives
    // 2111 here and 1984 for the dropped part.
    const std::uint32_t kept = values[i] & 1984575u;
    ASSERT_EQ(lines[i]["value"], values[i]) << i;
    ASSERT_EQ(lines[i]["result"], kept) << i;
    ASSERT_EQ(lines[i]["dropped"], values[i] & ~1984575u) << i;
    ASSERT_EQ(lines[i]["command"], "set dmflags " + std::to_string(kept)) << i;
    std::uint32_t sum = 0;
    // The flag values are different powers of two, so adding up the listed ones gives back the
    // result when the list is complete. A missing flag makes the sum too small and a surplus one
    // too large.
    for (const Json& flag : lines[i]["flags"]) sum += flag["value"].get<std::uint32_t>();
    ASSERT_EQ(sum, kept) << i;
  }
}

TEST(JsonList, GivesTheSameTableAsTheText) {
  // The same table is asked for in both forms and compared row by row, so the two cannot drift
  // apart in content or in order.
  const ProcessResult text = RunDmflags({"--list"});
  const ProcessResult json = RunDmflags({"--list", "--json"});
  ASSERT_EQ(json.Status, 0);
  const Json list = Json::parse(json.Stdout);
  ASSERT_EQ(list.size(), 12u);
  std::istringstream rows(text.Stdout);
  std::string header;
  // Drops the column titles, so that the next line read belongs to the first JSON entry. Without
  // this each comparison would be one row off.
  std::getline(rows, header);
  for (const Json& flag : list) {
    std::string row;
    // Stops the test if the text has fewer rows than the JSON. It is an ASSERT because an empty
    // row would make the comparisons below meaningless.
    ASSERT_TRUE(std::getline(rows, row));
    const int bit = flag["bit"].get<int>();
    // Ties the value to the bit independently of the text form: bit 11 must come with 2048.
    EXPECT_EQ(flag["value"].get<std::int64_t>(), std::int64_t{1} << bit);
    std::istringstream fields(row);
    int shownBit = -1;
    std::int64_t shownValue = -1;
    fields >> shownBit >> shownValue;
    std::string name;
    // std::ws skips the padding after the number, and getline then takes the rest of the row.
    // Reading with >> would stop at the first blank and turn "No Armor" into "No". From the row "
    // 11       2048  No Armor" the three fields are 11, 2048 and "No Armor".
    std::getline(fields >> std::ws, name);
    EXPECT_EQ(shownBit, bit);
    EXPECT_EQ(shownValue, flag["value"].get<std::int64_t>());
    EXPECT_EQ(name, flag["name"].get<std::string>());
  }
}

// Lines of every kind, in an input far larger than one read, so that lines and line ends fall
// on every place of the reader's buffer; each answer must belong to its own line.
TEST(StandardInput, AnswersEveryLineInStepAcrossReads) {
  // Seeded with a constant, so each run sends the same lines. Input and expected output grow
  // together in one loop, one answer for each line, which means that a line lost or answered twice
  // shifts everything after it and shows up.
  std::mt19937 random(4095u);
  std::string input;
  std::string expected;
  int invalid = 0;
  for (int n = 0; n < 200'000; ++n) {
    const std::uint32_t v = random() & 0x7FFFFFFFu;
    const std::string command = "set dmflags " + std::to_string(v & 1984575u) + "\n";
    std::ostringstream line;
    // Four of the eight outcomes have a form of their own and the other four share the default, so
    // about half of the lines are plain decimal numbers.
    switch (random() % 8) {
      case 0:
        line << std::hex << "0x" << v;
        break;
      case 1:
        line << " \t" << v << "\r";  // a carriage return before the line feed is the line end
        break;
      case 2:
        // The z makes the line invalid. No other kind of line contains that letter, and the check
        // for validity below relies on this.
        line << v << "z";
        break;
      case 3: {
        // Padding of zeros to a length around the limit: up to 4096 bytes the line is a value.
        const std::string digits = std::to_string(v);
        // Lengths run from 4090 to 4101, so 4096, the longest that is accepted, and 4097, the
        // shortest that is refused, both lie inside the range. A value has at most ten digits, so
        // the subtraction on the next line cannot go below zero.
        const std::size_t length = 4090 + random() % 12;
        line << std::string(length - digits.size(), '0') << digits;
        break;
      }
      default:
        line << v;
        break;
    }
    const std::string text = line.str();
    const bool cr = !text.empty() && text.back() == '\r';
    // Repeats the program's rule for accepting a line: no stray letter and at most 4096 bytes,
    // where a carriage return at the end belongs to the line end and is not counted.
    const bool valid = text.find('z') == std::string::npos && text.size() - (cr ? 1 : 0) <= 4096;
    input += text + "\n";
    // A refused line is answered with an empty one, which keeps line n of the output next to line
    // n of the input.
    expected += valid ? command : "\n";
    invalid += valid ? 0 : 1;
  }
  const ProcessResult result = RunDmflags({"-q", "-"}, input);
  // Makes sure that refused lines really were among the input, since the status of 2 expected next
  // depends on at least one of them.
  ASSERT_GT(invalid, 0);
  EXPECT_EQ(result.Status, 2);
  // Compares inside EXPECT_TRUE on purpose: EXPECT_EQ would print both strings on a failure, and
  // these run to megabytes.
  EXPECT_TRUE(result.Stdout == expected) << "the output differs from the expected " << expected.size() << " bytes";
  // The message for a refused line takes exactly one line, so counting line feeds counts the
  // messages. A usage hint or a second line in that message would break the count.
  EXPECT_EQ(std::count(result.Stderr.begin(), result.Stderr.end(), '\n'), invalid);
}

// Somebody who types a value, or a program that writes one and waits, must get the answer
// before the next value comes, even though output is otherwise written in large blocks.
TEST(StandardInput, AnswersEachLineBeforeTheNextComes) {
  InteractiveProcess dmflags(DMFLAGS_EXECUTABLE, {"-q", "-"});
  // Generous, so that a slow machine is not mistaken for a program that holds its answer back.
  const std::chrono::seconds patience(20);
  dmflags.Write("5\n");
  EXPECT_EQ(dmflags.ReadLine(patience), "set dmflags 5\n");
  dmflags.Write("x\n");
  // A refused line also needs its answer at once. Somebody waiting for it would otherwise be
  // stuck, because the error text goes to the other stream.
  EXPECT_EQ(dmflags.ReadLine(patience), "\n");
  // One complete line and the beginning of another. The answer for $1F, which is 31, must come
  // although an unfinished line already lies in the program's buffer.
  dmflags.Write("$1F\n64");
  EXPECT_EQ(dmflags.ReadLine(patience), "set dmflags 31\n");
  // The 2 comes from the "x" above: a refused line marks the whole run, even when later lines are
  // good.
  EXPECT_EQ(dmflags.Finish(), 2);
}

TEST(Help, FitsSeventyNineColumnsAndNamesEveryHexPrefix) {
  const ProcessResult result = RunDmflags({"--help"});
  ASSERT_EQ(result.Status, 0);
  std::istringstream lines(result.Stdout);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // Counts bytes, which equals columns as long as the help text is plain ASCII.
    EXPECT_LE(line.size(), 79u) << line;
    // A tab counts as one byte but takes up a varying number of columns, so the check of the width
    // would mean nothing with tabs in the text.
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
  // Keeps the test from passing on output that is nearly empty, in which case the loop above would
  // have found nothing to object to.
  EXPECT_GT(count, 20);
  // The quotation marks are part of what is looked for. A bare x would also be found inside
  // ordinary words such as "hex".
  for (const char* prefix : {"\"$\"", "\"x\"", "\"X\"", "\"0x\"", "\"0X\""}) {
    EXPECT_NE(result.Stdout.find(prefix), std::string::npos) << prefix;
  }
}

TEST(JsonOutput, StaysValidForEveryByteOfInput) {
  // Starts the program once for each byte value, so that a failure names the byte and cannot be
  // hidden by its neighbours.
  for (int code = 0; code < 256; ++code) {
    if (code == '\n') continue;  // it ends the line
    // The byte stands between two digits, so a blank or a carriage return is neither padding nor
    // part of the line end and must be refused. It is appended as a char, which also keeps a zero
    // byte that a C string would end at.
    std::string text = "4";
    text += static_cast<char>(code);
    text += "2\n";
    // Only a digit makes a number of the three characters: '7' gives 472. An 'x' gives 4x2, which
    // is not a hexadecimal prefix.
    const bool digit = code >= '0' && code <= '9';
    const ProcessResult result = RunDmflags({"-j", "-"}, text);
    ASSERT_EQ(result.Status, digit ? 0 : 2) << code;
    // Does part of the checking itself: the parser throws on unescaped control characters and on
    // invalid UTF-8, so control bytes and bytes from 128 upwards must have been escaped or
    // replaced.
    const Json line = Json::parse(result.Stdout);
    EXPECT_EQ(line["valid"], digit) << code;
  }
}

}  // namespace
