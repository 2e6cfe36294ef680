// The pure parts of the server modes: the reply reader, the server's value rules, the server
// name and the password rules, on plain byte strings without any network.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "RconPassword.h"
#include "ServerQuery.h"
#include "StatusReply.h"

namespace {

using cli::ReplyKind;
using cli::ReplyProblem;
using flags::FlagValueProblem;

const std::string Oob = "\xff\xff\xff\xff";

struct ReadCase {
  std::string Name;
  std::string Datagram;
  ReplyProblem Problem;
  FlagValueProblem ValueProblem;
  std::int32_t Dmflags;
  ReplyKind Kind;
  std::optional<std::string> Hostname;
  std::optional<std::string> Map;
  std::string DmflagsText;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.Name; }

class ReadStatusReplyTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadStatusReplyTest, ReadsWhatTheReplyHolds) {
  const ReadCase& c = GetParam();
  const cli::StatusReply reply = cli::ReadStatusReply(c.Datagram);
  EXPECT_EQ(reply.Problem, c.Problem);
  EXPECT_EQ(reply.ValueProblem, c.ValueProblem);
  EXPECT_EQ(reply.Dmflags, c.Dmflags);
  EXPECT_EQ(reply.DmflagsText, c.DmflagsText);
  if (c.Problem == ReplyProblem::None) {
    EXPECT_EQ(reply.Kind, c.Kind);
    EXPECT_EQ(reply.Hostname, c.Hostname);
    EXPECT_EQ(reply.Map, c.Map);
  }
}

