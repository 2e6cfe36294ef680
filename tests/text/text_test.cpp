// The text rules that the flag model, the form reader and both programs' messages share: which
// bytes make one well-formed UTF-8 character, the code point it holds, the value of a
// hexadecimal digit, and how a text from outside is shown on a terminal.

#include "Text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// Each table row becomes one test that calls a function of namespace text once and compares the
// result with the value the row expects. The length, decoding and escaping checks follow one
// pattern: a row struct, a PrintTo for it, an empty fixture that carries the row type, and a test
// body that reads the row through GetParam. The hexadecimal digit check needs only a pair of input
// and result. Rows are filled by position, so the field order of a struct must match its table. No
// state passes from one test to another.
struct LengthRow {
  // The suites are instantiated without a name generator, so tests are numbered by row; this label
  // identifies a row only through PrintTo.
  const char* Name;
  // A std::string rather than a C string, so that the row holding a single NUL byte keeps its
  // length of 1 instead of becoming empty.
  std::string Text;
  // A byte offset, not a character index: in "a\xC3\xA9" offset 1 is the lead byte C3. It may
  // equal the size of the text, for which 0 is expected.
  std::size_t At;
  // Counted in bytes; 0 means that no well-formed character starts at the offset. A NUL byte is a
  // character of length 1, so the two cases stay distinct.
  std::size_t Length;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the row type; without it a failure would show the raw bytes of the struct.
void PrintTo(const LengthRow& row, std::ostream* os) { *os << row.Name; }

class Utf8LengthTest : public testing::TestWithParam<LengthRow> {};

TEST_P(Utf8LengthTest, MeasuresOneWellFormedCharacter) {
  const LengthRow& row = GetParam();
  // For example, E0 9F BF would decode to 0x7FF, which fits in two bytes, so the overlong form
  // must give 0, while E0 A0 80 (0x800) gives 3.
  EXPECT_EQ(text::Utf8Length(row.Text, row.At), row.Length);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Utf8LengthTest, testing::Values(
    LengthRow{"ascii",                         "a",                    0, 1},
    LengthRow{"nul",                           std::string(1, '\0'),   0, 1},
    LengthRow{"second_character",              "a\xC3\xA9",            1, 2},
    LengthRow{"past_the_end",                  "a",                    1, 0},
    LengthRow{"empty",                         "",                     0, 0},
    LengthRow{"two_bytes_lowest",              "\xC2\x80",             0, 2},
    LengthRow{"overlong_two_bytes_c0",         "\xC0\xAF",             0, 0},
    LengthRow{"overlong_two_bytes_c1",         "\xC1\xBF",             0, 0},
    LengthRow{"lone_continuation",             "\x80",                 0, 0},
    LengthRow{"cut_two_bytes",                 "\xC3",                 0, 0},
    LengthRow{"second_byte_no_continuation",   "\xC3\x41",             0, 0},
    LengthRow{"three_bytes_euro",              "\xE2\x82\xAC",         0, 3},
    LengthRow{"overlong_three_bytes",          "\xE0\x9F\xBF",         0, 0},
    LengthRow{"three_bytes_lowest",            "\xE0\xA0\x80",         0, 3},
    LengthRow{"last_before_surrogates",        "\xED\x9F\xBF",         0, 3},
    LengthRow{"surrogate_first",               "\xED\xA0\x80",         0, 0},
    LengthRow{"surrogate_last",                "\xED\xBF\xBF",         0, 0},
    LengthRow{"cut_three_bytes",               "\xE2\x82",             0, 0},
    LengthRow{"four_bytes_lowest",             "\xF0\x90\x80\x80",     0, 4},
    LengthRow{"overlong_four_bytes",           "\xF0\x8F\xBF\xBF",     0, 0},
    LengthRow{"highest_code_point",            "\xF4\x8F\xBF\xBF",     0, 4},
    LengthRow{"above_10ffff_f4",               "\xF4\x90\x80\x80",     0, 0},
    LengthRow{"above_10ffff_f5",               "\xF5\x80\x80\x80",     0, 0},
    LengthRow{"lead_ff",                       "\xFF",                 0, 0},
    LengthRow{"cut_four_bytes",                "\xF0\x9F\x98",         0, 0}));
// clang-format on

struct DecodeRow {
  const char* Name;
  // Exactly one complete, well-formed character in each row; malformed sequences appear in the
  // length table instead.
  std::string Character;
  // For C3 A9 the payload bits are 0x03 and 0x29, and (0x03 << 6) + 0x29 gives 0xE9.
  char32_t Point;
};

void PrintTo(const DecodeRow& row, std::ostream* os) { *os << row.Name; }

class DecodeUtf8Test : public testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeUtf8Test, GivesTheCodePoint) {
  const DecodeRow& row = GetParam();
  // Both sides are converted to unsigned long so that a mismatch is reported as plain numbers; the
  // type has at least 32 bits, enough for 0x10FFFF.
  EXPECT_EQ(static_cast<unsigned long>(text::DecodeUtf8(row.Character)), static_cast<unsigned long>(row.Point));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DecodeUtf8Test, testing::Values(
    DecodeRow{"ascii_digit",        "7",                  U'7'},
    DecodeRow{"delete",             "\x7F",               0x7F},
    DecodeRow{"two_bytes_lowest",   "\xC2\x80",           0x80},
    DecodeRow{"e_acute",            "\xC3\xA9",           0xE9},
    DecodeRow{"two_bytes_highest",  "\xDF\xBF",           0x7FF},
    DecodeRow{"three_bytes_lowest", "\xE0\xA0\x80",       0x800},
    DecodeRow{"euro",               "\xE2\x82\xAC",       0x20AC},
    DecodeRow{"byte_order_mark",    "\xEF\xBB\xBF",       0xFEFF},
    DecodeRow{"four_bytes_lowest",  "\xF0\x90\x80\x80",   0x10000},
    DecodeRow{"emoji",              "\xF0\x9F\x98\x80",   0x1F600},
    DecodeRow{"highest",            "\xF4\x8F\xBF\xBF",   0x10FFFF}));
