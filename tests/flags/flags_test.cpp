/*
 * Checks the reading, explaining, encoding and writing of a 32-bit flag value in three ways:
 * tables of fixed rows, a second reader compared with the library on many texts, and round trips.
 * The fixed rows pin exact results, while ReferenceRead and ExpectModelAgrees cover texts too many
 * to list. The later tests turn values into marks and back, then into text and the command. The
 * tests share no mutable state and can run in any order; the random ones use fixed seeds, so a
 * failure comes back on the next run.
 */
#include "Flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using flags::FlagValueProblem;

constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// std::string_view from a literal that may hold byte 0.
template <std::size_t N>
std::string_view Bytes(const char (&text)[N]) {
  // N counts the zero that ends the literal, so one is taken off. The length comes from the array
  // and not from a search for a zero byte: "\0" "42" "\0" gives four bytes, where a view made from
  // a plain pointer would be empty.
  return std::string_view(text, N - 1);
}

// One text with what both functions must say of it. The result -1 stands for a refused text and
// also for a text that reads as -1, so Problem is needed to tell them apart: "" gives -1 with
// Empty, "-1" gives -1 with Negative.
struct ParseCase {
  std::string Name;
  // A view that owns nothing. The rows point it at string literals, which live as long as the
  // program; a row built from a temporary std::string would dangle by the time the test runs.
  std::string_view Text;
  std::int32_t Result;
  FlagValueProblem Problem;
};

// GoogleTest prints a parameter through this operator when a row fails, and would otherwise fall
// back to dumping its bytes. It must stay in the namespace of the type, where argument-dependent
// lookup finds it.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.Name; }

// Both TEST_P bodies below run on each row of the one table, so a new row is checked for its value
// and for its reason at once.
class ParseFlagValueTest : public ::testing::TestWithParam<ParseCase> {};

// A negative number is still handed back as read, so "-5" gives -5 and "$80000000" gives Int32Min;
// the -1 of a refused text is the special case.
TEST_P(ParseFlagValueTest, ReadsTextAsTheValueField) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(flags::ParseFlagValue(c.Text), c.Result);
}

TEST_P(ParseFlagValueTest, ExplainsWhyTheTextIsRefused) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(flags::ExplainFlagValue(c.Text), c.Problem);
}

using P = FlagValueProblem;

