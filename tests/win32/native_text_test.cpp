// The Win32 backend's pure pieces under Windows' own functions: UTF-8 and UTF-16 at the
// boundary, the process's command line with its fixed program token, and the shell's request
// record.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Win32CommandLine.h"
#include "Win32Shell.h"
#include "Win32Text.h"
#include "controls/core/CommandLine.h"

namespace {

// One row of the conversion tables, read as UTF-8 to UTF-16 by WidenTest and the other way by
// NarrowTest. The texts are string objects, not pointers, so that a row can carry a NUL and its
// length counts in the comparison. Name also becomes the end of the test's name, so it must be
// unique in its table and hold letters, digits and underscores.
struct TConversion {
  const char* Name;
  std::string Utf8;
  std::wstring Utf16;
};

// googletest finds this overload by the argument's type and uses it to show the parameter, in
// place of a dump of the row's bytes.
void PrintTo(const TConversion& row, std::ostream* out) { *out << row.Name; }

class WidenTest : public testing::TestWithParam<TConversion> {};

TEST_P(WidenTest, GivesTheUtf16OfTheText) { EXPECT_EQ(win32::Widen(GetParam().Utf8), GetParam().Utf16); }

// Literals are split where the next digit would join the escape: "\02" would be one character, and
// "\xFF2" one oversized one. Texts with a NUL pass their length, 3, since the constructor without
// it would stop at the NUL. Malformed bytes each give U+FFFD and leave their neighbours alone: 4,
// FF, 2 becomes 4, U+FFFD, 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, WidenTest,
    testing::Values(TConversion{"empty", "", L""}, TConversion{"digits", "2147483647", L"2147483647"},
                    TConversion{"e_acute", "\xC3\xA9", L"\u00E9"}, TConversion{"arabic_four", "\xD9\xA4", L"\u0664"},
                    TConversion{"beyond_the_basic_plane", "\xF0\x9F\x98\x80", std::wstring{L'\xD83D', L'\xDE00'}},
                    TConversion{"a_nul_is_kept",
                                std::string("4\0"
                                            "2",
                                            3),
                                std::wstring(L"4\0"
                                             L"2",
                                             3)},
                    TConversion{"a_stray_byte_is_replaced",
                                "4\xFF"
                                "2",
                                L"4\uFFFD2"},
                    TConversion{"a_cut_sequence_is_replaced", "4\xC3", L"4\uFFFD"}),
    [](const auto& row) { return std::string(row.param.Name); });

// A table apart from WidenTest's, because replacement goes one way: a lone surrogate narrows to EF
// BF BD, which would widen to U+FFFD and not to the surrogate.
class NarrowTest : public testing::TestWithParam<TConversion> {};

TEST_P(NarrowTest, GivesTheUtf8OfTheText) { EXPECT_EQ(win32::Narrow(GetParam().Utf16), GetParam().Utf8); }

// The pair D83D DE00 stands for one character, 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and so
// gives one sequence of four bytes. Half a pair gives the three bytes of U+FFFD, whether it ends
// the text or starts it.
INSTANTIATE_TEST_SUITE_P(
    Texts, NarrowTest,
    testing::Values(TConversion{"empty", "", L""}, TConversion{"command", "set dmflags 5", L"set dmflags 5"},
                    TConversion{"e_acute", "\xC3\xA9", L"\u00E9"},
                    TConversion{"beyond_the_basic_plane", "\xF0\x9F\x98\x80", std::wstring{L'\xD83D', L'\xDE00'}},
                    TConversion{"a_lone_high_surrogate_is_replaced", "4\xEF\xBF\xBD", std::wstring{L'4', L'\xD800'}},
                    TConversion{"a_lone_low_surrogate_is_replaced",
                                "\xEF\xBF\xBD"
                                "2",
                                std::wstring{L'\xDC00', L'2'}}),
    [](const auto& row) { return std::string(row.param.Name); });

struct TLine {
  const char* Name;
  std::wstring Windows;  // the command line as Windows gives it
  std::string Split;     // the text that the arguments are split from
  // The program token is not counted, so a line with nothing behind it has 0.
  int Count;             // ParamCount
  // Empty when Count is 0.
  std::string First;     // ParamStr(1)
};

void PrintTo(const TLine& row, std::ostream* out) { *out << row.Name; }

class CommandLineTest : public testing::TestWithParam<TLine> {};

