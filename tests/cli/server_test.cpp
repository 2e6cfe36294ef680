// The server modes of dmflags, run as a process against a small UDP responder on 127.0.0.1 that
// does what a real game server will not: the older `print` family, damaged, hostile, huge or
// missing replies, replies from another port, silence, and a server that refuses or ignores a
// change. The real server is tested by live_server_test.sh.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "UdpResponder.h"

namespace {

using Json = nlohmann::json;
using Answer = UdpResponder::Answer;

// A status request is `getstatus` with a challenge after a blank; `status` has none.
const std::string GetStatus = Oob + "getstatus ";
// This one is compared whole while GetStatus is compared as a prefix. GetStatus therefore ends in
// its blank, so that cutting off GetStatus.size() bytes leaves exactly the challenge.
const std::string Status = Oob + "status";

// The environment is handed on to dmflags, which is how a PasswordVariable that is alive during
// the call reaches it.
ProcessResult RunDmflags(const std::vector<std::string>& args) { return RunProcess(DMFLAGS_EXECUTABLE, args, ""); }

// The same text goes on the command line and into the expected reports, so the tests compare it
// byte for byte. The port is read from the responder, which is why callers check Bound() before
// they use it.
std::string Server(const UdpResponder& responder) { return "127.0.0.1:" + std::to_string(responder.Port()); }

// Whether a request is the one a reply is for: any `getstatus` with its challenge, or `status`.
bool IsRequest(std::string_view request, const std::string& asked) {
  // The challenge differs from run to run, so `getstatus` can only be matched by its beginning.
  // With `status` asked, a `getstatus` goes unanswered. In automatic mode the first try therefore
  // passes in silence, and the print reply comes once `status` is sent too.
  return asked == GetStatus ? request.starts_with(GetStatus) : request == asked;
}

// Where a reply says {challenge}, the challenge of the request it answers, as the engine echoes it.
std::string Echo(std::string reply, std::string_view request) {
  // A request without a challenge gives an empty one, and the marker then simply disappears from
  // the reply. The view points into the request, so it is good only as long as the request is.
  const std::string_view challenge = request.starts_with(GetStatus) ? request.substr(GetStatus.size()) : "";
  // The search goes on from `at` instead of the start, so text that was just put in is not
  // searched again.
  for (std::size_t at = reply.find("{challenge}"); at != std::string::npos; at = reply.find("{challenge}", at)) {
    // 11 is the length of "{challenge}". A challenge of 32 digits makes the reply 21 bytes longer
    // for each marker, which ReplyOfSize counts on.
    reply.replace(at, 11, challenge);
    // Steps over the inserted challenge. With an empty challenge `at` stays where it is, and the
    // loop still ends because the marker itself is gone.
    at += challenge.size();
  }
  // A reply without the marker comes back unchanged, so fixed datagrams such as Garbage can go
  // through here as well.
  return reply;
}

// A status reply that echoes the request's challenge (see Echo).
std::string StatusResponse(const std::string& info) {
  // `info` follows the challenge directly, so it has to begin with a backslash or its first key
  // would run into the challenge. The line end after it closes the info string, and the two player
  // lines show that what follows is not read as part of it.
  return Oob + "statusResponse\n\\challenge\\{challenge}" + info + "\n12 48 \"Sarge\"\n0 0 \"Grunt\"\n";
}

// The same without the challenge, as a datagram sent without seeing the request would be.
std::string UnboundResponse(const std::string& info) { return Oob + "statusResponse\n" + info + "\n"; }

// Sets or removes the password variable for the processes a test starts, and restores it after.
class PasswordVariable {
 public:
  // No value and an empty value are different cases. Without a value the variable is removed, and
  // dmflags reports that it has no password. With an empty string the variable exists, and dmflags
  // reports that the password in it is empty.
  explicit PasswordVariable(const std::optional<std::string>& value) {
    if (value) {
      // The last argument makes setenv replace a value that is already there, for instance one
      // from the shell that started the tests.
      setenv("DMFLAGS_RCON_PASSWORD", value->c_str(), 1);
    } else {
      unsetenv("DMFLAGS_RCON_PASSWORD");
    }
  }
  // Unsets the variable whatever the constructor did, so later tests in this process start without
  // a password. The environment belongs to the whole process, so two of these objects alive at
  // once would undo each other.
  ~PasswordVariable() { unsetenv("DMFLAGS_RCON_PASSWORD"); }
};

// A private folder for password files, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  // The folder gets a name of its own on each run, so test programs that run side by side do not
  // share files. mkdtemp creates it with mode 0700.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dmflags-server-test.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the writable buffer of
    // `pattern`. On failure Path stays empty, which the tests check before they write anything.
    if (mkdtemp(pattern.data()) != nullptr) Path = pattern;
  }
  // Runs also when an ASSERT leaves the test early, because the folder is a local object of the
  // test.
  ~ScratchFolder() {
    // With an error code remove_all reports a failure there instead of throwing, and a destructor
    // must not throw.
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  // Creates or overwrites a file with exactly the given bytes and mode and returns its full path.
  // A failure is recorded with EXPECT because ASSERT can only be used in functions that return
  // void.
  std::string Write(const std::string& name, const std::string& content, mode_t mode) const {
    const std::string file = Path + "/" + name;
    // The file starts private and gets its final mode from chmod at the end. The mode given to
    // open is cut by the umask: with umask 022, 0602 would become 0600, and the case about a file
    // writable by others would test a private file.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << file;
    if (fd >= 0) {
      // A short write fails the test as well, since a cut password would change what the case is
      // about.
      EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
      close(fd);
    }
    // chmod is not subject to the umask, so the mode that dmflags sees is the one the case names.
    chmod(file.c_str(), mode);
    return file;
  }
  // The folder without a slash at its end, or empty when it could not be made.
  std::string Path;
};

// Reads the report's lines after the server's header, which must be the typed-value report.
std::string AfterHeader(const std::string& out) {
  // Without a line that begins with "dmflags: " the result is empty. The line "set dmflags N" does
  // not count, as it begins with another word.
  std::istringstream lines(out);
  std::string line;
  std::string rest;
  bool body = false;
  while (std::getline(lines, line)) {
    // This test stands before the one that sets `body`, so the "dmflags: " line itself is left out
    // and copying starts with the line after it. Each copied line gets a line end, even if the
    // last one had none.
    if (body) rest += line + "\n";
    if (line.starts_with("dmflags: ")) body = true;
  }
  return rest;
}

// One reply to a status request, and what dmflags makes of it.
struct ReplyCase {
  // Becomes part of the test's name, so it has to be unique within the table and made of letters
  // and digits, as GoogleTest demands.
  std::string Name;
  std::string Reply;            // the datagram sent back; empty: no answer at all
  std::string AnsweredRequest;  // the request that gets the reply
  // True sends the reply from a port other than the one that was asked. The contents are the same
  // either way, so only the sender can make the difference.
  bool FromOtherPort;
  std::vector<std::string> Args;  // added after --query SERVER
  // The exit status: 0 when a value was read, 3 when no datagram counted as an answer, 4 when an
  // answer came but its dmflags is missing or not usable.
  int Status;
  // Any part of standard output. An empty text is found in every output, so it demands nothing.
  std::string StdoutHas;
  std::string StderrHas;  // empty: nothing on standard error
};

// GoogleTest prints the parameter of a failed test. With this operator it shows the name of the
// case instead of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const ReplyCase& c) { return out << c.Name; }

