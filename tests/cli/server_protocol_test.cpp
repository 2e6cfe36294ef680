// The pure parts of the server modes: the reply reader, the server's value rules, the server
// name and the password rules, on plain byte strings without any network.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "RconPassword.h"
#include "ServerQuery.h"
#include "StatusReply.h"
#include "System.h"

namespace {

using cli::ReplyKind;
using cli::ReplyProblem;
using flags::FlagValueProblem;

// The four bytes that a reply must begin with. As a std::string it also turns the "+" in the rows
// into a joining of strings, and it keeps the hexadecimal escapes apart from the text that
// follows.
const std::string Oob = "\xff\xff\xff\xff";

// One datagram and what the reader must make of it. On success every field counts; after a problem
// some are only fillers, as the test below shows.
struct ReadCase {
  std::string Name;
  // Held with its length, so it can contain a zero byte. The row with one passes the size 30
  // explicitly (15 for the head with its line feed, 9 for the key with its backslashes, 5 for the
  // value, 1 for the last line feed); without it the text would end at the zero byte.
  std::string Datagram;
  ReplyProblem Problem;
  // Says what is wrong with the value itself, so it differs from None only in the rows whose
  // Problem is BadDmflags.
  FlagValueProblem ValueProblem;
  // The number read, or 0 in every row with a problem, including conflicting values where the
  // first alone would have been usable.
  std::int32_t Dmflags;
  ReplyKind Kind;
  // None means that the key was not there. A key with an empty value gives an empty text instead.
  std::optional<std::string> Hostname;
  std::optional<std::string> Map;
  // The value as the server sent it, with leading zeros and stray bytes kept. It is also there for
  // a bad value, and for a conflict it holds the first one. It stays empty when the info string is
  // cut or malformed, even if a complete dmflags came earlier in it.
  std::string DmflagsText;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.Name; }

class ReadStatusReplyTest : public ::testing::TestWithParam<ReadCase> {};

// The value rules are stricter than those for typed input: "$1F", "+7" and "7 " are not numbers
// here. A minus with only zeros after it is not a number, while "-01" is negative. Two dmflags
// must agree as text, so "7" and "07" conflict although they are the same number.
TEST_P(ReadStatusReplyTest, ReadsWhatTheReplyHolds) {
  const ReadCase& c = GetParam();
  const cli::StatusReply reply = cli::ReadStatusReply(c.Datagram);
  EXPECT_EQ(reply.Problem, c.Problem);
  EXPECT_EQ(reply.ValueProblem, c.ValueProblem);
  EXPECT_EQ(reply.Dmflags, c.Dmflags);
  EXPECT_EQ(reply.DmflagsText, c.DmflagsText);
  // Kind, host name and map are compared for good replies only. Rows with a problem still have to
  // fill these fields, but what they put there says nothing about the reader.
  if (c.Problem == ReplyProblem::None) {
    EXPECT_EQ(reply.Kind, c.Kind);
    EXPECT_EQ(reply.Hostname, c.Hostname);
    EXPECT_EQ(reply.Map, c.Map);
  }
}

// Short names keep the rows of the table readable. Both enumerations have a member None, which is
// why the one for values gets another name here.
constexpr auto None = ReplyProblem::None;
constexpr auto Fine = FlagValueProblem::None;
constexpr auto Sr = ReplyKind::StatusResponse;
constexpr auto Pr = ReplyKind::Print;
// An optional without a value, for rows whose reply lacks the key.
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
        ReadCase{"MinusZero", Oob + "statusResponse\n\\dmflags\\-0\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "-0"},
        ReadCase{"MinusZeros", Oob + "statusResponse\n\\dmflags\\-000\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::NotANumber, 0, Sr, No, No, "-000"},
        ReadCase{"MinusBeforeANumber", Oob + "statusResponse\n\\dmflags\\-01\n", ReplyProblem::BadDmflags,
                 FlagValueProblem::Negative, 0, Sr, No, No, "-01"},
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
  // The key dmflags comes first and the filling goes into the value of another key, so the reply
  // stays readable at any length.
  std::string reply = Oob + "statusResponse\n\\dmflags\\1\\x\\";
  // The one byte taken off leaves room for the closing line feed. The text so far has 32 bytes, so
  // the filling is MaxReplySize - 33 bytes long. The limit must be above that, or the unsigned
  // subtraction would wrap around.
  reply += std::string(cli::MaxReplySize - reply.size() - 1, 'x') + "\n";
  // Checks the arithmetic above, since the two results below mean something only exactly at the
  // limit.
  ASSERT_EQ(reply.size(), cli::MaxReplySize);
  EXPECT_EQ(cli::ReadStatusReply(reply).Problem, ReplyProblem::None);
  // One byte more must be refused. It is a line feed after the complete info string, so the size
  // is the only thing that can have changed the answer.
  EXPECT_EQ(cli::ReadStatusReply(reply + "\n").Problem, ReplyProblem::TooLarge);
}

// One datagram read as the answer to a remote command, and whether its text is a refusal of the
// password.
struct PrintCase {
  std::string Name;
  std::string Datagram;
  // None means that the datagram is no print reply; an empty text is a print reply that says
  // nothing, as a command without output gives.
  std::optional<std::string> Text;
  bool Refused;
};

std::ostream& operator<<(std::ostream& out, const PrintCase& c) { return out << c.Name; }

class PrintReplyTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintReplyTest, ReadsTheTextAndARefusal) {
  const PrintCase& c = GetParam();
  // The result is a view, not a string of its own, so the datagram has to stay alive while it is
  // used. Here the row holds it.
  const std::optional<std::string_view> text = cli::ReadPrintReply(c.Datagram);
  // The view is copied into a string so that both sides have the same type and a failure prints
  // readable text.
  EXPECT_EQ(text ? std::optional<std::string>(std::string(*text)) : std::nullopt, c.Text);
  // Without a print reply an empty text is checked, which is no refusal. So "Bad rconpassword."
  // without the four leading bytes does not count, however well the words fit.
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
  // One server name as typed, and its two parts or the fact that it is refused.
  std::string Name;
  std::string Text;
  std::optional<std::string> Host;  // none: refused
  // The port stays text and is compared as such. A name without a port must give "27960". In
  // refused rows the field is empty and is not looked at.
  std::string Port;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.Name; }

class SplitServerNameTest : public ::testing::TestWithParam<NameCase> {};

// Brackets are taken off the host: "[::1]:27000" gives "::1" and "27000". Without them the last
// group decides: "::1:2798" is an address with the default port, but "::1:27984" is refused,
// because a group has at most four hexadecimal digits and five must be meant as a port.
TEST_P(SplitServerNameTest, SplitsHostAndPort) {
  const NameCase& c = GetParam();
  // Starts empty, since a name that is accepted has to leave it so.
  std::string problem;
  const std::optional<cli::ServerName> name = cli::SplitServerName(c.Text, problem);
  // Stops the test when the two disagree, because the branch below reads both optionals and needs
  // them to be filled together. The message shows the reason of an unexpected refusal.
  ASSERT_EQ(name.has_value(), c.Host.has_value()) << problem;
  if (name) {
    EXPECT_EQ(name->Host, *c.Host);
    EXPECT_EQ(name->Port, c.Port);
    EXPECT_EQ(problem, "");
  } else {
    // Here it is enough that some reason is given. The wording is compared only for the bracket
    // hint, in a test of its own.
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
        NameCase{"BlankInHost", "a b", std::nullopt, ""},
        // Without brackets a port cannot follow an IPv6 address; a last group that is hexadecimal
        // is a part of the address.
        NameCase{"Ipv6PortWithoutBrackets", "::1:27984", std::nullopt, ""},
        NameCase{"Ipv6FullPortWithoutBrackets", "fe80::1:2:3:4:5:65535", std::nullopt, ""},
        NameCase{"Ipv6LastGroupHexadecimal", "::1:2798", "::1:2798", "27960"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

struct PasswordCase {
  // One password and whether it may be sent in a command.
  std::string Name;
  // Rows with a zero byte pass their length, for the constructor would otherwise stop there.
  // Others split the literal after an escape, as in "a\x1b" "b", because "b" is a hexadecimal
  // digit and would be read as a part of the escape.
  std::string Password;
  bool Taken;
};

std::ostream& operator<<(std::ostream& out, const PasswordCase& c) { return out << c.Name; }

class CheckPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(CheckPasswordTest, RefusesWhatWouldChangeTheCommand) {
  const PasswordCase& c = GetParam();
  const std::optional<std::string> problem = cli::CheckPassword(c.Password);
  // A problem means refused and none means taken, so the test compares the absence of one with the
  // row.
  EXPECT_EQ(!problem.has_value(), c.Taken) << problem.value_or("");
  // A reason never repeats the password.
  if (problem && c.Password.size() > 2) {
    // The length is checked first because an empty password is found in any text, and one of a
    // character or two could occur in a reason by chance.
    EXPECT_EQ(problem->find(c.Password), std::string::npos);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Passwords, CheckPasswordTest,
    ::testing::Values(
        PasswordCase{"Plain", "s3cret!", true},
        PasswordCase{"Punctuation", "a$b&c&d(e)f*g+h,i-j.k/l:m<n=o>p?q@r[s]t", true},
        PasswordCase{"Backslash", "a\\b", true},
        PasswordCase{"SlashesApart", "a/b/c*/", true},
        PasswordCase{"StarSlash", "a*/b", true},
        PasswordCase{"SlashAtTheEnd", "ab/", true},
        // What the server's console parser cuts or changes before it compares.
        PasswordCase{"LineComment", "ab//cd", false},
        PasswordCase{"LineCommentAtTheStart", "//abcd", false},
        PasswordCase{"BlockComment", "ab/*cd", false},
        PasswordCase{"Percent", "a%b", false},
        PasswordCase{"Utf8", "p\xc3\xa4ss", false},
        PasswordCase{"Byte128", "ab\x80" "cd", false},
        PasswordCase{"Byte255", "ab\xff" "cd", false},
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
  // The argument is the value of the variable as getenv returns it, so a null pointer stands for a
  // variable that is not set and gets a reason of its own, apart from the one for an unusable
  // password.
  EXPECT_EQ(cli::PasswordFromEnvironment("abc").Password, std::optional<std::string>("abc"));
  EXPECT_EQ(cli::PasswordFromEnvironment(nullptr).Problem, "it is not set");
  // The password fails the same kind of check as in the table above. The reason is then put after
  // words that say where it came from, and no password is handed back.
  const cli::PasswordResult refused = cli::PasswordFromEnvironment("a;quit");
  EXPECT_EQ(refused.Password, std::nullopt);
  EXPECT_EQ(refused.Problem,
            "the password in it cannot be used: it holds a semicolon, which would start another "
            "command on the server");
}

TEST(SplitServerName, SaysHowToWriteAnIpv6AddressWithAPort) {
  std::string problem;
  // The hint repeats the user's own address and port in the corrected form, so the text depends on
  // both parts having been told apart before the refusal.
  EXPECT_EQ(cli::SplitServerName("::1:27984", problem), std::nullopt);
  EXPECT_EQ(problem, "an IPv6 address with a port is written in brackets: [::1]:27984");
}

// Whether a reply answers a status request sent with the challenge "c0ffee".
struct AnswerCase {
  std::string Name;
  std::string Datagram;
  // Whether a plain status request was sent too, which is what a print reply answers. It does not
  // excuse a status response: without the right challenge that is refused either way.
  bool PrintAsked;
  std::optional<std::string> Why;  // none: it answers
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.Name; }

class WhyNoAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// A status response must echo the challenge exactly, so "c0ffe", "c0ffee0" and "C0FFEE" fail, and
// only the first echo counts. Missing or bad dmflags do not matter here: such a reply still
// answers the request. A reply that is cut or malformed does not, even with the right challenge in
// it.
TEST_P(WhyNoAnswerTest, TakesOnlyWhatAnswersTheRequest) {
  const AnswerCase& c = GetParam();
  // The reply is read first, as in the table for ReadStatusReply, so this test covers both steps:
  // the challenge has to survive the reading before it can be compared.
  const cli::StatusReply reply = cli::ReadStatusReply(c.Datagram);
  // A print reply is accepted without a challenge, but only if it was asked for; otherwise it is
  // refused even when it holds the right one.
  const std::optional<std::string_view> why = cli::WhyNoAnswer(reply, "c0ffee", c.PrintAsked);
  EXPECT_EQ(why ? std::optional<std::string>(std::string(*why)) : std::nullopt, c.Why);
}

// Built from Oob, which must stand above it: strings at this level are initialised in the order in
// which the file defines them.
const std::string Response = Oob + "statusResponse\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, WhyNoAnswerTest,
    ::testing::Values(
        AnswerCase{"Echoed", Response + "\\dmflags\\1\\challenge\\c0ffee\n", false, std::nullopt},
        AnswerCase{"EchoedFirst", Response + "\\challenge\\c0ffee\\dmflags\\1\n", false, std::nullopt},
        AnswerCase{"KeyInOtherCase", Response + "\\Challenge\\c0ffee\\dmflags\\1\n", false, std::nullopt},
        AnswerCase{"EchoedWithoutDmflags", Response + "\\challenge\\c0ffee\n", false, std::nullopt},
        AnswerCase{"EchoedWithBadDmflags", Response + "\\challenge\\c0ffee\\dmflags\\x\n", false, std::nullopt},
        AnswerCase{"None", Response + "\\dmflags\\1\n", true, "the status reply echoes no challenge"},
        AnswerCase{"Other", Response + "\\dmflags\\1\\challenge\\c0ffe\n", true,
                   "the status reply echoes another challenge than the one sent"},
        AnswerCase{"Longer", Response + "\\dmflags\\1\\challenge\\c0ffee0\n", true,
                   "the status reply echoes another challenge than the one sent"},
        AnswerCase{"OtherCase", Response + "\\dmflags\\1\\challenge\\C0FFEE\n", true,
                   "the status reply echoes another challenge than the one sent"},
        AnswerCase{"FirstEchoCounts", Response + "\\challenge\\x\\challenge\\c0ffee\\dmflags\\1\n", false,
                   "the status reply echoes another challenge than the one sent"},
        AnswerCase{"InAPlayerLine", Response + "\\dmflags\\1\n0 0 \"\\challenge\\c0ffee\"\n", false,
                   "the status reply echoes no challenge"},
        AnswerCase{"CutShort", Response + "\\dmflags\\1\\challenge\\c0ffee", false,
                   "the reply ends inside its info string (cut short?)"},
        AnswerCase{"Malformed", Response + "\\challenge\\c0ffee\\dmflags\n", false,
                   "the info string has a key without a value or an empty key"},
        AnswerCase{"Garbage", "garbage", false, "the reply does not start with four 0xFF bytes"},
        AnswerCase{"PrintWhenAsked", Oob + "print\n\\dmflags\\1\n", true, std::nullopt},
        AnswerCase{"PrintNotAsked", Oob + "print\n\\dmflags\\1\\challenge\\c0ffee\n", false,
                   "a print reply, but only getstatus was asked"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

// A password taken lives in memory of its own, never in the inline buffer of the string, which
// a move leaves behind on the stack unwiped: the shortest password is kept so too.
TEST(PasswordInMemory, IsNeverInsideTheStringItself) {
  // The lengths are 1, 7 and 15. Fifteen characters are the most that the standard library of GCC
  // keeps inside the string, so a plain string would fail here in all three cases.
  for (const char* value : {"a", "s3cret!", "fifteen-chars!!"}) {
    const cli::PasswordResult result = cli::PasswordFromEnvironment(value);
    // The lines below read the password, so the test cannot go on without one.
    ASSERT_TRUE(result.Password.has_value());
    const auto* object = reinterpret_cast<const char*>(&*result.Password);
    const char* data = result.Password->data();
    // The bytes of the string object reach from object up to, but not including, object +
    // sizeof(std::string). The characters must lie before or after that range.
    EXPECT_TRUE(data < object || data >= object + sizeof(std::string)) << value;
  }
}

TEST(PasswordInMemory, WipeSecretClearsTheBytes) {
  std::string secret = cli::PasswordFromEnvironment("s3cret!").Password.value();
  // Taken before the wipe, because the string is empty afterwards and no longer tells where the
  // password was.
  const char* data = secret.data();
  cli::WipeSecret(secret);
  // An empty string alone proves little, since clearing a string only sets its length. That is why
  // the bytes are read as well.
  EXPECT_EQ(secret, "");
  // Reads through the pointer after the wipe, so this depends on WipeSecret leaving the buffer
  // allocated. The 7 is the length of "s3cret!", given explicitly because the bytes expected are
  // zeros.
  EXPECT_EQ(std::string(data, 7), std::string(7, '\0'));
}

// The process cannot be dumped once the password is to be read: checked in a child, since the
// change cannot be undone.
TEST(PasswordInMemory, KeepOutOfCoreDumpsTurnsBothOff) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // Assertions in the child would not reach the parent, so each step reports through an exit code
  // of its own, from 10 to 13. _exit skips the exit handlers and the flushing of buffers copied
  // from the parent, which could otherwise print the same output twice.
  if (child == 0) {
    // The child must start out dumpable, or the check after the call would pass without the call
    // having done anything.
    if (prctl(PR_GET_DUMPABLE) != 1) _exit(10);
    // A result that tests as true means failure here.
    if (cli::sys::KeepOutOfCoreDumps()) _exit(11);
    if (prctl(PR_GET_DUMPABLE) != 0) _exit(12);
    rlimit core{};
    // Both limits must be 0. With only the soft one at 0, the process could raise it again up to
    // the hard one.
    if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) _exit(13);
    _exit(0);
  }
  int status = -1;
  // Waits for this child and collects it, so that no finished process is left behind for later
  // tests.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code has a meaning only after a normal exit, so a child killed by a signal fails here
  // first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