// One row per line, out of the formatter's reach, so that the table reads as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseFlagValueTest,
    ::testing::Values(
        ParseCase{"Empty",                           "",                          -1,        P::Empty},
        ParseCase{"OnlyBlanks",                      "   ",                       -1,        P::Empty},
        ParseCase{"OnlyTabsAndLineEnds",             "\t\r\n\t",                  -1,        P::Empty},
        ParseCase{"OnlyControlCodes",                Bytes("\0\x01\x1f \x10"),    -1,        P::Empty},
        ParseCase{"Zero",                            "0",                         0,         P::None},
        ParseCase{"DoubleZero",                      "00",                        0,         P::None},
        ParseCase{"PlusZero",                        "+0",                        0,         P::None},
        ParseCase{"MinusZero",                       "-0",                        0,         P::None},
        ParseCase{"MinusDoubleZero",                 "-00",                       0,         P::None},
        ParseCase{"FortyTwo",                        "42",                        42,        P::None},
        ParseCase{"FortyTwoAfterBlanks",             "   42",                     42,        P::None},
        ParseCase{"FortyTwoBeforeBlanks",            "42   ",                     42,        P::None},
        ParseCase{"FortyTwoBetweenTabsAndLineEnds",  "\t\r\n42\r\n\t",            42,        P::None},
        ParseCase{"FortyTwoBetweenZeroBytes",        Bytes("\0" "42" "\0"),       42,        P::None},
        ParseCase{"FortyTwoAfterCode31",             "\x1f" "42",                 42,        P::None},
        ParseCase{"PlusFive",                        "+5",                        5,         P::None},
        ParseCase{"LeadingZerosAreNotOctal",         "007",                       7,         P::None},
        ParseCase{"ManyLeadingZeros",                "0000000000000000042",       42,        P::None},
        ParseCase{"AllFlags",                        "1984575",                   1984575,   P::None},
        ParseCase{"Largest",                         "2147483647",                Int32Max,  P::None},
        ParseCase{"OnePastLargest",                  "2147483648",                -1,        P::OutOfRange},
        ParseCase{"TenNines",                        "9999999999",                -1,        P::OutOfRange},
        ParseCase{"TwentyDigits",                    "99999999999999999999",      -1,        P::OutOfRange},
        ParseCase{"MinusFive",                       "-5",                        -5,        P::Negative},
        ParseCase{"MinusOne",                        "-1",                        -1,        P::Negative},
        ParseCase{"Smallest",                        "-2147483648",               Int32Min,  P::Negative},
        ParseCase{"OneBelowSmallest",                "-2147483649",               -1,        P::OutOfRange},
        ParseCase{"DollarUpper",                     "$1F",                       31,        P::None},
        ParseCase{"DollarLower",                     "$1f",                       31,        P::None},
        ParseCase{"SmallX",                          "x1F",                       31,        P::None},
        ParseCase{"CapitalXMixed",                   "X1f",                       31,        P::None},
        ParseCase{"ZeroSmallX",                      "0x1F",                      31,        P::None},
        ParseCase{"ZeroCapitalX",                    "0X1F",                      31,        P::None},
        ParseCase{"ZeroSmallXLower",                 "0x1f",                      31,        P::None},
        ParseCase{"HexLowerLetters",                 "$abcdef",                   11259375,  P::None},
        ParseCase{"HexUpperLetters",                 "$ABCDEF",                   11259375,  P::None},
        ParseCase{"DollarZero",                      "$0",                        0,         P::None},
        ParseCase{"XZero",                           "x0",                        0,         P::None},
        ParseCase{"ZeroXZero",                       "0x0",                       0,         P::None},
        ParseCase{"HexLargest",                      "$7FFFFFFF",                 Int32Max,  P::None},
        ParseCase{"HexLargestLower",                 "0x7fffffff",                Int32Max,  P::None},
        ParseCase{"HexLeadingZeroBeyondEight",       "$000000001",                1,         P::None},
        ParseCase{"HexTrimmed",                      "\t$1F ",                    31,        P::None},
        ParseCase{"HexSignBit",                      "$80000000",                 Int32Min,  P::Negative},
        ParseCase{"HexAllOnes",                      "$FFFFFFFF",                 -1,        P::Negative},
        ParseCase{"HexAllOnesLeadingZero",           "$0FFFFFFFF",                -1,        P::Negative},
        ParseCase{"HexNineDigits",                   "$100000000",                -1,        P::OutOfRange},
        ParseCase{"DollarAlone",                     "$",                         -1,        P::NotANumber},
        ParseCase{"XAlone",                          "x",                         -1,        P::NotANumber},
        ParseCase{"ZeroXAlone",                      "0x",                        -1,        P::NotANumber},
        ParseCase{"PlusAlone",                       "+",                         -1,        P::NotANumber},
        ParseCase{"MinusAlone",                      "-",                         -1,        P::NotANumber},
        ParseCase{"MinusDollar",                     "-$10",                      -1,        P::NotANumber},
        ParseCase{"PlusDollar",                      "+$10",                      -1,        P::NotANumber},
        ParseCase{"MinusZeroX",                      "-0x10",                     -1,        P::NotANumber},
        ParseCase{"DollarMinus",                     "$-1",                       -1,        P::NotANumber},
        ParseCase{"DoubleZeroX",                     "00x10",                     -1,        P::NotANumber},
        ParseCase{"XZeroX",                          "x0x1",                      -1,        P::NotANumber},
        ParseCase{"ZeroDollar",                      "0$1",                       -1,        P::NotANumber},
        ParseCase{"DoubleMinus",                     "--5",                       -1,        P::NotANumber},
        ParseCase{"PlusMinus",                       "+-5",                       -1,        P::NotANumber},
        ParseCase{"MinusBlankFive",                  "- 5",                       -1,        P::NotANumber},
        ParseCase{"InnerBlankStays",                 "1 2",                       -1,        P::NotANumber},
        ParseCase{"TrailingLetter",                  "12a",                       -1,        P::NotANumber},
        ParseCase{"DecimalPoint",                    "1.0",                       -1,        P::NotANumber},
        ParseCase{"Exponent",                        "1e3",                       -1,        P::NotANumber},
        ParseCase{"HexBadDigit",                     "$1G",                       -1,        P::NotANumber},
        ParseCase{"LetterAfterTooManyDigits",        "99999999999a",              -1,        P::NotANumber},
        ParseCase{"Code127IsNotTrimmed",             "42\x7f",                    -1,        P::NotANumber},
        ParseCase{"LoneNoBreakSpaceBefore",          "\xa0" "42",                 -1,        P::NotANumber},
        ParseCase{"LoneNoBreakSpaceAfter",           "42\xa0",                    -1,        P::NotANumber},
        ParseCase{"Utf8NoBreakSpaceBefore",          "\xc2\xa0" "42",             -1,        P::NotANumber},
        ParseCase{"Utf8NoBreakSpaceAfter",           "42\xc2\xa0",                -1,        P::NotANumber},
        ParseCase{"Utf8NextLineAfter",               "42\xc2\x85",                -1,        P::NotANumber},
        ParseCase{"LoneNextLineByteBefore",          "\x85" "42",                 -1,        P::NotANumber},
        ParseCase{"FullWidthDigits",                 "\xef\xbc\x94\xef\xbc\x92",  -1,        P::NotANumber},
        ParseCase{"ArabicIndicDigit",                "\xd9\xa4",                  -1,        P::NotANumber}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct ProblemText {
  FlagValueProblem Problem;
  std::string_view Text;
};

// None must give an empty text, so a caller that shows the description of a good value shows
// nothing.
TEST(DescribeProblem, GivesShortReasons) {
  const ProblemText rows[] = {{P::None, ""},
                              {P::Empty, "empty"},
                              {P::NotANumber, "not a number"},
                              {P::Negative, "negative"},
                              {P::OutOfRange, "out of range"}};
  for (const ProblemText& row : rows) {
    EXPECT_EQ(flags::DescribeProblem(row.Problem), row.Text);
  }
}

// An oracle written independently of the model, from the list of texts that give a valid
// value: the integer is taken in 64 bits after dropping leading zeros, so it cannot share a
// fault with the model's digit-by-digit limits.
std::int64_t ReferenceRead(std::string_view text, bool& reads) {
  // The cast matters where char is signed: byte 0xA0 would be -96, pass as at most 32 and be
  // trimmed. As unsigned it is 160 and stays, as does 127, and the digit checks then refuse the
  // text.
  auto removable = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && removable(text.front())) text.remove_prefix(1);
  while (!text.empty() && removable(text.back())) text.remove_suffix(1);
  // Cleared before the first early return, so that each "return 0" below means a refused text. The
  // caller has to look at reads first, since 0 is also the value of "0".
  reads = false;
  auto isDec = [](char c) { return c >= '0' && c <= '9'; };
  auto isHex = [&](char c) { return isDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  // The last digit is kept even when it is a zero: "0000" becomes "0" and not an empty text, on
  // which std::stoull and std::stoll would throw.
  auto dropZeros = [](std::string_view d) {
    while (d.size() > 1 && d.front() == '0') d.remove_prefix(1);
    return d;
  };
  std::string_view hex;
  bool isHexForm = false;
  // The prefix has to be the very first character after trimming. "-0x10" and "00x10" match
  // neither form, go on to the decimal branch and are refused there because x is no decimal digit.
  if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
    hex = text.substr(1);
    isHexForm = true;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = text.substr(2);
    isHexForm = true;
  }
  if (isHexForm) {
    // std::all_of is true for an empty range, so a prefix with nothing after it, such as "$" or
    // "0x", needs the separate test.
    if (hex.empty() || !std::all_of(hex.begin(), hex.end(), isHex)) return 0;
    hex = dropZeros(hex);
    // Counted after the zeros are dropped: "$0FFFFFFFF" has nine digits but eight that count, and
    // is read, while "$100000000" keeps nine and is refused. Eight hex digits are at most 32 bits,
    // so the narrowing below loses nothing.
    if (hex.size() > 8) return 0;
    const std::uint32_t bits = static_cast<std::uint32_t>(std::stoull(std::string(hex), nullptr, 16));
    reads = true;
    // The 32 bits are taken as a signed number, so FFFFFFFF becomes -1 and 80000000 becomes
    // Int32Min. Such a text counts as read, with a negative value, and not as out of range.
    return static_cast<std::int32_t>(bits);
  }
  bool negative = false;
  std::string_view dec = text;
  // At most one sign is taken off. In "--5" or "+-5" the second sign is left among the digits and
  // fails the check below.
  if (!dec.empty() && (dec[0] == '-' || dec[0] == '+')) {
    negative = dec[0] == '-';
    dec.remove_prefix(1);
  }
  // This also refuses a lone sign and a text that was empty or all blanks, since nothing is left
  // of them here.
  if (dec.empty() || !std::all_of(dec.begin(), dec.end(), isDec)) return 0;
  dec = dropZeros(dec);
  // Ten digits are at most 9999999999, which fits in 64 bits, so std::stoll cannot throw for
  // range. What is too large for 32 bits but has ten digits is caught by the comparison below.
  if (dec.size() > 10) return 0;
  const std::int64_t magnitude = std::stoll(std::string(dec));
  // The sign is applied before the range check because the two ends differ: 2147483648 is refused,
  // but with a minus it is exactly Int32Min and is read.
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < Int32Min || value > Int32Max) return 0;
  reads = true;
  return value;
}