// Holds no state: each row of the table brings its own responder and its own run of dmflags.
class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// Sends the reply of the case to each matching request and compares exit status and both outputs.
// A reply that dmflags passes over is sent again on its next try, so such a case ends only after
// all three.
TEST_P(ReplyTest, ExitsAndReportsAsExpected) {
  const ReplyCase& c = GetParam();
  // The lambda runs while RunDmflags waits for the process, and it refers to `c`, which outlives
  // the responder.
  UdpResponder responder([&](std::string_view request) {
    // An empty list means silence. It covers requests the case does not answer as well as the case
    // that has no reply at all.
    std::vector<Answer> answers;
    if (IsRequest(request, c.AnsweredRequest) && !c.Reply.empty()) {
      answers.push_back({Echo(c.Reply, request), c.FromOtherPort});
    }
    return answers;
  });
  ASSERT_TRUE(responder.Bound());
  // A short timeout keeps the cases without an answer quick: three tries of 0.2 s take 0.6 s. The
  // tables also expect this number in the messages, so both have to change together.
  std::vector<std::string> args{"--query", Server(responder), "--timeout", "0.2"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const ProcessResult result = RunDmflags(args);
  EXPECT_EQ(result.Status, c.Status) << result.Stderr;
  EXPECT_NE(result.Stdout.find(c.StdoutHas), std::string::npos) << result.Stdout;
  // Empty means that standard error must be empty, not that it is left unchecked. A stray warning
  // in a case that succeeds therefore fails the test.
  if (c.StderrHas.empty()) {
    EXPECT_EQ(result.Stderr, "");
  } else {
    EXPECT_NE(result.Stderr.find(c.StderrHas), std::string::npos) << result.Stderr;
    // After a failed query nothing may stand on standard output, so that a script reading it
    // cannot take half a report for a result. This holds for the plain report; with --json the
    // error itself is written there.
    if (c.Status == 3 || c.Status == 4) {
      EXPECT_EQ(result.Stdout, "");
    }
  }
}

// 4095 sets bits 0 to 11. Bits 6 to 10 (64 + 128 + 256 + 512 + 1024 = 1984) belong to no flag, so
// the plain report gives 4095 - 1984 = 2111, while a change made for a server keeps the 1984.
const std::string Info4095 = "\\sv_hostname\\Test Arena\\mapname\\oa_dm1\\dmflags\\4095\\g_gametype\\0";
// The text after the first bytes looks like a real status reply with dmflags 1. If the check of
// the datagram's beginning were too loose, a test would see the value 1 instead of a rejection.
const char GarbageBytes[] = "\x13\x00\xfe\x80\xff\xff\xffstatusResponse\n\\dmflags\\1\n";
// The array holds a zero byte, where a string made from a plain pointer would end. The size is
// therefore given, less one for the terminator the compiler adds.
const std::string Garbage(GarbageBytes, sizeof GarbageBytes - 1);

// A reply of exactly `size` bytes once it echoes a challenge of 32 digits in place of the 11
// bytes of "{challenge}", that reads as dmflags 1, padded with a long value.
std::string ReplyOfSize(std::size_t size) {
  // The length of the finished reply without padding: the marker's 11 bytes are taken off and the
  // 32 digits that replace them are added. `size` must not be smaller than this, as the
  // subtraction below is unsigned and would wrap around.
  const std::size_t empty = StatusResponse("\\dmflags\\1\\pad\\").size() - 11 + 32;
  // For 16384 this builds a text of 16384 - 21 = 16363 bytes, and Echo brings it to 16384. The
  // limit can thus be tested to the byte, with 16384 taken and 16385 passed over.
  return StatusResponse("\\dmflags\\1\\pad\\" + std::string(size - empty, 'x'));
}
// 65000 bytes still fit into one UDP datagram over IPv4, which carries at most 65507 bytes of
// data. It arrives as a single datagram, so it is its size that gets it passed over.
const std::string Reply64k = ReplyOfSize(65000);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"StatusResponse", StatusResponse(Info4095), GetStatus, false, {}, 0, "server:  127.0.0.1:", ""},
        ReplyCase{"PrintFamilyAsked", Oob + "print\n\\hostname\\Old\\mapname\\q2dm1\\dmflags\\64\n", Status, false,
                  {"--protocol", "status"}, 0, "name:    Old\nmap:     q2dm1\ndmflags: 64\nset dmflags 0\n", ""},
        ReplyCase{"PrintFamilyFoundByAuto", Oob + "print\n\\dmflags\\2048\n", Status, false, {}, 0,
                  "dmflags: 2048\nset dmflags 2048\n", ""},
        ReplyCase{"NoDmflags", StatusResponse("\\sv_hostname\\x\\mapname\\oa_dm1"), GetStatus, false, {}, 4, "",
                  ": the reply has no dmflags"},
        ReplyCase{"NonNumeric", StatusResponse("\\dmflags\\40x95"), GetStatus, false, {}, 4, "",
                  "the server's dmflags '40x95' is not a number"},
        ReplyCase{"HexadecimalIsNotPlainDecimal", StatusResponse("\\dmflags\\0x10"), GetStatus, false, {}, 4, "",
                  "'0x10' is not a number"},
        ReplyCase{"BlankInValue", StatusResponse("\\dmflags\\ 4095"), GetStatus, false, {}, 4, "",
                  "' 4095' is not a number"},
        ReplyCase{"Negative", StatusResponse("\\dmflags\\-1"), GetStatus, false, {}, 4, "", "'-1' is negative"},
        ReplyCase{"Oversized", StatusResponse("\\dmflags\\2147483648"), GetStatus, false, {}, 4, "",
                  "'2147483648' is out of range"},
        ReplyCase{"EmptyValue", StatusResponse("\\dmflags\\\\mapname\\x"), GetStatus, false, {}, 4, "",
                  "the server's dmflags '' is empty"},
        ReplyCase{"DuplicatedDifferent", StatusResponse("\\dmflags\\1\\mapname\\x\\DmFlags\\2"), GetStatus, false, {},
                  4, "", "the reply gives dmflags twice with different values: '1' and '2'"},
        ReplyCase{"DuplicatedSame", StatusResponse("\\dmflags\\32\\dmflags\\32"), GetStatus, false, {}, 0,
                  "dmflags: 32\nset dmflags 32\n", ""},
        ReplyCase{"DuplicatedNameFirstWins", StatusResponse("\\sv_hostname\\First\\sv_hostname\\Second\\dmflags\\1"),
                  GetStatus, false, {}, 0, "name:    First\n", ""},
        // A datagram that cannot be read whole answers nothing: it is passed over, with a note.
        ReplyCase{"TruncatedInsideTheNumber", Oob + "statusResponse\n\\challenge\\{challenge}\\dmflags\\40",
                  GetStatus, false, {}, 3, "",
                  "(passed over a datagram that is no answer: the reply ends inside its info string (cut short?))"},
        ReplyCase{"KeyWithoutValue", StatusResponse("\\dmflags\\4095\\g_gametype"), GetStatus, false, {}, 3, "",
                  "passed over a datagram that is no answer: the info string has a key without a value"},
        ReplyCase{"SixtyFourKilobytes", Reply64k, GetStatus, false, {}, 3, "",
                  "passed over a datagram of 65000 bytes, larger than any reply of the game's protocol (16384 at most)"},
        ReplyCase{"LargestReplyTaken", ReplyOfSize(16384), GetStatus, false, {}, 0, "set dmflags 1\n", ""},
        ReplyCase{"OneByteTooLarge", ReplyOfSize(16385), GetStatus, false, {}, 3, "",
                  "passed over a datagram of 16385 bytes"},
        ReplyCase{"BinaryGarbage", Garbage, GetStatus, false, {}, 3, "", "does not start with four 0xFF bytes"},
        ReplyCase{"UnknownHead", Oob + "infoResponse\n\\challenge\\{challenge}\\dmflags\\1\n", GetStatus, false, {}, 3,
                  "", "neither a status response nor a print reply"},
        ReplyCase{"PrintWithoutInfoString", Oob + "print\nUnknown command\n", Status, false, {"--protocol", "status"},
                  3, "", "passed over a datagram that is no answer: the reply holds no info string"},
        // Only an echo of this request's fresh challenge answers `getstatus`.
        ReplyCase{"NoChallenge", UnboundResponse(Info4095), GetStatus, false, {}, 3, "",
                  "dmflags: no answer from 127.0.0.1:"},
        ReplyCase{"NoChallengeNoted", UnboundResponse(Info4095), GetStatus, false, {}, 3, "",
                  " after 3 tries of 0.2 s each (passed over a datagram that is no answer: the status reply echoes no "
                  "challenge)\n"},
        ReplyCase{"OtherChallenge", Oob + "statusResponse\n\\dmflags\\1\\challenge\\{challenge}0\n", GetStatus, false,
                  {}, 3, "", "the status reply echoes another challenge than the one sent"},
        ReplyCase{"ChallengeCutShort", Oob + "statusResponse\n\\dmflags\\1\\challenge\\{challenge}", GetStatus, false,
                  {}, 3, "", "the reply ends inside its info string"},
        ReplyCase{"ChallengeAnywhereInTheInfo", Oob + "statusResponse\n\\dmflags\\8\\CHALLENGE\\{challenge}\\x\\y\n",
                  GetStatus, false, {}, 0, "dmflags: 8\n", ""},
        ReplyCase{"PrintNeverAnswersGetstatus", Oob + "print\n\\dmflags\\64\n", GetStatus, false,
                  {"--protocol", "getstatus"}, 3, "", "a print reply, but only getstatus was asked"},
        ReplyCase{"MinusZero", StatusResponse("\\dmflags\\-0"), GetStatus, false, {}, 4, "",
                  "the server's dmflags '-0' is not a number"},
        ReplyCase{"Silence", "", GetStatus, false, {}, 3, "", "after 3 tries of 0.2 s each"},
        ReplyCase{"OnlyFromAnotherPort", StatusResponse(Info4095), GetStatus, true, {}, 3, "",
                  "no answer from 127.0.0.1:"},
        ReplyCase{"ServerTextEscaped", StatusResponse("\\sv_hostname\\Evil\x1b[2J\xff\\mapname\\a\\dmflags\\1"),
                  GetStatus, false, {}, 0, "name:    Evil\\x1B[2J\\xFF\n", ""},
        ReplyCase{"PreviewKeepsUnknownBits", StatusResponse(Info4095), GetStatus, false, {"--on", "Infinite Ammo"}, 0,
                  "set dmflags 20479\n", ""},
        ReplyCase{"QuietQuery", StatusResponse(Info4095), GetStatus, false, {"-q"}, 0, "set dmflags 2111\n", ""}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