// Checks two stages in turn: the program part is swapped for the token with the rest left as
// typed, quotes and tabs included, and only then is that text split. A wrong Split points at the
// first stage, a wrong Count or First alone at the second.
TEST_P(CommandLineTest, KeepsTheUserArgumentsBehindAFixedProgramToken) {
  const TLine& row = GetParam();
  const std::string line = win32::CommandLineFromWindows(row.Windows);
  EXPECT_EQ(line, row.Split);
  EXPECT_EQ(controls::ParamCountOf(line), row.Count);
  EXPECT_EQ(controls::ParamStrOf(line, 1), row.First);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    testing::Values(TLine{"no_argument", L"C:\\v\\varnok-dmflags.exe", "varnok-dmflags", 0, ""},
                    TLine{"one_argument", L"C:\\v\\varnok-dmflags.exe 4095", "varnok-dmflags 4095", 1, "4095"},
                    TLine{"quoted_program_with_blanks", L"\"C:\\Program Files\\Varnok dmflags\\varnok-dmflags.exe\" 5",
                          "varnok-dmflags 5", 1, "5"},
                    TLine{"quotes_inside_the_program_name", L"C:\\\"Program Files\"\\v.exe 7", "varnok-dmflags 7", 1,
                          "7"},
                    TLine{"a_launcher_that_begins_with_a_blank", L" 5", "varnok-dmflags 5", 1, "5"},
                    TLine{"a_program_quote_never_closed_takes_the_line", L"\"C:\\v.exe 5", "varnok-dmflags", 0, ""},
                    TLine{"an_empty_quoted_program", L"\"\" 12 34", "varnok-dmflags 12 34", 2, "12"},
                    TLine{"quotes_dropped_within_an_argument", L"v.exe 4\"2\"", "varnok-dmflags 4\"2\"", 1, "42"},
                    TLine{"a_quoted_blank_joins", L"v.exe \"4 2\"", "varnok-dmflags \"4 2\"", 1, "4 2"},
                    TLine{"a_backslash_is_ordinary", L"v.exe \"7\\\" 8", "varnok-dmflags \"7\\\" 8", 2, "7\\"},
                    TLine{"tabs_around_the_argument", L"v.exe\t\t42\t", "varnok-dmflags\t\t42\t", 1, "42"},
                    TLine{"text_after_a_nul_is_not_read",
                          std::wstring(L"v.exe 5\0"
                                       L"6",
                                       9),
                          "varnok-dmflags 5", 1, "5"},
                    TLine{"wide_text_arrives_as_utf8", L"v.exe \u0664\u00E9", "varnok-dmflags \xD9\xA4\xC3\xA9", 1,
                          "\xD9\xA4\xC3\xA9"}),
    [](const auto& row) { return std::string(row.param.Name); });

// The excess is not lost but becomes the next argument: 4100 sevens give 4096 and then 4, which
// moves the 8 from second place to third.
TEST(CommandLineTest, AnArgumentIsCutAt4096Characters) {
  const std::wstring line = L"v.exe " + std::wstring(4100, L'7') + L" 8";
  const std::string split = win32::CommandLineFromWindows(line);
  EXPECT_EQ(controls::ParamStrOf(split, 1), std::string(4096, '7'));
  EXPECT_EQ(controls::ParamStrOf(split, 2), "7777");
  EXPECT_EQ(controls::ParamStrOf(split, 3), "8");
}

TEST(CommandLineTest, TheProcessLineStartsWithTheToken) {
  const std::string line = win32::ProcessCommandLine();
  // 14 is the length of the token, so whatever arguments the test program was started with do not
  // matter.
  EXPECT_EQ(line.substr(0, 14), "varnok-dmflags");
  EXPECT_EQ(controls::SplitCommandLine(line).at(0), "varnok-dmflags");
  EXPECT_NE(win32::ProgramPath().find(".exe"), std::string::npos);
}

// The record that the contact link hands the shell: every field zero but these.
TEST(ShellRequestTest, IsTheRecordOfItsRealSize) {
  // Named variables, as the record holds bare pointers and the texts must outlive the checks
  // below.
  const std::wstring verb = L"open", file = L"mailto:someone@example.org", parameters;
  const SHELLEXECUTEINFOW request = win32::OpenRequest(verb, file, parameters);
  // The size in a 64-bit build; with 4-byte pointers and handles the structure is smaller and this
  // check fails.
  EXPECT_EQ(request.cbSize, 112u);
  EXPECT_EQ(request.fMask, 0x00000400u);  // SEE_MASK_FLAG_NO_UI
  EXPECT_EQ(request.hwnd, nullptr);
  EXPECT_EQ(std::wstring(request.lpVerb), L"open");
  EXPECT_EQ(std::wstring(request.lpFile), L"mailto:someone@example.org");
  // Stops the test here on null, since the next line builds a string from the pointer.
  ASSERT_NE(request.lpParameters, nullptr);
  EXPECT_EQ(std::wstring(request.lpParameters), L"");
  EXPECT_EQ(request.lpDirectory, nullptr);
  EXPECT_EQ(request.nShow, 10);
  EXPECT_EQ(request.hInstApp, nullptr);
  EXPECT_EQ(request.lpIDList, nullptr);
  EXPECT_EQ(request.lpClass, nullptr);
  EXPECT_EQ(request.hkeyClass, nullptr);
  EXPECT_EQ(request.dwHotKey, 0u);
  EXPECT_EQ(request.hProcess, nullptr);
}

// The shell, loaded at the first request, opens what the desktop can open and says so, and
// answers false for a file that is not there, without a box of its own.
struct TShellOpening {
  const char* Name;
  const char* File;
  bool Opened;
};

class ShellOpenTest : public testing::TestWithParam<TShellOpening> {};

std::string ShellOpeningName(const testing::TestParamInfo<TShellOpening>& row) { return row.param.Name; }

// Goes through the real shell, so the row that expects true does start a program on the machine
// running the tests.
TEST_P(ShellOpenTest, AnswersWhetherTheShellOpenedIt) {
  EXPECT_EQ(win32::ShellOpen("open", GetParam().File), GetParam().Opened);
}

INSTANTIATE_TEST_SUITE_P(Files, ShellOpenTest,
                         testing::Values(TShellOpening{"AProgram", "C:\\windows\\system32\\hostname.exe", true},
                                         TShellOpening{"AMissingFile", "C:\\no such folder\\none.txt", false},
                                         TShellOpening{"NoFile", "", false}),
                         ShellOpeningName);

}  // namespace