// Compares both library functions with the reference for one text. The ASSERT macros leave only
// this function when they fail, so a caller that wants to stop must ask HasFatalFailure
// afterwards.
void ExpectModelAgrees(std::string_view text) {
  bool reads = false;
  const std::int64_t reference = ReferenceRead(text, reads);
  const std::int32_t parsed = flags::ParseFlagValue(text);
  const FlagValueProblem problem = flags::ExplainFlagValue(text);
  // Prints control codes and other unprintable bytes as escapes, so that a failing text can be
  // told from its neighbours in the message.
  const std::string shown = ::testing::PrintToString(std::string(text));
  ASSERT_EQ(parsed, reads ? reference : -1) << "text " << shown;
  // Ties the two functions to each other for read and refused texts alike: there is no problem
  // exactly when the parsed value is zero or more.
  ASSERT_EQ(problem == P::None, parsed >= 0) << "text " << shown;
  if (reads) {
    // Here a parsed -1 is a real value, as from "-1" or "$FFFFFFFF", and must be called Negative.
    ASSERT_EQ(problem, parsed < 0 ? P::Negative : P::None) << "text " << shown;
  } else {
    // Which of Empty, NotANumber and OutOfRange applies is not compared here, because the
    // reference gives no reason; the rows of ParseCase pin that.
    ASSERT_NE(problem, P::Negative) << "text " << shown;
    ASSERT_NE(problem, P::None) << "text " << shown;
  }
}

