#include "controls/core/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using controls::BuildCommandLine;
using controls::ParamCountOf;
using controls::ParamStrOf;
using controls::SplitCommandLine;
using Args = std::vector<std::string>;

const std::string PlainProgram = "dmflags";
const std::string ProgramWithBlanks = "\"/opt/Varnok dmflags/dmflags\"";

// Checks ParamCount and every ParamStr of a command line against the user's arguments.
void ExpectArguments(const std::string& commandLine, const Args& expected) {
  const std::string shown = ::testing::PrintToString(commandLine);
  ASSERT_EQ(ParamCountOf(commandLine), static_cast<int>(expected.size())) << shown;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ParamStrOf(commandLine, static_cast<int>(i + 1)), expected[i]) << shown << " argument " << i + 1;
  }
  EXPECT_EQ(ParamStrOf(commandLine, static_cast<int>(expected.size() + 1)), "") << shown;
  const Args all = SplitCommandLine(commandLine);
  ASSERT_EQ(all.size(), expected.size() + 1) << shown;
  EXPECT_EQ(Args(all.begin() + 1, all.end()), expected) << shown;
}

struct ExampleCase {
  std::string Name;
  std::string Tail;              // the text after the program's name and one blank
  Args Expected;                 // the arguments after argument 0
  std::optional<Args> UserArgv;  // an argv that BuildCommandLine should carry, when there is one
};

std::ostream& operator<<(std::ostream& out, const ExampleCase& c) { return out << c.Name; }

class WorkedExampleTest : public ::testing::TestWithParam<ExampleCase> {};

// Each row is checked on the raw text, with a plain program name and one with blanks, and,
// where an argv writes it, on what BuildCommandLine makes of that argv.
TEST_P(WorkedExampleTest, GivesParamCountAndParamStr) {
  const ExampleCase& c = GetParam();
  ExpectArguments(PlainProgram + " " + c.Tail, c.Expected);
  ExpectArguments(ProgramWithBlanks + " " + c.Tail, c.Expected);
  EXPECT_EQ(SplitCommandLine(ProgramWithBlanks + " " + c.Tail).front(), "/opt/Varnok dmflags/dmflags");
  if (!c.UserArgv) return;
  const std::string line = BuildCommandLine("varnok-dmflags", *c.UserArgv);
  ExpectArguments(line, c.Expected);
  EXPECT_EQ(SplitCommandLine(line).front(), "varnok-dmflags");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WorkedExampleTest,
    ::testing::Values(ExampleCase{"Nothing", "", {}, Args{}}, ExampleCase{"FortyTwo", "42", {"42"}, Args{"42"}},
                      ExampleCase{"BlanksAndTabsAround", " \t  42 \t\t ", {"42"}, std::nullopt},
                      ExampleCase{"TwoArguments", "12 34", {"12", "34"}, Args{"12", "34"}},
                      ExampleCase{"QuotedWithBlanksInside", "\"  42  \"", {"  42  "}, Args{"  42  "}},
                      ExampleCase{"QuotedPartJoinsTheArgument", "4\"2\"", {"42"}, std::nullopt},
                      ExampleCase{"QuotedBlankKeepsOneArgument", "\"4 2\"", {"4 2"}, Args{"4 2"}},
                      ExampleCase{"EmptyQuotesAlone", "\"\"", {}, Args{""}},
                      ExampleCase{"EmptyQuotesThenSeven", "\"\" 7", {"7"}, Args{"", "7"}},
                      ExampleCase{"BackslashBeforeQuoteIsOrdinary", "\"7\\\" 8", {"7\\", "8"}, std::nullopt},
                      ExampleCase{"UnclosedQuote", "\"7", {"7"}, std::nullopt},
                      ExampleCase{"QuotedBlank", "\" \"", {" "}, Args{" "}}),
    [](const auto& row) { return row.param.Name; });

TEST(SplitCommandLine, CutsAnArgumentAt4096CharactersOutsideQuotes) {
  const std::string a4096(4096, 'a');
  ExpectArguments("p " + a4096, {a4096});
  ExpectArguments("p " + a4096 + "b", {a4096, "b"});
  ExpectArguments("p " + std::string(5000, 'a') + " 7", {a4096, std::string(904, 'a'), "7"});
  ExpectArguments("p " + std::string(8193, 'c'), {std::string(4096, 'c'), std::string(4096, 'c'), "c"});
  // The next argument begins right after the cut, so a quote there opens its stretch.
  ExpectArguments("p " + a4096 + "\"x y\"", {a4096, "x y"});
}

TEST(SplitCommandLine, AQuotedStretchNeverTakesAnArgumentPast4096Characters) {
  std::string stretch(5000, 'b');
  stretch[2000] = ' ';
  const Args arguments = SplitCommandLine("p \"" + stretch + "\" 7");
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[1], stretch.substr(0, 4096));
  EXPECT_EQ(arguments[2], "7");

  // The stretch is read to its closing quote and ends the argument there, so the text after
  // it begins the next argument rather than a stray piece of the stretch.
  const std::string line = "p " + std::string(4000, 'a') + "\"" + std::string(200, 'b') + "\"c d";
  ExpectArguments(line, {std::string(4000, 'a') + std::string(96, 'b'), "c", "d"});
}

TEST(SplitCommandLine, EveryCodeFrom1To32SeparatesArguments) {
  for (int code = 1; code <= 32; ++code) {
    std::string line = "p a";
    line += static_cast<char>(code);
    line += "b";
    ExpectArguments(line, {"a", "b"});
  }
}