constexpr auto None = ReplyProblem::None;
constexpr auto Fine = FlagValueProblem::None;
constexpr auto Sr = ReplyKind::StatusResponse;
constexpr auto Pr = ReplyKind::Print;
const std::optional<std::string> No;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadStatusReplyTest,
    ::testing::Values(
        ReadCase{"Engine", Oob + "statusResponse\n\\sv_hostname\\noname\\mapname\\oa_dm1\\dmflags\\4095\n0 0 \"x\"\n",
                 None, Fine, 4095, Sr, "noname", "oa_dm1", "4095"},
        ReadCase{"OlderFamily", Oob + "print\n\\hostname\\Old\\mapname\\q2dm1\\dmflags\\16\n", None, Fine, 16, Pr,
                 "Old", "q2dm1", "16"},
        ReadCase{"ServerHostnameBeforeHostname", Oob + "statusResponse\n\\hostname\\b\\sv_hostname\\a\\dmflags\\1\n",
                 None, Fine, 1, Sr, "a", No, "1"},
        ReadCase{"KeysIgnoreCase", Oob + "statusResponse\n\\SV_HostName\\a\\MAPNAME\\m\\DMFLAGS\\2\n", None, Fine, 2,
                 Sr, "a", "m", "2"},
        ReadCase{"FirstNameWins", Oob + "statusResponse\n\\mapname\\one\\mapname\\two\\dmflags\\3\n", None, Fine, 3,
                 Sr, No, "one", "3"},
        ReadCase{"EmptyValuesOfOtherKeys", Oob + "statusResponse\n\\sv_hostname\\\\dmflags\\5\\g_motd\\\n", None, Fine,
                 5, Sr, "", No, "5"},
        ReadCase{"LeadingZeros", Oob + "statusResponse\n\\dmflags\\0004095\n", None, Fine, 4095, Sr, No, No, "0004095"},
        ReadCase{"Largest", Oob + "statusResponse\n\\dmflags\\2147483647\n", None, Fine, 2147483647, Sr, No, No,
                 "2147483647"},
        ReadCase{"MinusZero", Oob + "statusResponse\n\\dmflags\\-0\n", None, Fine, 0, Sr, No, No, "-0"},
        ReadCase{"PlayerLinesIgnored", Oob + "statusResponse\n\\dmflags\\7\n1 2 \"\\dmflags\\9\"\n", None, Fine, 7, Sr,
                 No, No, "7"},
        ReadCase{"SameDuplicate", Oob + "statusResponse\n\\dmflags\\7\\dmflags\\7\n", None, Fine, 7, Sr, No, No, "7"},
        ReadCase{"ConflictingDuplicate", Oob + "statusResponse\n\\dmflags\\7\\dmflags\\07\n",
                 ReplyProblem::ConflictingDmflags, Fine, 0, Sr, No, No, "7"},
        ReadCase{"Plus", Oob + "statusResponse\n\\dmflags\\+7\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "+7"},
        ReadCase{"Hexadecimal", Oob + "statusResponse\n\\dmflags\\$1F\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "$1F"},
        ReadCase{"TrailingBlank", Oob + "statusResponse\n\\dmflags\\7 \n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "7 "},
        ReadCase{"CarriageReturn", Oob + "statusResponse\n\\dmflags\\7\r\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "7\r"},
        ReadCase{"ZeroByteInside", Oob + std::string("statusResponse\n\\dmflags\\4\0" "095\n", 30),
                 ReplyProblem::BadDmflags, FlagValueProblem::NotANumber, 0, Sr, No, No, std::string("4\0" "095", 5)},
        ReadCase{"Fraction", Oob + "statusResponse\n\\dmflags\\7.5\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "7.5"},
        ReadCase{"MinusOnly", Oob + "statusResponse\n\\dmflags\\-\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "-"},
        ReadCase{"Negative", Oob + "statusResponse\n\\dmflags\\-2147483648\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::Negative, 0, Sr, No, No, "-2147483648"},
        ReadCase{"TooLarge", Oob + "statusResponse\n\\dmflags\\99999999999\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::OutOfRange, 0, Sr, No, No, "99999999999"},
        ReadCase{"Empty", Oob + "statusResponse\n\\dmflags\\\n", ReplyProblem::BadDmflags, FlagValueProblem::Empty, 0,
                 Sr, No, No, ""},
        ReadCase{"Missing", Oob + "statusResponse\n\\mapname\\x\n", ReplyProblem::NoDmflags, Fine, 0, Sr, No, No, ""},
        ReadCase{"KeyIsOnlyAPrefix", Oob + "statusResponse\n\\dmflags2\\1\\g_dmflags\\2\n", ReplyProblem::NoDmflags,
                 Fine, 0, Sr, No, No, ""},
        ReadCase{"CutInTheValue", Oob + "statusResponse\n\\dmflags\\40", ReplyProblem::CutShort, Fine, 0, Sr, No, No,
                 ""},
        ReadCase{"CutAfterTheKey", Oob + "statusResponse\n\\dmflags", ReplyProblem::CutShort, Fine, 0, Sr, No, No, ""},
        ReadCase{"KeyWithoutValue", Oob + "statusResponse\n\\dmflags\\1\\mapname\n", ReplyProblem::MalformedInfo, Fine,
                 0, Sr, No, No, ""},
        ReadCase{"EmptyKey", Oob + "statusResponse\n\\dmflags\\1\\\\x\n", ReplyProblem::MalformedInfo, Fine, 0, Sr, No,
                 No, ""},
        ReadCase{"NoInfoString", Oob + "statusResponse\n\n", ReplyProblem::NoInfoString, Fine, 0, Sr, No, No, ""},
        ReadCase{"InfoWithoutBackslash", Oob + "print\ndmflags\\1\n", ReplyProblem::NoInfoString, Fine, 0, Sr, No, No,
                 ""},
        ReadCase{"HeadOnly", Oob + "statusResponse", ReplyProblem::UnknownHead, Fine, 0, Sr, No, No, ""},
        ReadCase{"HeadCase", Oob + "StatusResponse\n\\dmflags\\1\n", ReplyProblem::UnknownHead, Fine, 0, Sr, No, No,
                 ""},
        ReadCase{"OtherReply", Oob + "infoResponse\n\\dmflags\\1\n", ReplyProblem::UnknownHead, Fine, 0, Sr, No, No,
                 ""},
        ReadCase{"ThreeFfBytes", "\xff\xff\xffstatusResponse\n\\dmflags\\1\n", ReplyProblem::NotConnectionless, Fine,
                 0, Sr, No, No, ""},
        ReadCase{"Nothing", "", ReplyProblem::NotConnectionless, Fine, 0, Sr, No, No, ""}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(ReadStatusReply, TakesAReplyOfTheLargestSize) {
  std::string reply = Oob + "statusResponse\n\\dmflags\\1\\x\\";
  reply += std::string(cli::MaxReplySize - reply.size() - 1, 'x') + "\n";
  ASSERT_EQ(reply.size(), cli::MaxReplySize);
  EXPECT_EQ(cli::ReadStatusReply(reply).Problem, ReplyProblem::None);
  EXPECT_EQ(cli::ReadStatusReply(reply + "\n").Problem, ReplyProblem::TooLarge);
}

struct PrintCase {
  std::string Name;
  std::string Datagram;
  std::optional<std::string> Text;
  bool Refused;
};

std::ostream& operator<<(std::ostream& out, const PrintCase& c) { return out << c.Name; }

class PrintReplyTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintReplyTest, ReadsTheTextAndARefusal) {
  const PrintCase& c = GetParam();
  const std::optional<std::string_view> text = cli::ReadPrintReply(c.Datagram);
  EXPECT_EQ(text ? std::optional<std::string>(std::string(*text)) : std::nullopt, c.Text);
  EXPECT_EQ(cli::SaysPasswordRefused(text.value_or("")), c.Refused);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Prints, PrintReplyTest,
    ::testing::Values(
        PrintCase{"Empty", Oob + "print\n", "", false},
        PrintCase{"Output", Oob + "print\nmap: oa_dm1\n", "map: oa_dm1\n", false},
        PrintCase{"BadPassword", Oob + "print\nBad rconpassword.\n", "Bad rconpassword.\n", true},
        PrintCase{"OlderBadPassword", Oob + "print\nBad rcon_password.\n", "Bad rcon_password.\n", true},
        PrintCase{"NoPasswordSet", Oob + "print\nNo rconpassword set on the server.\n",
                  "No rconpassword set on the server.\n", true},
        PrintCase{"NotPrint", Oob + "statusResponse\n\\dmflags\\1\n", std::nullopt, false},
        PrintCase{"NoPrefix", "print\nBad rconpassword.\n", std::nullopt, false}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct NameCase {
  std::string Name;
  std::string Text;
  std::optional<std::string> Host;  // none: refused
  std::string Port;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.Name; }

class SplitServerNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SplitServerNameTest, SplitsHostAndPort) {
  const NameCase& c = GetParam();
  std::string problem;
  const std::optional<cli::ServerName> name = cli::SplitServerName(c.Text, problem);
  ASSERT_EQ(name.has_value(), c.Host.has_value()) << problem;
  if (name) {
    EXPECT_EQ(name->Host, *c.Host);
    EXPECT_EQ(name->Port, c.Port);
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem, "");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, SplitServerNameTest,
    ::testing::Values(
        NameCase{"Ipv4", "127.0.0.1:27961", "127.0.0.1", "27961"},
        NameCase{"DefaultPort", "example.test", "example.test", "27960"},
        NameCase{"Ipv6Bracketed", "[::1]:27000", "::1", "27000"},
        NameCase{"Ipv6BracketedNoPort", "[::1]", "::1", "27960"},
        NameCase{"Ipv6Bare", "fe80::1", "fe80::1", "27960"},
        NameCase{"LowestPort", "a:1", "a", "1"},
        NameCase{"HighestPort", "a:65535", "a", "65535"},
        NameCase{"PortZero", "a:0", std::nullopt, ""},
        NameCase{"PortTooHigh", "a:65536", std::nullopt, ""},
        NameCase{"PortLetters", "a:http", std::nullopt, ""},
        NameCase{"PortEmpty", "a:", std::nullopt, ""},
        NameCase{"PortSigned", "a:+80", std::nullopt, ""},
        NameCase{"HostEmpty", ":80", std::nullopt, ""},
        NameCase{"Nothing", "", std::nullopt, ""},
        NameCase{"BracketsEmpty", "[]:80", std::nullopt, ""},
        NameCase{"AfterBracket", "[::1]x", std::nullopt, ""},
        NameCase{"ControlInHost", "a\x01:80", std::nullopt, ""},
        NameCase{"BlankInHost", "a b", std::nullopt, ""}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct PasswordCase {
  std::string Name;
  std::string Password;
  bool Taken;
};

std::ostream& operator<<(std::ostream& out, const PasswordCase& c) { return out << c.Name; }

class CheckPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(CheckPasswordTest, RefusesWhatWouldChangeTheCommand) {
  const PasswordCase& c = GetParam();
  const std::optional<std::string> problem = cli::CheckPassword(c.Password);
  EXPECT_EQ(!problem.has_value(), c.Taken) << problem.value_or("");
  // A reason never repeats the password.
  if (problem && c.Password.size() > 2) {
    EXPECT_EQ(problem->find(c.Password), std::string::npos);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Passwords, CheckPasswordTest,
    ::testing::Values(
        PasswordCase{"Plain", "s3cret!", true},
        PasswordCase{"Punctuation", "a$b%c&d(e)f*g+h,i-j.k/l:m<n=o>p?q@r[s]t", true},
        PasswordCase{"Backslash", "a\\b", true},
        PasswordCase{"Utf8", "p\xc3\xa4ss", true},
        PasswordCase{"Longest", std::string(256, 'x'), true},
        PasswordCase{"TooLong", std::string(257, 'x'), false},
        PasswordCase{"Empty", "", false},
        PasswordCase{"Blank", "pw d", false},
        PasswordCase{"DoubleQuote", "a\"b", false},
        PasswordCase{"SingleQuote", "a'b", false},
        PasswordCase{"Semicolon", "a;b", false},
        PasswordCase{"LineFeed", "ab\n", false},
        PasswordCase{"CarriageReturn", "a\rb", false},
        PasswordCase{"Tab", "a\tb", false},
        PasswordCase{"ZeroByte", std::string("a\0b", 3), false},
        PasswordCase{"Escape", "a\x1b" "b", false},
        PasswordCase{"Byte31", "a\x1f" "b", false},
        PasswordCase{"Delete", "a\x7f" "b", false}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(PasswordFromEnvironment, TakesTheCheckedValue) {
  EXPECT_EQ(cli::PasswordFromEnvironment("abc").Password, std::optional<std::string>("abc"));
  EXPECT_EQ(cli::PasswordFromEnvironment(nullptr).Problem, "it is not set");
  const cli::PasswordResult refused = cli::PasswordFromEnvironment("a;quit");
  EXPECT_EQ(refused.Password, std::nullopt);
  EXPECT_EQ(refused.Problem,
            "the password in it cannot be used: it holds a semicolon, which would start another "
            "command on the server");
}

}  // namespace