// Tries every text of up to five characters over a 14-character alphabet, 579195 in all. The
// alphabet holds digits, hex letters, prefixes, signs, two blanks that are trimmed and two bytes
// that are not, 127 and 0xA0.
TEST(ExplainFlagValue, AgreesWithParseFlagValueOnEveryShortText) {
  const std::string alphabet = std::string("019afxX$+- \t\x7f\xa0");
  std::vector<std::string> level = {""};
  for (int length = 0; length <= 5; ++length) {
    std::vector<std::string> next;
    for (const std::string& text : level) {
      ExpectModelAgrees(text);
      // Ends the test at the first disagreement; otherwise one fault could be reported for
      // thousands of texts.
      if (::testing::Test::HasFatalFailure()) return;
      // The texts of the last length are not extended, which would build some 7.5 million strings
      // of six characters that the loop no longer checks.
      if (length < 5) {
        for (char c : alphabet) next.push_back(text + c);
      }
    }
    level = std::move(next);
  }
}

TEST(ExplainFlagValue, AgreesWithParseFlagValueOnRandomTexts) {
  // Weighted towards the characters that matter, so that many random texts come near to a
  // valid number; any byte at all can still turn up.
  const std::string likely = "0000111789aAfFxX$+-  \t";
  // The standard fixes the sequence of std::mt19937 for a given seed, and the draws below use the
  // remainder rather than a library distribution, so the texts are the same on each platform.
  std::mt19937 random(20240601u);
  for (int n = 0; n < 200000; ++n) {
    // Lengths run from 0 to 13, enough for ten decimal digits with a sign and blanks around them.
    const std::size_t length = random() % 14;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // About one character in eight is drawn from all 256 byte values. The rest come from likely,
      // where a repeated character is drawn more often: 0 stands there four times among 22.
      text += random() % 8 == 0 ? static_cast<char>(random() % 256) : likely[random() % likely.size()];
    }
    ExpectModelAgrees(text);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Values at and just past the 32-bit limits, with leading zeros that must not count: "02147483647"
// has eleven characters and is read, "21474836470" has eleven digits that count and is refused.
TEST(ExplainFlagValue, AgreesAtTheLimitsOfEveryForm) {
  const char* texts[] = {"2147483647",  "2147483648",   "02147483647",       "+2147483648", "-2147483648",
                         "-2147483649", "-02147483648", "4294967295",        "4294967296",  "21474836470",
                         "$7FFFFFFF",   "$80000000",    "x00000000FFFFFFFF", "0x100000000", "$0",
                         "X0000000000", "-0000000000",  "+0000000000"};
  // With no check for a fatal failure here, the loop goes on and each text that disagrees is
  // reported.
  for (const char* text : texts) ExpectModelAgrees(text);
}

// Ticked holds positions in the flag table, not bit numbers: position 6 is the flag of value 2048,
// which is bit 11. Encoded differs from Value when Value has bits without a flag: 4095 comes back
// as 2111, which is 63 + 2048.
struct DecodeCase {
  std::string Name;
  std::int32_t Value;
  std::vector<int> Ticked;
  std::int32_t Encoded;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c) { return out << c.Name; }

class DecodeFlagsTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFlagsTest, TicksTheFlagsOfTheValueAndEncodesThemBack) {
  const DecodeCase& c = GetParam();
  // The braces set all marks to false, so a position missing from Ticked is expected to be clear
  // and a flag ticked by mistake fails the comparison.
  flags::FlagMarks expected{};
  for (int index : c.Ticked) expected[index] = true;
  const flags::FlagMarks marks = flags::DecodeFlags(c.Value);
  EXPECT_EQ(marks, expected);
  EXPECT_EQ(flags::EncodeFlags(marks), c.Encoded);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, DecodeFlagsTest,
    ::testing::Values(
        DecodeCase{"Zero", 0, {}, 0},
        DecodeCase{"NoHealth", 1, {0}, 1},
        DecodeCase{"FirstSix", 63, {0, 1, 2, 3, 4, 5}, 63},
        DecodeCase{"BitSixHasNoFlag", 64, {}, 0},
        DecodeCase{"NoArmor", 2048, {6}, 2048},
        DecodeCase{"FirstSixAndNoArmor", 4095, {0, 1, 2, 3, 4, 5, 6}, 2111},
        DecodeCase{"FootstepsAndLean", 393216, {8, 9}, 393216},
        DecodeCase{"GermanShotgun", 1048576, {11}, 1048576},
        DecodeCase{"AllTwelve", 1984575, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1984575},
        DecodeCase{"SelectAll", flags::SelectAllValue, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1984575},
        DecodeCase{"EveryBitWithoutFlag", 2145499072, {}, 0},
        DecodeCase{"SignBitAlone", Int32Min, {}, 0},
        DecodeCase{"AllOnes", -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1984575}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct LabelCase {
  std::string_view Label;
  std::int32_t BitValue;
};

// Pins the order of the table as well as its contents, since positions are what the marks are
// indexed by. A flag added or moved in the table needs the same change in these rows.
TEST(FlagTable, EachLabelStandsForItsBit) {
  // clang-format off
  const LabelCase rows[] = {
      {"No Health", 1},
      {"No Powerups", 2},
      {"Weapons Stay", 4},
      {"No Falling", 8},
      {"Instant Items", 16},
      {"Same Level", 32},
      {"No Armor", 2048},
      {"Infinite Ammo", 16384},
      {"No Footsteps", 131072},
      {"Allow Lean", 262144},
      {"Old Sniperrifle", 524288},
      {"German Shotgun", 1048576}};
  // clang-format on
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(flags::FlagCount));
  for (int i = 0; i < flags::FlagCount; ++i) {
    EXPECT_EQ(flags::FlagLabels[i], rows[i].Label);
    flags::FlagMarks only{};
    only[i] = true;
    // A value of one bit must tick the mark at the same position as the label and no other, which
    // joins label, position and bit.
    EXPECT_EQ(flags::DecodeFlags(rows[i].BitValue), only) << rows[i].Label;
  }
  EXPECT_EQ(flags::AllFlagsValue, 1984575);
  // Larger than AllFlagsValue, because it also sets the bits that have no flag; decoding drops
  // those, and the SelectAll row above expects 1984575 after encoding.
  EXPECT_EQ(flags::SelectAllValue, 2147483647);
  // The blank at the end belongs to the prefix, as the number is put directly after it.
  EXPECT_EQ(flags::CommandPrefix, "set dmflags ");
}

TEST(FlagMarks, EveryCombinationSurvivesEncodeAndDecode) {
  std::set<std::int32_t> seen;
  for (unsigned combination = 0; combination < (1u << flags::FlagCount); ++combination) {
    flags::FlagMarks marks{};
    // Bit i of the counter is the mark at position i, not bit i of the value: combination 64 sets
    // position 6 alone, which encodes to 2048.
    for (int i = 0; i < flags::FlagCount; ++i) marks[i] = ((combination >> i) & 1u) != 0;
    const std::int32_t value = flags::EncodeFlags(marks);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, flags::AllFlagsValue);
    // No bit outside the table may be set; the upper bound above would not show that, since 64 is
    // below it too.
    EXPECT_EQ(value & ~flags::AllFlagsValue, 0);
    EXPECT_EQ(flags::DecodeFlags(value), marks) << "combination " << combination;
    seen.insert(value);
  }
  // The set drops duplicates, so its full size of 4096 shows that no two combinations share a
  // value.
  EXPECT_EQ(seen.size(), std::size_t{1} << flags::FlagCount);
}