// The report for a server's value is the report for the same value typed: the same command,
// flags and dropped bits, under the server's name and map.
TEST(QueryReport, IsTheTypedValueReportUnderTheServerHeader) {
  // Answers whatever comes, since these tests are about the report and not about the exchange.
  UdpResponder responder(
      [](std::string_view request) { return std::vector<Answer>{{Echo(StatusResponse(Info4095), request)}}; });
  ASSERT_TRUE(responder.Bound());
  const ProcessResult query = RunDmflags({"--query", Server(responder)});
  // The expected text comes from a second run instead of being written out here, so a change to
  // the report's wording needs no change in this test.
  const ProcessResult typed = RunDmflags({"4095"});
  ASSERT_EQ(query.Status, 0) << query.Stderr;
  // The whole output is compared, so an additional line between the header and the report would
  // fail, which a search for parts would miss.
  EXPECT_EQ(query.Stdout,
            "server:  " + Server(responder) + "\nname:    Test Arena\nmap:     oa_dm1\ndmflags: 4095\n" + typed.Stdout);
  // Looks at the body alone. If only the comparison above fails, the header is what changed.
  EXPECT_EQ(AfterHeader(query.Stdout), typed.Stdout);
}

TEST(QueryReport, JsonHasTheValueReportAndTheServer) {
  UdpResponder responder(
      [](std::string_view request) { return std::vector<Answer>{{Echo(StatusResponse(Info4095), request)}}; });
  ASSERT_TRUE(responder.Bound());
  const ProcessResult query = RunDmflags({"--query", Server(responder), "--json"});
  const ProcessResult typed = RunDmflags({"--json", "4095"});
  ASSERT_EQ(query.Status, 0) << query.Stderr;
  // Not const, because the keys of the server are taken out further down.
  Json object = Json::parse(query.Stdout);
  EXPECT_EQ(object["server"], Server(responder));
  EXPECT_EQ(object["hostname"], "Test Arena");
  EXPECT_EQ(object["map"], "oa_dm1");
  // What remains after these three must equal the typed report exactly. A new key that only server
  // reports have must be erased here too.
  object.erase("server");
  object.erase("hostname");
  object.erase("map");
  EXPECT_EQ(object, Json::parse(typed.Stdout));
}

TEST(QueryReport, JsonErrorNamesTheServerAndTheReason) {
  // A negative number arrives in a proper answer with the right challenge, so this is status 4, a
  // bad value, and not status 3, no answer.
  UdpResponder responder(
      [](std::string_view request) { return std::vector<Answer>{{Echo(StatusResponse("\\dmflags\\-5"), request)}}; });
  ASSERT_TRUE(responder.Bound());
  const ProcessResult query = RunDmflags({"--query", Server(responder), "--json"});
  EXPECT_EQ(query.Status, 4);
  // With --json the error is an object on standard output, so a program that reads the output can
  // parse it in this case too.
  const Json object = Json::parse(query.Stdout);
  EXPECT_EQ(object["server"], Server(responder));
  // The text begins with the server and lacks the "dmflags: " that opens the messages on standard
  // error.
  EXPECT_EQ(object["error"], Server(responder) + ": the server's dmflags '-5' is negative");
}

// Each try waits the whole timeout, and there are two retries; automatic mode adds `status`
// from the second try on.
struct SilenceCase {
  std::string Name;
  std::vector<std::string> Args;
  // The requests in the order they arrive, with each challenge cut off. For automatic mode that is
  // one datagram in the first try and two in each of the others: 1 + 2 + 2 = 5.
  std::vector<std::string> Expected;
};

std::ostream& operator<<(std::ostream& out, const SilenceCase& c) { return out << c.Name; }