TEST(SplitCommandLine, Codes127To255AreOrdinaryCharacters) {
  for (int code = 127; code <= 255; ++code) {
    std::string middle = "a";
    middle += static_cast<char>(code);
    middle += "b";
    ExpectArguments("p " + middle, {middle});
    ExpectArguments("p " + std::string(1, static_cast<char>(code)), {std::string(1, static_cast<char>(code))});
  }
  // A no-break space in UTF-8 is two ordinary bytes as well.
  ExpectArguments(
      "p \xc2\xa0"
      "42\xc2\xa0",
      {"\xc2\xa0"
       "42\xc2\xa0"});
}

TEST(SplitCommandLine, BackslashIsOrdinary) {
  ExpectArguments("p a\\b c\\\\ \\", {"a\\b", "c\\\\", "\\"});
  ExpectArguments("p \\\"x y\\\"", {"\\x y\\"});
  ExpectArguments("\"C:\\Program Files\\dm\\\" 5", {"5"});
}

TEST(SplitCommandLine, TheTextEndsAtTheFirstByteZero) {
  const std::string line("p 1\0 2", 6);
  ExpectArguments(line, {"1"});
  EXPECT_EQ(SplitCommandLine(std::string("\0p 1", 4)), Args{});
}

TEST(SplitCommandLine, EmptyQuotePairsAreSkippedOnlyAtTheStartOfAnArgument) {
  ExpectArguments("p \"\"\"\" \"\"   \"\"7", {"7"});
  ExpectArguments("p a\"\"b", {"ab"});
  ExpectArguments("p \"\"\" 7", {" 7"});
}

TEST(SplitCommandLine, EmptyOrBlankCommandLineHasNoArguments) {
  EXPECT_EQ(SplitCommandLine(""), Args{});
  EXPECT_EQ(SplitCommandLine(" \t\r\n"), Args{});
  EXPECT_EQ(ParamCountOf(""), 0);
  EXPECT_EQ(ParamStrOf("", 1), "");
}

TEST(BuildCommandLine, QuotesOnlyEmptyArgumentsAndThoseWithCodesUpTo32) {
  EXPECT_EQ(BuildCommandLine("p", {}), "p");
  EXPECT_EQ(BuildCommandLine("p", {"42", "a b", "", "x\ty", "\xa0", "c\\d"}), "p 42 \"a b\" \"\" \"x\ty\" \xa0 c\\d");
  EXPECT_EQ(BuildCommandLine("p", {std::string("\x01")}), "p \"\x01\"");
}

// The program's name is whatever the launcher put into argv[0]; a fixed token stands in its
// place, so that no name can shift the user's arguments or swallow them into argument 0.
TEST(BuildCommandLine, TheProgramTokenNeverMovesTheArguments) {
  for (const std::string& token : {std::string("varnok-dmflags"), std::string(""), std::string("a\"b c"),
                                   std::string("\""), std::string(" "), std::string("\"\"")}) {
    const std::string line = BuildCommandLine(token, {"5", "7"});
    ExpectArguments(line, {"5", "7"});
    EXPECT_EQ(line.find('"'), std::string::npos) << ::testing::PrintToString(token);
  }
  EXPECT_EQ(BuildCommandLine("", {"5"}), "program 5");
  EXPECT_EQ(BuildCommandLine("a\"b c", {"5"}), "abc 5");
}

// No argument can carry a double quote, so its quotes are dropped before it is written: an
// argument stays exactly one argument, as the user typed it less its quotes.
TEST(BuildCommandLine, AnArgumentWithQuotesStaysOneArgumentLessItsQuotes) {
  struct Row {
    std::string Typed;
    std::string Given;
  };
  const Row rows[] = {{"\"4 2\"", "4 2"}, {"say\"hi", "sayhi"}, {"\"7\"", "7"},      {"\" \" 8", "  8"},
                      {"a\"\"b", "ab"},   {"\"\\\"", "\\"},     {"x\"\ty\"", "x\ty"}};
  for (const Row& row : rows) {
    const std::string line = BuildCommandLine("p", {row.Typed, "next"});
    ExpectArguments(line, {row.Given, "next"});
  }
  // An argument made of quotes alone is empty once they are dropped, like "".
  ExpectArguments(BuildCommandLine("p", {"\"\"", "7"}), {"7"});
}

TEST(BuildCommandLine, SplittingGivesBackEveryArgumentTheRuleCanCarry) {
  std::string alphabet = "09az$-+\\ \t\r\n\x01\x1f\x7f\x80\xa0\xff";
  std::mt19937 random(1984575u);
  for (int n = 0; n < 3000; ++n) {
    Args arguments;
    const std::size_t count = random() % 6;
    for (std::size_t i = 0; i < count; ++i) {
      std::string argument;
      const std::size_t length = 1 + random() % 12;
      for (std::size_t k = 0; k < length; ++k) argument += alphabet[random() % alphabet.size()];
      arguments.push_back(argument);
    }
    const std::string line = BuildCommandLine("p", arguments);
    Args expected = {"p"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(SplitCommandLine(line), expected) << ::testing::PrintToString(line);
  }
  std::string longest(4096, 'z');
  longest[100] = ' ';
  const Args arguments = {longest, std::string(4096, 'y')};
  EXPECT_EQ(SplitCommandLine(BuildCommandLine("p", arguments)), (Args{"p", longest, std::string(4096, 'y')}));
}

}  // namespace