TEST(FlagMarks, DecodeThenEncodeKeepsOnlyTableBits) {
  std::vector<std::int32_t> values = {0, 1, -1, Int32Min, Int32Max, flags::AllFlagsValue, 2145499072};
  for (int bit = 0; bit < 32; ++bit) {
    // Shifted as unsigned because bit 31 is the sign bit of a 32-bit integer; the cast then turns
    // it into Int32Min.
    const auto single = static_cast<std::int32_t>(std::uint32_t{1} << bit);
    values.push_back(single);
    // The complement has all bits but one, so a flag lost in a crowded value shows as well as a
    // flag alone.
    values.push_back(~single);
  }
  std::mt19937 random(4095u);
  for (int n = 0; n < 20000; ++n) values.push_back(static_cast<std::int32_t>(random()));
  for (std::int32_t v : values) {
    // The round trip must equal a plain mask: 64 gives 0, 4095 gives 2111 and -1 gives 1984575.
    // The mask is written as a number, so it does not follow a change to AllFlagsValue by itself.
    EXPECT_EQ(flags::EncodeFlags(flags::DecodeFlags(v)), v & 1984575) << "value " << v;
  }
}

struct FormatCase {
  std::string Name;
  std::int32_t Value;
  std::string_view Text;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.Name; }