// The rows differ only in the protocol option and the requests it should lead to; the timing is
// the same for all of them.
class SilenceTest : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilenceTest, TriesThreeTimesWithinTheTimeouts) {
  const SilenceCase& c = GetParam();
  // Never answers but still records what it was sent, and the checks below read that record.
  UdpResponder responder([](std::string_view) { return std::vector<Answer>{}; });
  ASSERT_TRUE(responder.Bound());
  std::vector<std::string> args{"--query", Server(responder), "--timeout", "0.3"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  // The steady clock is not moved when the system's time is set, so the difference is real waiting
  // time. It includes starting the process, which can only add to the lower bound.
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult result = RunDmflags(args);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.Status, 3);
  EXPECT_NE(result.Stderr.find("no answer from " + Server(responder) + " after 3 tries of 0.3 s each"),
            std::string::npos)
      << result.Stderr;
  // Three tries of 300 ms give 900 ms. A try that was cut short, or left out, would end before
  // that.
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  // The 3000 ms on top are room for a slow or busy machine. In automatic mode two requests share
  // one try, so the bound is the same for it.
  EXPECT_LT(elapsed, std::chrono::milliseconds(900 + 3000));
  // Every try of one exchange asks with the same challenge, so that a late answer to an earlier
  // try still counts: 32 hexadecimal digits.
  std::vector<std::string> asked;
  std::string challenge;
  // Turns the record into something that can be compared: a `getstatus` becomes its fixed
  // beginning, once its challenge has been checked, and other requests stay as they are, so a
  // wrong byte in them shows up in the comparison.
  for (const std::string& request : responder.Received()) {
    if (!request.starts_with(GetStatus)) {
      asked.push_back(request);
      continue;
    }
    asked.push_back(GetStatus);
    const std::string echo = request.substr(GetStatus.size());
    EXPECT_EQ(echo.size(), 32u) << echo;
    EXPECT_EQ(echo.find_first_not_of("0123456789abcdef"), std::string::npos) << echo;
    // The first challenge seen is the measure for the later ones. With `status` alone none is
    // seen, and the list of requests is the only check.
    if (challenge.empty()) challenge = echo;
    EXPECT_EQ(echo, challenge);
  }
  // Comparing the lists checks number, order and kind at once, and a failure prints both.
  EXPECT_EQ(asked, c.Expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tries, SilenceTest,
    ::testing::Values(
        SilenceCase{"GetStatus", {"--protocol", "getstatus"}, {GetStatus, GetStatus, GetStatus}},
        SilenceCase{"Status", {"--protocol", "status"}, {Status, Status, Status}},
        SilenceCase{"Auto", {}, {GetStatus, GetStatus, Status, GetStatus, Status}}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

// Datagrams that are no answer to the request are passed over, and the waiting goes on until the
// real answer comes within the try's timeout.
struct PassOverCase {
  std::string Name;
  // May hold "{challenge}", which is filled in as it is in the real answer.
  std::vector<std::string> First;  // sent before the answer, in this order
  std::vector<std::string> Args;
};

std::ostream& operator<<(std::ostream& out, const PassOverCase& c) { return out << c.Name; }

class PassOverTest : public ::testing::TestWithParam<PassOverCase> {};

// One request brings all the datagrams, the useless ones first. dmflags has to drop them one by
// one and keep listening within the same try, instead of failing or asking again.
TEST_P(PassOverTest, TakesTheAnswerThatFollows) {
  const PassOverCase& c = GetParam();
  UdpResponder responder([&](std::string_view request) {
    std::vector<Answer> answers;
    if (!request.starts_with(GetStatus)) return answers;
    // Echo gives these the right challenge where the case has the marker. The reply that is cut
    // short and the one that is too large are then refused for that reason alone.
    for (const std::string& first : c.First) answers.push_back({Echo(first, request)});
    answers.push_back({Echo(StatusResponse(Info4095), request)});
    return answers;
  });
  ASSERT_TRUE(responder.Bound());
  // The second of waiting is ample on the local machine, so a slow start of the answers does not
  // cause a second try. With `getstatus` alone a try is one datagram, which makes the count at the
  // end simple.
  std::vector<std::string> args{"--query", Server(responder), "--timeout", "1", "--protocol", "getstatus"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const ProcessResult result = RunDmflags(args);
  EXPECT_EQ(result.Status, 0) << result.Stderr;
  // Datagrams that were passed over are mentioned only when no answer came at all; a run that
  // succeeds keeps quiet about them.
  EXPECT_EQ(result.Stderr, "");
  // The decoys carry 1 or 40, or no readable value. Seeing 4095 and its 2111 shows that the last
  // datagram was the one used.
  EXPECT_NE(result.Stdout.find("dmflags: 4095\nset dmflags 2111\n"), std::string::npos) << result.Stdout;
  // One try was enough: the answer came within it.
  EXPECT_EQ(responder.Received().size(), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Datagrams, PassOverTest,
    ::testing::Values(
        PassOverCase{"Garbage", {Garbage}, {}},
        PassOverCase{"NoChallenge", {UnboundResponse("\\dmflags\\1")}, {}},
        PassOverCase{"OtherChallenge", {Oob + "statusResponse\n\\dmflags\\1\\challenge\\x{challenge}\n"}, {}},
        PassOverCase{"Print", {Oob + "print\n\\dmflags\\1\n"}, {}},
        PassOverCase{"CutShort", {Oob + "statusResponse\n\\challenge\\{challenge}\\dmflags\\40"}, {}},
        PassOverCase{"TooLarge", {ReplyOfSize(20000)}, {}},
        PassOverCase{"SeveralKinds", {Garbage, UnboundResponse("\\dmflags\\1"), ReplyOfSize(16385), Garbage}, {}}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(ReplyFromAnotherPort, IsIgnoredAndTheRealAnswerTaken) {
  // Both replies echo the right challenge and are well formed, and the wrong one is sent first.
  // Only a check of the sender's address and port can tell them apart.
  UdpResponder responder([](std::string_view request) {
    return std::vector<Answer>{{Echo(StatusResponse("\\dmflags\\1"), request), true},
                               {Echo(StatusResponse("\\dmflags\\2"), request), false}};
  });
  ASSERT_TRUE(responder.Bound());
  const ProcessResult result = RunDmflags({"--query", Server(responder), "-q"});
  EXPECT_EQ(result.Status, 0) << result.Stderr;
  // With -q the command is the whole output, so a 1 here would mean that the reply from the other
  // port was believed.
  EXPECT_EQ(result.Stdout, "set dmflags 2\n");
}

// A port that answers "port unreachable" is asked no more: the run ends at once, without waiting
// out a single try, let alone three.
TEST(ClosedPort, EndsAtOnce) {
  // A port that was just free: bound, read back and closed again, so nothing listens there.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  // The braces set all fields to zero, and port 0 asks the system to choose a free port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Goes in as the size of the structure, and getsockname writes the size of the address back into
  // it.
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  // Reads the port the system chose; until then sin_port is still 0.
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Only after this does a datagram to the port bring "port unreachable". While the socket was
  // open the datagram would just wait there, and dmflags would see silence.
  close(fd);
  const std::string server = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  const auto start = std::chrono::steady_clock::now();
  // The timeout is long on purpose: three tries would take 4.5 s and a single one 1.5 s, so ending
  // at once is easy to tell from waiting.
  const ProcessResult result = RunDmflags({"--query", server, "--timeout", "1.5"});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.Status, 3);
  EXPECT_EQ(result.Stderr, "dmflags: no answer from " + server + ": port unreachable: nothing listens there\n");
  // Less than one timeout, with the start of the process included.
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
}

// A server that holds a value and takes `rcon PASSWORD set dmflags N` as the engine does, with
// the ways a real server can refuse or ignore a change switched on by the test.
struct FakeServer {
  // Changed while a request is being answered and read by the test afterwards, so it is atomic.
  // The plain members have no such protection and must be set before dmflags is started.
  std::atomic<int> Value;
  // What the server accepts. Tests give dmflags another password to see it refused, instead of
  // changing this one.
  std::string Password = "s3cret!";
  bool TakesChange = true;                    // false: answers as if it took the change, but keeps its value
  bool AnswersRcon = true;                    // false: never answers the console command
  bool SilentAfterRcon = false;               // false: keeps answering status requests after the command
  std::optional<int> OtherAdmin;              // a value another admin sets right after the first status answer
  std::vector<std::string> BeforeRconAnswer;  // datagrams sent before the answer to the command
  // Set by any console command, even one with a wrong password. False after a run therefore means
  // that no command came at all.
  std::atomic<bool> GotRcon{false};
  // Counts status answers so that OtherAdmin strikes once, after the first of them.
  std::atomic<int> StatusAnswers{0};

  // The atomic members make the structure impossible to copy. The tests therefore hand the
  // responder a lambda that refers to it, and can look at its state after the run.
  explicit FakeServer(int value) : Value(value) {}

  // Answers one request. A console command may change Value before its answer is made, and a
  // status request reports Value as it stands, so the read after a change shows whether the change
  // was taken.
  std::vector<Answer> operator()(std::string_view request) {
    const std::string rcon = Oob + "rcon ";
    if (request.starts_with(rcon)) {
      // Stands before the password check, because an attempt counts as one even when it is
      // refused.
      GotRcon = true;
      std::string_view rest = request.substr(rcon.size());
      // For "s3cret! set dmflags 20479" the blank is at 7: the first 7 bytes are the password and
      // the command begins at 8. Without a blank the whole rest is the password and the command is
      // empty.
      const std::size_t blank = rest.find(' ');
      const bool good = rest.substr(0, blank) == Password;
      const std::string_view command = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
      // Anything but this exact beginning leaves the value alone, so a command in another form
      // shows up as a change that was not taken.
      if (good && TakesChange && command.starts_with("set dmflags ")) {
        // 12 is the length of "set dmflags " with its blank. atoi needs a text that ends in a zero
        // byte, which a view does not promise, hence the copy.
        Value = std::atoi(std::string(command.substr(12)).c_str());
      }
      // Comes after the change on purpose. A server that takes the command but whose answer is
      // lost can only be recognised by reading the value again.
      if (!AnswersRcon) return {};
      std::vector<Answer> answers;
      for (const std::string& first : BeforeRconAnswer) answers.push_back({first});
      // A command with the right password gets an empty print reply even when TakesChange is
      // false. The answer alone therefore does not prove a change.
      answers.push_back({Oob + (good ? "print\n" : "print\nBad rconpassword.\n")});
      return answers;
    }
    // Only `getstatus` is answered here; a plain `status` falls through to silence.
    // SilentAfterRcon works from the first console command on, so the reads before it still
    // succeed.
    if (request.starts_with(GetStatus) && !(SilentAfterRcon && GotRcon)) {
      const std::string reply = Echo(
          StatusResponse("\\sv_hostname\\Fake\\mapname\\oa_dm1\\dmflags\\" + std::to_string(Value.load())), request);
      // The reply was made above with the old value. The client thus plans from a number that the
      // server no longer holds when the next request comes.
      if (++StatusAnswers == 1 && OtherAdmin) Value = *OtherAdmin;
      return {{reply}};
    }
    return {};
  }
};

struct ApplyCase {
  std::string Name;
  // The value the server starts with. A new VALUE replaces the flags but keeps the bits that
  // belong to no flag: 4095 with VALUE 1 becomes 1984 + 1 = 1985, and with $10, which is 16, it
  // becomes 2000.
  int Before;
  std::vector<std::string> Args;  // after --apply SERVER
  // Put into DMFLAGS_RCON_PASSWORD; nothing means that the variable is not set. The server keeps
  // its own password, so any other text that gets as far as being sent is refused.
  std::optional<std::string> Password;
  // This and the next two are copied to the members of FakeServer with the same names.
  bool TakesChange;
  bool AnswersRcon;
  bool SilentAfterRcon;
  // 0 when the server holds the wanted value, also when it already did; 2 when the run is refused
  // before the command is sent; 3 when the server falls silent after the change; 5 when it answers
  // but holds another value.
  int Status;
  // Without the four leading bytes, which the test adds. No value demands that no console command
  // arrived at all.
  std::optional<std::string> Sent;  // the command line the server received, or none at all
  // What the server really holds at the end. This can be the new value although the exit status is
  // 3, when the change was taken but the read after it got no answer.
  int After;
  std::string StdoutHas;
  std::string StderrHas;  // empty: nothing on standard error
};

std::ostream& operator<<(std::ostream& out, const ApplyCase& c) { return out << c.Name; }

// Each row gets a server of its own, so a value changed in one case does not reach the next.
class ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

// Checks each case from two sides: what dmflags says, and what the server received and holds. A
// message that claims a change which did not happen, or the other way round, fails one of them.
TEST_P(ApplyTest, ChangesTheServerOrSaysWhy) {
  const ApplyCase& c = GetParam();
  FakeServer fake(c.Before);
  fake.TakesChange = c.TakesChange;
  fake.AnswersRcon = c.AnswersRcon;
  fake.SilentAfterRcon = c.SilentAfterRcon;
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  // Needs a name: a temporary would be destroyed at the end of the line and would unset the
  // variable before dmflags runs.
  const PasswordVariable variable(c.Password);
  std::vector<std::string> args{"--apply", Server(responder), "--timeout", "0.2"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const ProcessResult result = RunDmflags(args);

  EXPECT_EQ(result.Status, c.Status) << result.Stderr;
  // The server's own state, not what dmflags reports about it.
  EXPECT_EQ(fake.Value.load(), c.After);
  std::vector<std::string> commands;
  for (const std::string& request : responder.Received()) {
    // Looks for "rcon" without the blank, so that a badly formed command is caught here too and
    // then fails the comparison.
    if (request.starts_with(Oob + "rcon")) commands.push_back(request);
  }
  if (c.Sent) {
    // Without this an empty list would pass, as the loop below would have nothing to compare.
    ASSERT_FALSE(commands.empty());
    // How often the command came is not checked; when it stays unanswered it may come again. Each
    // copy has to be the same, and since it sets a fixed value, a repeat changes nothing more.
    for (const std::string& command : commands) EXPECT_EQ(command, Oob + *c.Sent);
  } else {
    EXPECT_EQ(commands, std::vector<std::string>{});
  }
  EXPECT_NE(result.Stdout.find(c.StdoutHas), std::string::npos) << result.Stdout;
  if (c.StderrHas.empty()) {
    EXPECT_EQ(result.Stderr, "");
  } else {
    EXPECT_NE(result.Stderr.find(c.StderrHas), std::string::npos) << result.Stderr;
  }
  // The password never shows, whatever happened, nor one given on the command line.
  EXPECT_EQ(result.Stdout.find("hunter2"), std::string::npos) << result.Stdout;
  // "hunter2" is the password that some cases give on the command line. It is searched for in
  // every case, which costs nothing in the others.
  EXPECT_EQ(result.Stderr.find("hunter2"), std::string::npos) << result.Stderr;
  // An empty text is found at the start of any output, so the search would fail for the case with
  // an empty password. For the same reason a password in the table must not be a word that dmflags
  // prints anyway.
  if (c.Password && !c.Password->empty()) {
    EXPECT_EQ(result.Stdout.find(*c.Password), std::string::npos) << result.Stdout;
    EXPECT_EQ(result.Stderr.find(*c.Password), std::string::npos) << result.Stderr;
  }
}

// 64 + 128 + 256 + 512 + 1024 = 1984. Infinite Ammo adds 16384, so 4095 becomes 20479 with these
// bits kept and 20479 - 1984 = 18495 with --drop-unknown.
const std::string Kept1984 = "kept: 1984 (bits 6, 7, 8, 9, 10 belong to no flag; the server has them)\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, ApplyTest,
    ::testing::Values(
        ApplyCase{"OnKeepsTheServersUnknownBits", 4095, {"--on", "Infinite Ammo"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 20479", 20479, "dmflags: 4095\nset dmflags 20479\n", ""},
        ApplyCase{"ReportsKeptBitsAndResult", 4095, {"--on", "Infinite Ammo"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 20479", 20479, Kept1984 + "sent to 127.0.0.1:", ""},
        ApplyCase{"SaysTheServerHoldsTheValue", 4095, {"--on", "Infinite Ammo"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 20479", 20479, "\nthe server now holds 20479\n", ""},
        ApplyCase{"DropUnknown", 4095, {"--on", "Infinite Ammo", "--drop-unknown"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 18495", 18495, "dropped: 1984 (bits 6, 7, 8, 9, 10 belong to no flag)\n",
                  ""},
        ApplyCase{"ValueReplacesTheFlags", 4095, {"$10"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 2000", 2000, "set dmflags 2000\n", ""},
        ApplyCase{"ValueWithSwitches", 0, {"1", "--on", "no-armor"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 2049", 2049, "set dmflags 2049\n", ""},
        ApplyCase{"BitsOfTheValueFollowTheValueRules", 1, {"65"}, "s3cret!", true, true, false, 0, std::nullopt, 1,
                  "dropped: 64 (bit 6 belongs to no flag)\nthe server already holds 1: nothing sent\n", ""},
        ApplyCase{"AlreadyHeldSendsNothing", 2111, {"--on", "no-health"}, "s3cret!", true, true, false, 0,
                  std::nullopt, 2111, "the server already holds 2111: nothing sent\n", ""},
        ApplyCase{"QuietPrintsTheCommand", 0, {"-q", "--on", "no-health"}, "s3cret!", true, true, false, 0,
                  "rcon s3cret! set dmflags 1", 1, "set dmflags 1\n", ""},
        ApplyCase{"WrongPassword", 4095, {"--on", "Infinite Ammo"}, "wrong", true, true, false, 5,
                  "rcon wrong set dmflags 20479", 4095, "sent to 127.0.0.1:",
                  " refused the password: 'Bad rconpassword.'; the server holds 4095\n"},
        ApplyCase{"ChangeNotTaken", 4095, {"--on", "Infinite Ammo"}, "s3cret!", false, true, false, 5,
                  "rcon s3cret! set dmflags 20479", 4095, "",
                  "dmflags: the server holds 4095, not 20479; its answer to the command: ''\n"},
        ApplyCase{"SilentCommandButTaken", 4095, {"--off", "no-health"}, "s3cret!", true, false, false, 0,
                  "rcon s3cret! set dmflags 4094", 4094, "the server now holds 4094\n", ""},
        ApplyCase{"SilentCommandNotTaken", 4095, {"--off", "no-health"}, "s3cret!", false, false, false, 5,
                  "rcon s3cret! set dmflags 4094", 4095, "", "not 4094; no answer to the command\n"},
        ApplyCase{"NoAnswerAfterTheChange", 4095, {"--off", "no-health"}, "s3cret!", true, true, true, 3,
                  "rcon s3cret! set dmflags 4094", 4094, "", "dmflags: after the change: no answer from 127.0.0.1:"},
        ApplyCase{"InvalidValueSendsNothing", 4095, {"-5"}, "s3cret!", true, true, false, 2, std::nullopt, 4095, "",
                  "dmflags: invalid value '-5': negative\n"},
        ApplyCase{"NoPassword", 4095, {"1"}, std::nullopt, true, true, false, 2, std::nullopt, 4095, "",
                  "dmflags: --apply needs the server's rcon password: give --password-file FILE or set "
                  "DMFLAGS_RCON_PASSWORD\n"},
        ApplyCase{"EmptyPassword", 4095, {"1"}, "", true, true, false, 2, std::nullopt, 4095, "",
                  "dmflags: cannot take the password from DMFLAGS_RCON_PASSWORD: the password in it cannot be used: "
                  "it is empty\n"},
        ApplyCase{"PasswordWithBlank", 4095, {"1"}, "pass word", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a blank"},
        ApplyCase{"PasswordWithQuote", 4095, {"1"}, "pass\"word", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a quote"},
        ApplyCase{"PasswordWithSingleQuote", 4095, {"1"}, "pass'word", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a quote"},
        ApplyCase{"PasswordWithSemicolon", 4095, {"1"}, "x;quit", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a semicolon"},
        ApplyCase{"PasswordWithNewline", 4095, {"1"}, "x\nquit", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a line end"},
        ApplyCase{"PasswordWithTab", 4095, {"1"}, "x\tquit", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a control character"},
        ApplyCase{"PasswordWithDelete", 4095, {"1"}, "x\x7fquit", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a control character"},
        ApplyCase{"PasswordWithLineComment", 4095, {"1"}, "pass//word", true, true, false, 2, std::nullopt, 4095, "",
                  "cannot be used: it holds '//', where the server's console parser ends the word, so the server can "
                  "never match it\n"},
        ApplyCase{"PasswordWithBlockComment", 4095, {"1"}, "pass/*word", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds '/*', where the server's console parser ends the word"},
        ApplyCase{"PasswordWithPercent", 4095, {"1"}, "100%sure", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds '%', which the server reads as '.', so the server can never match it\n"},
        ApplyCase{"PasswordBeyondAscii", 4095, {"1"}, "p\xc3\xa4ss", true, true, false, 2, std::nullopt, 4095, "",
                  "it holds a byte from 128 up (a character beyond ASCII), which the server reads as '.'"},
        ApplyCase{"PasswordWithSlashAndStar", 4095, {"1"}, "a/b*c/", true, true, false, 5,
                  "rcon a/b*c/ set dmflags 1985", 4095, "", "refused the password"},
        ApplyCase{"PasswordTooLong", 4095, {"1"}, std::string(257, 'p'), true, true, false, 2, std::nullopt, 4095, "",
                  "it is longer than 256 bytes"},
        ApplyCase{"LongestPasswordTaken", 4095, {"1"}, std::string(256, 'p'), true, true, false, 5,
                  "rcon " + std::string(256, 'p') + " set dmflags 1985", 4095, "", "refused the password"},
        ApplyCase{"PasswordNeverFromTheCommandLine", 4095, {"1", "--password", "hunter2"}, "s3cret!", true, true,
                  false, 2, std::nullopt, 4095, "", "never taken from the command line"},
        ApplyCase{"PasswordOptionWithEquals", 4095, {"1", "--password=hunter2"}, "s3cret!", true, true, false, 2,
                  std::nullopt, 4095, "", "never taken from the command line"},
        // A short form of --password-file would read the password as a file name and show it.
        ApplyCase{"ShortenedPasswordFileWithAPassword", 4095, {"1", "--pass=hunter2"}, "s3cret!", true, true, false,
                  2, std::nullopt, 4095, "", "never taken from the command line"},
        ApplyCase{"ShortenedPasswordFileBeforeAPassword", 4095, {"1", "--password-", "hunter2"}, "s3cret!", true,
                  true, false, 2, std::nullopt, 4095, "", "never taken from the command line"},
        ApplyCase{"RconOptionWithAPassword", 4095, {"1", "--rcon=hunter2"}, "s3cret!", true, true, false, 2,
                  std::nullopt, 4095, "", "never taken from the command line"},
        ApplyCase{"UnknownOptionWithAPassword", 4095, {"1", "--passwd=hunter2"}, "s3cret!", true, true, false, 2,
                  std::nullopt, 4095, "", "unrecognized option '--passwd'"},
        ApplyCase{"TwoLettersOfPasswordFileWithAPassword", 4095, {"1", "--pa=hunter2"}, "s3cret!", true, true, false,
                  2, std::nullopt, 4095, "", "never taken from the command line"},
        ApplyCase{"AmbiguousOptionWithAPassword", 4095, {"1", "--p=hunter2"}, "s3cret!", true, true, false, 2,
                  std::nullopt, 4095, "", "option '--p' is ambiguous"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(ApplyOutput, JsonTellsWhatWasSentAndWhatTheServerHolds) {
  FakeServer fake(4095);
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  const PasswordVariable variable(std::string("s3cret!"));
  const ProcessResult result = RunDmflags({"--apply", Server(responder), "--on", "Infinite Ammo", "--json"});
  ASSERT_EQ(result.Status, 0) << result.Stderr;
  // The object holds the command that was sent, and the password must not come along with it.
  EXPECT_EQ(result.Stdout.find("s3cret!"), std::string::npos);
  const Json object = Json::parse(result.Stdout);
  EXPECT_EQ(object["server"], Server(responder));
  EXPECT_EQ(object["hostname"], "Fake");
  EXPECT_EQ(object["before"], 4095);
  // The number the report starts from, which is the server's own here because no VALUE was given.
  EXPECT_EQ(object["value"], 4095);
  EXPECT_EQ(object["result"], 20479);
  EXPECT_EQ(object["command"], "set dmflags 20479");
  // The bits are listed under kept and not under dropped, because without --drop-unknown they stay
  // in the result.
  EXPECT_EQ(object["kept"], 1984);
  EXPECT_EQ(object["keptBits"], Json::parse("[6,7,8,9,10]"));
  EXPECT_EQ(object["dropped"], 0);
  EXPECT_EQ(object["sent"], true);
  // Read back from the server after the command, while `result` is what was planned. `held` says
  // that the two agree.
  EXPECT_EQ(object["after"], 20479);
  EXPECT_EQ(object["held"], true);
  EXPECT_FALSE(object.contains("error"));
}

// Another admin changes the value between the read that the change is planned from and the
// command: the command would overwrite that change, so nothing is sent.
TEST(ApplyRace, AChangeBetweenTheReadsSendsNothing) {
  FakeServer fake(4095);
  // The first read gives 4095 and the change is planned from it. By the second read, just before
  // the command, the server holds 1.
  fake.OtherAdmin = 1;
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  const PasswordVariable variable(std::string("s3cret!"));
  const ProcessResult result = RunDmflags({"--apply", Server(responder), "--on", "Infinite Ammo", "--timeout", "0.2"});
  EXPECT_EQ(result.Status, 6);
  EXPECT_EQ(result.Stderr, "dmflags: the server's value changed from 4095 to 1 while applying; nothing was sent\n");
  // The message says that nothing was sent; this asks the server itself.
  EXPECT_FALSE(fake.GotRcon.load());
  // The other admin's value survives. Sending the planned 20479 would have wiped it out.
  EXPECT_EQ(fake.Value.load(), 1);
  EXPECT_EQ(result.Stdout.find("the server now holds"), std::string::npos) << result.Stdout;
}

TEST(ApplyRace, JsonSaysNothingWasSent) {
  FakeServer fake(4095);
  fake.OtherAdmin = 1;
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  const PasswordVariable variable(std::string("s3cret!"));
  const ProcessResult result =
      RunDmflags({"--apply", Server(responder), "--on", "Infinite Ammo", "--timeout", "0.2", "--json"});
  EXPECT_EQ(result.Status, 6);
  const Json object = Json::parse(result.Stdout);
  EXPECT_EQ(object["before"], 4095);
  // The value of the second read, which stopped the run. `before` is still the first one.
  EXPECT_EQ(object["current"], 1);
  // The plan stays in the report although it was not carried out: 4095 + 16384 = 20479.
  EXPECT_EQ(object["result"], 20479);
  EXPECT_EQ(object["sent"], false);
  EXPECT_EQ(object["error"], "the server's value changed from 4095 to 1 while applying; nothing was sent");
  EXPECT_FALSE(fake.GotRcon.load());
}

// Only a print reply answers the console command: what comes before it is passed over.
TEST(ApplyAnswer, DatagramsBeforeThePrintReplyArePassedOver) {
  FakeServer fake(4095);
  // One datagram that is not of the protocol and one status reply without a challenge. The second
  // even names the value the server really holds, so taking it for the answer would not show in
  // the number.
  fake.BeforeRconAnswer = {Garbage, UnboundResponse("\\dmflags\\4095")};
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  // A wrong password makes the real answer recognisable: its text has to appear in the message,
  // which it can only do if both datagrams before it were passed over.
  const PasswordVariable variable(std::string("wrong"));
  const ProcessResult result = RunDmflags({"--apply", Server(responder), "--on", "Infinite Ammo", "--timeout", "1"});
  EXPECT_EQ(result.Status, 5);
  EXPECT_EQ(result.Stderr,
            "dmflags: " + Server(responder) + " refused the password: 'Bad rconpassword.'; the server holds 4095\n");
}

// Each status exchange has a challenge of its own, so that a late answer to the read before the
// change can never pass for the read after it: --apply reads three times.
TEST(Challenge, IsFreshForEveryExchange) {
  FakeServer fake(4095);
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  const PasswordVariable variable(std::string("s3cret!"));
  // No --timeout is given, so that the default leaves plenty of time. A second try would repeat
  // its challenge, and the count and the comparison below would both fail.
  ASSERT_EQ(RunDmflags({"--apply", Server(responder), "--on", "Infinite Ammo"}).Status, 0);
  ASSERT_EQ(RunDmflags({"--query", Server(responder)}).Status, 0);
  std::vector<std::string> challenges;
  for (const std::string& request : responder.Received()) {
    if (request.starts_with(GetStatus)) challenges.push_back(request.substr(GetStatus.size()));
  }
  // Three from --apply (the read it plans from, the one just before the command and the one after
  // it) and one from --query.
  ASSERT_EQ(challenges.size(), 4u);
  for (std::size_t i = 0; i < challenges.size(); ++i) {
    EXPECT_EQ(challenges[i].size(), 32u);
    // Compares each with those before it, so the four give six pairs, including pairs across the
    // two runs of dmflags.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(challenges[i], challenges[j]) << i << " " << j;
  }
}

// Password files: the first line, from a file that only its owner can access.
struct PasswordFileCase {
  std::string Name;
  // The exact bytes of the file, with or without a line end.
  std::string Content;
  // Set with chmod, so the umask does not change it.
  mode_t Mode;
  int Status;
  std::string StderrHas;  // empty: none
};

std::ostream& operator<<(std::ostream& out, const PasswordFileCase& c) { return out << c.Name; }

// The rows cover modes and contents; links, folders and owners have tests of their own below.
class PasswordFileTest : public ::testing::TestWithParam<PasswordFileCase> {};

TEST_P(PasswordFileTest, TakesOnlyAPrivateFirstLine) {
  const PasswordFileCase& c = GetParam();
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string file = folder.Write("rcon", c.Content, c.Mode);
  // Starts at 0, and no-health is the flag with the value 1, so a successful run leaves exactly 1.
  FakeServer fake(0);
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  ASSERT_TRUE(responder.Bound());
  // The file wins over the variable.
  const PasswordVariable variable(std::string("wrong"));
  const ProcessResult result =
      RunDmflags({"--apply", Server(responder), "--password-file", file, "--on", "no-health", "--timeout", "0.2"});
  EXPECT_EQ(result.Status, c.Status) << result.Stderr;
  EXPECT_EQ(fake.Value.load(), c.Status == 0 ? 1 : 0);
  if (c.StderrHas.empty()) {
    EXPECT_EQ(result.Stderr, "");
  } else {
    EXPECT_NE(result.Stderr.find(c.StderrHas), std::string::npos) << result.Stderr;
    // A password that cannot be used stops the run before the first read, so not even a status
    // request may arrive.
    EXPECT_EQ(responder.Received(), std::vector<std::string>{});
  }
  // Searched for in the refused cases as well, where the file's contents could slip into the
  // message.
  EXPECT_EQ(result.Stdout.find("s3cret!"), std::string::npos);
  EXPECT_EQ(result.Stderr.find("s3cret!"), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, PasswordFileTest,
    ::testing::Values(
        PasswordFileCase{"PrivateFile", "s3cret!\n", 0600, 0, ""},
        PasswordFileCase{"OwnerReadOnly", "s3cret!\n", 0400, 0, ""},
        PasswordFileCase{"NoLineEnd", "s3cret!", 0600, 0, ""},
        PasswordFileCase{"CarriageReturnLineEnd", "s3cret!\r\n", 0600, 0, ""},
        PasswordFileCase{"FirstLineOnly", "s3cret!\nsecond line\n", 0600, 0, ""},
        PasswordFileCase{"ReadableByOthers", "s3cret!\n", 0644, 2,
                         "its group or others have access to it (mode 0644); make it private with " "chmod 600"},
        PasswordFileCase{"ReadableByGroup", "s3cret!\n", 0640, 2, "(mode 0640)"},
        PasswordFileCase{"WritableByOthers", "s3cret!\n", 0602, 2, "(mode 0602)"},
        PasswordFileCase{"EmptyFile", "", 0600, 2, "the password in it cannot be used: it is empty"},
        PasswordFileCase{"BlankInside", "s3 cret!\n", 0600, 2, "it holds a blank"},
        PasswordFileCase{"FirstLineTooLong", std::string(300, 'p') + "\n", 0600, 2,
                         "its first line is longer than 256 bytes"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(PasswordFile, MissingFileOrFolderIsRefused) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  // Makes the folder private beyond doubt, so that it is refused for being a folder and not for
  // its mode.
  chmod(folder.Path.c_str(), 0700);
  for (const std::string& path : {folder.Path + "/missing", folder.Path}) {
    // Nothing has to listen at this address: the file is refused first. Had dmflags asked the
    // server, the status would be 3 and not 2.
    const ProcessResult result = RunDmflags({"--apply", "127.0.0.1:9", "--password-file", path, "1"});
    EXPECT_EQ(result.Status, 2) << path;
    // The reason after the colon is left open, as it differs between the two paths.
    EXPECT_NE(result.Stderr.find("cannot take the password from '" + path + "': "), std::string::npos) << result.Stderr;
  }
}

// Runs --apply with a password file that only its checks can refuse; gives the result, and
// whether anything reached the server.
ProcessResult ApplyWithPasswordFile(const std::string& file, bool& reached) {
  FakeServer fake(0);
  UdpResponder responder([&](std::string_view request) { return fake(request); });
  // EXPECT and not ASSERT, because this function returns a value.
  EXPECT_TRUE(responder.Bound());
  // Removes the variable, so a run that succeeds can only have its password from the file.
  const PasswordVariable variable(std::nullopt);
  const ProcessResult result =
      RunDmflags({"--apply", Server(responder), "--password-file", file, "--on", "no-health", "--timeout", "0.2"});
  // Read after the process has ended. It counts any datagram, not just console commands.
  reached = !responder.Received().empty();
  return result;
}

TEST(PasswordFile, SymbolicLinkIsRefused) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  // The target is a file that would be accepted by itself, so the link is the only thing left to
  // object to.
  const std::string file = folder.Write("rcon", "s3cret!\n", 0600);
  const std::string link = folder.Path + "/link";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  // Starts as the wrong result, so the check below passes only if the function really set it.
  bool reached = true;
  const ProcessResult result = ApplyWithPasswordFile(link, reached);
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Stderr, "dmflags: cannot take the password from '" + link +
                               "': it is a symbolic link; give the path of the file itself\n");
  EXPECT_FALSE(reached);
  // The file itself is taken.
  EXPECT_EQ(ApplyWithPasswordFile(file, reached).Status, 0);
}

TEST(PasswordFile, FileOfAnotherUserIsRefusedEvenForRoot) {
  // Giving a file away needs root, so an ordinary run of the tests reports this one as skipped,
  // not as passed.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string file = folder.Write("rcon", "s3cret!\n", 0600);
  // The mode stays 0600, so the owner is the only thing wrong with the file. Root could read it
  // all the same, and the refusal therefore has to come from dmflags and not from the system.
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  bool reached = true;
  const ProcessResult result = ApplyWithPasswordFile(file, reached);
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Stderr, "dmflags: cannot take the password from '" + file +
                               "': it belongs to another user (uid 65534, not 0); only a file of the user who runs "
                               "dmflags is taken\n");
  EXPECT_FALSE(reached);
  // Given back to root, the same file with the same contents is accepted, which shows that nothing
  // else stood in the way.
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  EXPECT_EQ(ApplyWithPasswordFile(file, reached).Status, 0);
}

// The process of a child of this test named dmflags, or -1.
pid_t DmflagsChild() {
  // Looks through /proc because the test needs the process number while dmflags is still running,
  // and RunProcess returns only when it has ended.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only entries whose names are all digits are processes; the others are files and folders such
    // as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end between the listing and this line. The file then cannot be read, the loop
    // below does nothing and the search goes on.
    std::ifstream status(entry.path() / "status");
    std::string line;
    bool dmflags = false;
    while (std::getline(status, line)) {
      // The whole line has to match, so a process whose name merely begins with dmflags is not
      // taken.
      if (line == "Name:\tdmflags") dmflags = true;
      // "PPid:" with its tab is 6 characters. The Name line comes first in this file, so `dmflags`
      // is already decided here. The parent is checked so that a dmflags started by someone else
      // is not found.
      if (line.starts_with("PPid:\t") && dmflags && std::stoi(line.substr(6)) == getpid()) return std::stoi(name);
    }
  }
  // The paths made from -1 do not exist, so the caller reads nothing and its checks fail instead
  // of passing by chance.
  return -1;
}

// While --apply talks to the server it holds the password: its core file limit is 0, and it is
// not dumpable, which shows in its /proc files belonging to root instead of its user. So that
// this shows, dmflags runs as the user nobody.
TEST(PasswordInMemory, NoCoreDumpWhileTheServerIsAsked) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run dmflags as another user";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  std::string limits;
  // Any number but 0 would do. If stat never succeeds it stays, and the comparison with root at
  // the end fails.
  uid_t owner = 12345;
  FakeServer fake(0);
  UdpResponder responder([&](std::string_view request) {
    // Looks only at the first status request. At that moment dmflags is waiting for the answer, so
    // the process surely exists while its files are read.
    if (limits.empty() && request.starts_with(GetStatus)) {
      const pid_t child = DmflagsChild();
      std::ifstream file("/proc/" + std::to_string(child) + "/limits");
      std::string line;
      while (std::getline(file, line)) {
        if (line.starts_with("Max core file size")) limits = line;
      }
      // The word struct is needed because a function is named stat too.
      struct stat status {};
      // The owner of the file in /proc is what shows whether the process can be dumped; the
      // contents are not needed.
      if (stat(("/proc/" + std::to_string(child) + "/status").c_str(), &status) == 0) owner = status.st_uid;
    }
    return fake(request);
  });
  ASSERT_TRUE(responder.Bound());
  const PasswordVariable variable(std::string("s3cret!"));
  // setpriv changes the user and then becomes dmflags in the same process, so DmflagsChild still
  // finds it as a direct child. As root the /proc files would belong to root anyway and prove
  // nothing. The longer timeout leaves time for the search through /proc.
  const ProcessResult result = RunProcess("/usr/bin/setpriv",
                                          {"--reuid=65534", "--regid=65534", "--clear-groups", DMFLAGS_EXECUTABLE,
                                           "--apply", Server(responder), "--on", "no-health", "--timeout", "0.5"},
                                          "");
  EXPECT_EQ(result.Status, 0) << result.Stderr;
  // The line exactly as the kernel lays it out, blanks included. Both limits are 0: the soft one
  // in force, and the hard one, up to which the soft one could be raised again.
  EXPECT_EQ(limits, "Max core file size        0                    0                    bytes     ");
  EXPECT_EQ(owner, 0u);
}

// Options of the server modes that are refused before anything is sent.
struct UsageCase {
  std::string Name;
  // The whole command line, unlike in the other tables, since here the mode itself can be missing
  // or doubled.
  std::vector<std::string> Args;
  std::string StderrHas;
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.Name; }

class ServerUsageTest : public ::testing::TestWithParam<UsageCase> {};

// These cases need no responder. Hosts such as "a" are not meant to be found: if dmflags got as
// far as asking them, the run would not end with the status of a usage error.
TEST_P(ServerUsageTest, IsAUsageError) {
  const UsageCase& c = GetParam();
  const ProcessResult result = RunDmflags(c.Args);
  EXPECT_EQ(result.Status, 2);
  // A usage error goes to standard error alone, so a script that reads the output gets nothing
  // from it.
  EXPECT_EQ(result.Stdout, "");
  EXPECT_NE(result.Stderr.find(c.StderrHas), std::string::npos) << result.Stderr;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, ServerUsageTest,
    ::testing::Values(
        UsageCase{"QueryTakesNoValue", {"--query", "127.0.0.1:9", "5"}, "--query takes no VALUE"},
        UsageCase{"ApplyNeedsAChange", {"--apply", "127.0.0.1:9"}, "--apply needs a VALUE, --on, --off"},
        UsageCase{"QueryAndApply", {"--query", "a", "--apply", "b", "1"}, "only one --query or --apply"},
        UsageCase{"QueryNeedsAServer", {"--query"}, "option '--query' requires an argument"},
        UsageCase{"ListWithQuery", {"--list", "--query", "a"}, "--list cannot be combined"},
        UsageCase{"StandardInputWithApply", {"--apply", "a", "-"}, "cannot be combined with --query or --apply"},
        UsageCase{"PasswordFileWithQuery", {"--query", "a", "--password-file", "f"}, "--query needs no password"},
        UsageCase{"TimeoutWithoutMode", {"5", "--timeout", "1"}, "need --query or --apply"},
        UsageCase{"DropUnknownWithoutMode", {"5", "--drop-unknown"}, "need --query or --apply"},
        UsageCase{"DropUnknownTakesNoArgument", {"--query", "a", "--drop-unknown=yes"}, "doesn't allow an argument"},
        UsageCase{"TimeoutZero", {"--query", "a", "--timeout", "0"}, "invalid timeout '0'"},
        UsageCase{"TimeoutTooLong", {"--query", "a", "--timeout", "61"}, "invalid timeout '61'"},
        UsageCase{"TimeoutNotANumber", {"--query", "a", "--timeout=1.5s"}, "invalid timeout '1.5s'"},
        UsageCase{"TimeoutTooPrecise", {"--query", "a", "--timeout=1.2345"}, "invalid timeout '1.2345'"},
        UsageCase{"UnknownProtocol", {"--query", "a", "--protocol", "info"}, "invalid protocol 'info'"},
        UsageCase{"PortZero", {"--query", "127.0.0.1:0"}, "invalid server '127.0.0.1:0': the port is not"},
        UsageCase{"PortTooLarge", {"--query", "127.0.0.1:65536"}, "the port is not a number from 1 to 65535"},
        UsageCase{"EmptyHost", {"--query", ":27960"}, "invalid server ':27960': the host is empty"},
        UsageCase{"UnclosedBracket", {"--query", "[::1:27960"}, "has no closing ']'"},
        UsageCase{"BlankInHost", {"--query", "a b:1"}, "the host holds a blank"},
        UsageCase{"Ipv6PortWithoutBrackets", {"--query", "::1:27984"},
                  "dmflags: invalid server '::1:27984': an IPv6 address with a port is written in brackets: "
                  "[::1]:27984\n"}),
    [](const auto& row) { return row.param.Name; });
// clang-format on

TEST(ServerHelp, FitsSeventyNineColumnsAndNamesTheExitStatuses) {
  // Help is asked for here, so it belongs on standard output with status 0, unlike a usage error.
  const ProcessResult result = RunDmflags({"--help"});
  ASSERT_EQ(result.Status, 0);
  std::istringstream lines(result.Stdout);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
  // Fragments instead of the whole text, so the help can be reworded freely as long as the
  // options, the variable and the exit statuses stay in it. Each piece has to stand on one line of
  // the help, as a line break inside it would hide it.
  for (const std::string piece :
       {"--query=HOST[:PORT]", "--apply=HOST[:PORT]", "--password-file=FILE", "DMFLAGS_RCON_PASSWORD",
        "--timeout=SECONDS", "--drop-unknown", "also end with 3 when no answer came, 4 when", "5 when",
        "6 when the server's value changed while", "travels in clear"}) {
    EXPECT_NE(result.Stdout.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