// clang-format on

class HexDigitValueTest : public testing::TestWithParam<std::pair<char, int>> {};

// Failure is -1 and not 0, because 0 is the value of '0'. The '\xC3' row passes a char that is
// negative where char is signed.
TEST_P(HexDigitValueTest, ValueOrMinusOne) { EXPECT_EQ(text::HexDigitValue(GetParam().first), GetParam().second); }

// The digits, both cases of the letters, and the characters just outside each range.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HexDigitValueTest, testing::Values(
    std::pair{'0', 0},
    std::pair{'9', 9},
    std::pair{'a', 10},
    std::pair{'f', 15},
    std::pair{'A', 10},
    std::pair{'F', 15},
    std::pair{'/', -1},
    std::pair{':', -1},
    std::pair{'`', -1},
    std::pair{'g', -1},
    std::pair{'@', -1},
    std::pair{'G', -1},
    std::pair{' ', -1},
    std::pair{'x', -1},
    std::pair{'\0', -1},
    std::pair{'\xC3', -1}));
// clang-format on

struct EscapeRow {
  const char* Name;
  // A literal is split where a hexadecimal digit follows a \x escape, as in "\xC2\xA0" "2", since
  // the compiler would otherwise read A02 as one escape.
  std::string Text;
  // Affects the single quote: "it's" stays as it is with false and gains a backslash before the
  // quote with true. A backslash is doubled even with false.
  bool EscapeQuote;
  std::string Shown;
};

void PrintTo(const EscapeRow& row, std::ostream* os) { *os << row.Name; }

class EscapeForTerminalTest : public testing::TestWithParam<EscapeRow> {};

TEST_P(EscapeForTerminalTest, ShowsOneReadableLine) {
  const EscapeRow& row = GetParam();
  EXPECT_EQ(text::EscapeForTerminal(row.Text, row.EscapeQuote), row.Shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, EscapeForTerminalTest, testing::Values(
    EscapeRow{"plain",                   "No Health 42",            false, "No Health 42"},
    EscapeRow{"empty",                   "",                        false, ""},
    EscapeRow{"backslash",               "a\\b",                    false, "a\\\\b"},
    EscapeRow{"quote_kept",              "it's",                    false, "it's"},
    EscapeRow{"quote_escaped",           "it's",                    true,  "it\\'s"},
    EscapeRow{"tab_cr_lf",               "a\tb\rc\nd",              false, "a\\tb\\rc\\nd"},
    EscapeRow{"nul",                     std::string("a\0b", 3),    false, "a\\x00b"},
    EscapeRow{"escape_byte",             "\x1B[31m",                false, "\\x1B[31m"},
    EscapeRow{"delete",                  "\x7F",                    false, "\\x7F"},
    EscapeRow{"lone_continuation",       "\x80",                    false, "\\x80"},
    EscapeRow{"cut_sequence",            "1\xC3",                   false, "1\\xC3"},
    EscapeRow{"overlong_slash",          "\xC0\xAF",                false, "\\xC0\\xAF"},
    EscapeRow{"surrogate",               "\xED\xA0\x80",            false, "\\xED\\xA0\\x80"},
    EscapeRow{"above_10ffff",            "\xF4\x90\x80\x80",        false, "\\xF4\\x90\\x80\\x80"},
    EscapeRow{"e_acute_shown",           "caf\xC3\xA9",             false, "caf\xC3\xA9"},
    EscapeRow{"euro_shown",              "\xE2\x82\xAC",            false, "\xE2\x82\xAC"},
    EscapeRow{"c1_csi",                  "\xC2\x9B",                false, "\\u{9B}"},
    EscapeRow{"no_break_space",          "1\xC2\xA0" "2",           false, "1\\u{A0}2"},
    EscapeRow{"soft_hyphen",             "\xC2\xAD",                false, "\\u{AD}"},
    EscapeRow{"zero_width_space",        "\xE2\x80\x8B",            false, "\\u{200B}"},
    EscapeRow{"right_to_left_override",  "\xE2\x80\xAE",            false, "\\u{202E}"},
    EscapeRow{"first_strong_isolate",    "\xE2\x81\xA8",            false, "\\u{2068}"},
    EscapeRow{"byte_order_mark",         "\xEF\xBB\xBF" "5",        false, "\\u{FEFF}5"},
    EscapeRow{"noncharacter_fffe",       "\xEF\xBF\xBE",            false, "\\u{FFFE}"},
    EscapeRow{"noncharacter_plane_one",  "\xF0\x9F\xBF\xBF",        false, "\\u{1FFFF}"},
    EscapeRow{"emoji_shown",             "\xF0\x9F\x98\x80",        false, "\xF0\x9F\x98\x80"},
    EscapeRow{"tag_character",           "\xF3\xA0\x80\x81",        false, "\\u{E0001}"},
    EscapeRow{"private_use_highest",     "\xF4\x8F\xBF\xBD",        false, "\\u{10FFFD}"}));
// clang-format on

}  // namespace