class FormatFlagValueTest : public ::testing::TestWithParam<FormatCase> {};

// Negative values are written with their sign, in the command too: -1 gives "set dmflags -1".
TEST_P(FormatFlagValueTest, WritesPlainDecimalAndTheCommand) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(flags::FormatFlagValue(c.Value), c.Text);
  EXPECT_EQ(flags::MakeCommandText(c.Value), "set dmflags " + std::string(c.Text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatFlagValueTest,
    ::testing::Values(
        FormatCase{"Zero", 0, "0"},
        FormatCase{"Seven", 7, "7"},
        FormatCase{"TenWithoutLeadingZero", 10, "10"},
        FormatCase{"AllFlags", 1984575, "1984575"},
        FormatCase{"LargestTenDigits", Int32Max, "2147483647"},
        FormatCase{"MinusOne", -1, "-1"},
        FormatCase{"Smallest", Int32Min, "-2147483648"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(FormatFlagValue, ReadsBackToTheSameValue) {
  std::mt19937 random(31u);
  for (int n = 0; n < 20000; ++n) {
    // The mask clears the sign bit, so the values run from 0 to 2147483647, the range that
    // ExplainFlagValue accepts without a problem.
    const auto value = static_cast<std::int32_t>(random() & 0x7FFFFFFFu);
    EXPECT_EQ(flags::ParseFlagValue(flags::FormatFlagValue(value)), value);
  }
}

}  // namespace
