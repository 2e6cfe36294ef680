// What dmflags takes from Windows, tested under Windows itself (Wine in the cross build): the
// UTF-16 arguments and names, the access list of the password file, binary standard streams,
// the wait for input on a pipe, and Winsock 2 over IPv4 and IPv6 on the loopback addresses.

#include <aclapi.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <sddl.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PrivateFile.h"
#include "StandardStreams.h"
#include "WideText.h"
#include "Winsock.h"

namespace {

using cli::win32::EveryUserGroupThatMayRead;
using cli::win32::OpenPrivateFile;
using cli::win32::Utf8FromWide;
using cli::win32::WideFromUtf8;

// ---- UTF-16 and UTF-8

struct WideRow {
  // Ends up in the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so it must be
  // unique within the suite and made of letters and digits.
  const char* Name;
  std::wstring Wide;
  std::string Utf8;
};

class WideTextTest : public testing::TestWithParam<WideRow> {};

TEST_P(WideTextTest, ConvertsBothWays) {
  const WideRow& row = GetParam();
  // Both directions are checked from one row, so a row must survive the way there and back. A lone
  // 0xD800 has to become ED A0 80 and then 0xD800 again, not a replacement character.
  EXPECT_EQ(Utf8FromWide(row.Wide), row.Utf8);
  EXPECT_EQ(WideFromUtf8(row.Utf8), row.Wide);
}

std::wstring Units(std::initializer_list<unsigned short> units) {
  std::wstring text;
  for (unsigned short unit : units) text += static_cast<wchar_t>(unit);
  return text;
}

// SurrogatePair traced: 0xD83D gives 0x3D, shifted left by 10 is 0xF400, plus 0x200 from 0xDE00
// and 0x10000 is U+1F600, so four bytes. In HighBeforePair the first 0xD800 isn't followed by a
// low surrogate, so it stands alone as three bytes and the pair after it must still be joined. The
// literal of LoneLowSurrogate is split because the letter a would otherwise be read as another hex
// digit of \x80.
INSTANTIATE_TEST_SUITE_P(Rows, WideTextTest,
                         testing::Values(WideRow{"Empty", L"", ""}, WideRow{"Ascii", L"4095", "4095"},
                                         WideRow{"TwoBytes", Units({'c', 'a', 'f', 0xE9}), "caf\xC3\xA9"},
                                         WideRow{"ThreeBytes", Units({0x20AC}), "\xE2\x82\xAC"},
                                         WideRow{"SurrogatePair", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
                                         WideRow{"LoneHighSurrogate", Units({'1', 0xD800}), "1\xED\xA0\x80"},
                                         WideRow{"LoneLowSurrogate", Units({0xDC00, 'a'}),
                                                 "\xED\xB0\x80"
                                                 "a"},
                                         WideRow{"HighBeforePair", Units({0xD800, 0xD83D, 0xDE00}),
                                                 "\xED\xA0\x80\xF0\x9F\x98\x80"},
                                         WideRow{"HighestCodePoint", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"}),
                         [](const testing::TestParamInfo<WideRow>& row) { return std::string(row.param.Name); });

// The UTF-8 comes first here and the wide text second, the reverse of WideRow, because the bytes
// are the input.
struct BrokenRow {
  const char* Name;
  std::string Utf8;
  std::wstring Wide;
};

class BrokenUtf8Test : public testing::TestWithParam<BrokenRow> {};

// Checked in one direction only: a replacement character encodes as EF BF BD, so the broken bytes
// can't be had back.
TEST_P(BrokenUtf8Test, BecomesReplacementCharacters) { EXPECT_EQ(WideFromUtf8(GetParam().Utf8), GetParam().Wide); }

// Each byte that can't be used gives its own U+FFFD, not one for the whole sequence: the cut E2 82
// gives two. C0 AF and E0 80 AF would both decode to a slash (0x2F) if overlong forms were
// accepted, and F4 90 80 80 would be 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(Rows, BrokenUtf8Test,
                         testing::Values(BrokenRow{"StrayByte",
                                                   "a\xFF"
                                                   "b",
                                                   Units({'a', 0xFFFD, 'b'})},
                                         BrokenRow{"OverlongTwo", "\xC0\xAF", Units({0xFFFD, 0xFFFD})},
                                         BrokenRow{"OverlongThree", "\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
                                         BrokenRow{"AboveLastCodePoint", "\xF4\x90\x80\x80",
                                                   Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
                                         BrokenRow{"CutAtEnd", "x\xE2\x82", Units({'x', 0xFFFD, 0xFFFD})}),
                         [](const testing::TestParamInfo<BrokenRow>& row) { return std::string(row.param.Name); });

TEST(Utf8Arguments, LeavesOutTheProgramName) {
  // The array has no null pointer at its end, so the count of 3 is what bounds it.
  const wchar_t* argv[] = {L"dmflags.exe", L"--list", L"\u00FC"};
  EXPECT_EQ(cli::win32::Utf8Arguments(3, argv), (std::vector<std::string>{"--list", "\xC3\xBC"}));
}

// ---- The access list of the password file

enum class Kind { Allow, Deny };
struct Entry {
  Kind Type;
  WELL_KNOWN_SID_TYPE Sid;
  // Either file rights such as FILE_READ_DATA or generic ones such as GENERIC_READ. They are
  // different bits, and the rows use both so that neither form is overlooked.
  ACCESS_MASK Mask;
  // Zero is an entry set on the object itself and applying to it; most rows leave it out.
  BYTE Flags = 0;
};
struct AclRow {
  const char* Name;
  // Order is part of the case, since Windows evaluates a list from the first entry to the last.
  std::vector<Entry> Entries;
  const char* Group;  // nullptr: no group of every user may read
};

// A list with the entries in their order, built by the system's own functions.
std::vector<unsigned char> MakeAcl(const std::vector<Entry>& entries) {
  // The size is both that of the buffer and the one recorded in the list, and leaves ample room
  // for the few entries of a row. The list holds copies of its SIDs and no pointers, so the vector
  // can be returned by value.
  std::vector<unsigned char> memory(1024);
  auto* acl = reinterpret_cast<ACL*>(memory.data());
  EXPECT_TRUE(InitializeAcl(acl, static_cast<DWORD>(memory.size()), ACL_REVISION));
  for (const Entry& entry : entries) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    // Goes in as the room available and comes back as the size used, so it is set anew for each
    // entry.
    DWORD sidSize = sizeof sid;
    EXPECT_TRUE(CreateWellKnownSid(entry.Sid, nullptr, sid, &sidSize));
    if (entry.Type == Kind::Allow) {
      // Appends at the end without sorting denials to the front, which lets
      // DenyAfterAllowIsTooLate keep its unusual order.
      EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, entry.Flags, entry.Mask, sid));
    } else {
      EXPECT_TRUE(AddAccessDeniedAceEx(acl, ACL_REVISION, entry.Flags, entry.Mask, sid));
    }
  }
  return memory;
}

class AccessListTest : public testing::TestWithParam<AclRow> {};

TEST_P(AccessListTest, NamesTheGroupThatMayRead) {
  const AclRow& row = GetParam();
  const std::vector<unsigned char> memory = MakeAcl(row.Entries);
  const std::optional<std::string> group = EveryUserGroupThatMayRead(reinterpret_cast<const ACL*>(memory.data()));
  if (row.Group == nullptr) {
    // The group is dereferenced only when the check fails, which is when it holds a value.
    EXPECT_FALSE(group.has_value()) << *group;
  } else {
    EXPECT_EQ(group.value_or("(none)"), row.Group);
  }
}

constexpr ACCESS_MASK Read = FILE_GENERIC_READ;
constexpr ACCESS_MASK Full = FILE_ALL_ACCESS;

// Everyone contains the other two groups, so a denial for Everyone placed first also takes reading
// from Users and Authenticated Users. A denial for Users leaves Everyone's own grant standing. A
// right granted by an earlier entry is not taken back by a later denial. An inherit-only entry
// doesn't apply to the object itself, while one marked as inherited counts like any other.
INSTANTIATE_TEST_SUITE_P(
    Rows, AccessListTest,
    testing::Values(
        AclRow{"Empty", {}, nullptr},
        AclRow{"OnlySystemAndAdministrators",
               {{Kind::Allow, WinLocalSystemSid, Full}, {Kind::Allow, WinBuiltinAdministratorsSid, Full}},
               nullptr},
        AclRow{"EveryoneReads", {{Kind::Allow, WinLocalSystemSid, Full}, {Kind::Allow, WinWorldSid, Read}}, "Everyone"},
        AclRow{"UsersRead", {{Kind::Allow, WinBuiltinUsersSid, GENERIC_READ}}, "Users"},
        AclRow{"AuthenticatedUsersReadData",
               {{Kind::Allow, WinAuthenticatedUserSid, FILE_READ_DATA}},
               "Authenticated Users"},
        AclRow{"UsersHaveEverything", {{Kind::Allow, WinBuiltinUsersSid, GENERIC_ALL}}, "Users"},
        AclRow{"EveryoneMayOnlyWrite", {{Kind::Allow, WinWorldSid, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES}}, nullptr},
        AclRow{"InheritOnlyEntry", {{Kind::Allow, WinWorldSid, Read, INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE}}, nullptr},
        AclRow{"InheritedEntryCounts", {{Kind::Allow, WinBuiltinUsersSid, Read, INHERITED_ACE}}, "Users"},
        AclRow{"EveryoneDeniedFirst",
               {{Kind::Deny, WinWorldSid, FILE_READ_DATA},
                {Kind::Allow, WinBuiltinUsersSid, Read},
                {Kind::Allow, WinAuthenticatedUserSid, Read}},
               nullptr},
        AclRow{"UsersDeniedButEveryoneAllowed",
               {{Kind::Deny, WinBuiltinUsersSid, GENERIC_READ}, {Kind::Allow, WinWorldSid, Read}},
               "Everyone"},
        AclRow{"OtherGroupDenied",
               {{Kind::Deny, WinAuthenticatedUserSid, Read}, {Kind::Allow, WinBuiltinUsersSid, Read}},
               "Users"},
        AclRow{"DeniedOnlyWriting",
               {{Kind::Deny, WinWorldSid, FILE_WRITE_DATA}, {Kind::Allow, WinWorldSid, Read}},
               "Everyone"},
        AclRow{"DenyAfterAllowIsTooLate",
               {{Kind::Allow, WinBuiltinUsersSid, Read}, {Kind::Deny, WinBuiltinUsersSid, Read}},
               "Users"}),
    [](const testing::TestParamInfo<AclRow>& row) { return std::string(row.param.Name); });

TEST(AccessList, MissingListLetsEveryoneRead) {
  // A null list means no protection at all in Windows, the opposite of the Empty row, whose list
  // exists but grants nothing.
  EXPECT_EQ(EveryUserGroupThatMayRead(nullptr).value_or(""), "Everyone");
}

// A folder of its own for the files of one test, removed after it.
class PasswordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps runs at the same time apart. Tests of one process share the name, so
    // each relies on TearDown of the one before for an empty folder.
    Folder = std::filesystem::path(temp) / ("dmflags-acl-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Creates the file with a list of its own (nothing inherited from the folder): the current
  // user may do everything, and each group of extra may read. Wine keeps a file's list as the
  // file's mode, which has room for the owner and Everyone only, so the other two groups are
  // tested on lists in memory (AccessListTest).
  std::string MakeFile(const std::string& utf8Name, const std::string& content,
                       std::vector<WELL_KNOWN_SID_TYPE> extra) {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Receives the TOKEN_USER and, behind it, the SID that its pointer refers to, so the buffer
    // has to live until the entry for the user has been added.
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    CloseHandle(token);
    std::vector<unsigned char> memory(1024);
    auto* acl = reinterpret_cast<ACL*>(memory.data());
    EXPECT_TRUE(InitializeAcl(acl, static_cast<DWORD>(memory.size()), ACL_REVISION));
    EXPECT_TRUE(
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
    for (WELL_KNOWN_SID_TYPE type : extra) {
      BYTE sid[SECURITY_MAX_SID_SIZE];
      DWORD sidSize = sizeof sid;
      EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid, &sidSize));
      EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, sid));
    }
    SECURITY_DESCRIPTOR descriptor{};
    EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // The descriptor keeps only a pointer to the list, so memory must stay alive until CreateFileW
    // has returned.
    EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    // The first argument names the bits to change, the second their new values. Without this bit,
    // inheritable entries of the temporary folder could be merged in and decide the result instead
    // of extra.
    EXPECT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};

    const std::wstring path = (Folder / WideFromUtf8(utf8Name)).wstring();
    // CREATE_NEW fails on a file that exists, and opening an existing one would ignore the list in
    // attributes. A failure here is normal, as the file usually isn't there.
    DeleteFileW(path.c_str());
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    // The file was opened with no sharing, so it must be closed before a test can open the
    // returned path.
    CloseHandle(file);
    return Utf8FromWide(path);
  }

  // Takes over the descriptor and closes it. _read gives 0 at the end and -1 on an error; both end
  // the loop, so an error shows up as content that is too short.
  static std::string ReadAll(int fd) {
    std::string content;
    char buffer[64];
    int got = 0;
    while ((got = _read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(got));
    _close(fd);
    return content;
  }

  std::filesystem::path Folder;
};

TEST_F(PasswordFileTest, PrivateFileOpens) {
  const std::string path = MakeFile("private.txt", "s3cret\r\n", {});
  const cli::win32::PrivateFile file = OpenPrivateFile(path);
  ASSERT_GE(file.Fd, 0) << file.Problem;
  EXPECT_EQ(file.Problem, "");
  // The carriage return must come through, which proves the descriptor is binary; in text mode the
  // result would be "s3cret\n".
  EXPECT_EQ(ReadAll(file.Fd), "s3cret\r\n");
}

TEST_F(PasswordFileTest, FileThatEveryoneMayReadIsRefused) {
  const cli::win32::PrivateFile file = OpenPrivateFile(MakeFile("shared.txt", "s3cret\n", {WinWorldSid}));
  EXPECT_EQ(file.Fd, -1);
  EXPECT_EQ(file.Problem,
            "its access control list lets Everyone read it; make it private with icacls FILE /inheritance:r /grant:r "
            "%USERNAME%:R");
}

TEST_F(PasswordFileTest, NameOutsideAsciiIsTheSameFile) {
  const std::string path = MakeFile("pass\xC3\xBC.txt", "x\n", {});
  // Makes sure the returned path still carries the two bytes of the letter, so that the open below
  // really is given a name outside ASCII.
  ASSERT_NE(path.find("pass\xC3\xBC.txt"), std::string::npos);
  const cli::win32::PrivateFile file = OpenPrivateFile(path);
  ASSERT_GE(file.Fd, 0) << file.Problem;
  EXPECT_EQ(ReadAll(file.Fd), "x\n");
}

TEST_F(PasswordFileTest, FolderAndMissingFileAreRefused) {
  const cli::win32::PrivateFile folder = OpenPrivateFile(Utf8FromWide(Folder.wstring()));
  EXPECT_EQ(folder.Fd, -1);
  EXPECT_EQ(folder.Problem, "it is not a regular file");
  const cli::win32::PrivateFile missing = OpenPrivateFile(Utf8FromWide((Folder / "missing.txt").wstring()));
  EXPECT_EQ(missing.Fd, -1);
  EXPECT_EQ(missing.Problem, "cannot open it: " + cli::win32::SystemErrorText(ERROR_FILE_NOT_FOUND));
  // Guards the check above, which would also pass if SystemErrorText gave an empty text on both
  // sides.
  EXPECT_NE(missing.Problem, "cannot open it: ");
}

// ---- Standard streams and input

TEST(StandardStreams, AreBinaryWhileTheProgramRuns) {
  // Must live through the checks. Each of them sets binary mode again, which changes nothing if it
  // was already set.
  const cli::win32::BinaryStandardStreams streams;
  // _setmode answers with the mode that was set before.
  EXPECT_EQ(_setmode(_fileno(stdin), _O_BINARY), _O_BINARY);
  EXPECT_EQ(_setmode(_fileno(stdout), _O_BINARY), _O_BINARY);
  EXPECT_EQ(_setmode(_fileno(stderr), _O_BINARY), _O_BINARY);
  EXPECT_STREQ(cli::win32::LineEnd, "\r\n");
}

TEST(InputWaiting, FollowsWhatThePipeHolds) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  // The descriptor now owns readEnd, so _close at the end closes the handle too and only writeEnd
  // is closed by hand. Binary mode keeps the count of 3 below; text mode would drop the carriage
  // return.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  // Empty, but with the writer still open: a read here would block.
  EXPECT_FALSE(cli::win32::InputWaiting(fd));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writeEnd, "7\r\n", 3, &written, nullptr));
  EXPECT_TRUE(cli::win32::InputWaiting(fd));
  char buffer[8];
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 3);
  EXPECT_FALSE(cli::win32::InputWaiting(fd));
  CloseHandle(writeEnd);
  // The end of input is waiting too: the read returns at once.
  EXPECT_TRUE(cli::win32::InputWaiting(fd));
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 0);
  _close(fd);
}

// ---- Winsock 2

// Sends a datagram from one socket to another bound on the loopback address of the family.
std::string RoundTrip(int family, const char* address) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_DGRAM;
  // The address is taken as digits, without a name lookup. The port "0" lets bind pick a free one.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(address, "0", &hints, &found) != 0) return "getaddrinfo failed";
  const SOCKET receiver = socket(family, SOCK_DGRAM, IPPROTO_UDP);
  const SOCKET sender = socket(family, SOCK_DGRAM, IPPROTO_UDP);
  // Also the answer when bind fails, since result is replaced only inside the block below.
  std::string result = "socket failed";
  if (receiver != INVALID_SOCKET && sender != INVALID_SOCKET &&
      bind(receiver, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0) {
    // Large enough for the address of either family.
    sockaddr_storage bound{};
    int boundSize = sizeof bound;
    // Reads back the port that bind picked; found still holds port 0 and can't be sent to.
    getsockname(receiver, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    const char message[] = "status";
    // The 6 leaves out the terminating zero, so the text received compares equal to "status".
    sendto(sender, message, 6, 0, reinterpret_cast<sockaddr*>(&bound), boundSize);
    // Milliseconds in a DWORD, as Winsock expects. A lost datagram then ends as "recv failed"
    // after two seconds instead of hanging the run.
    DWORD timeout = 2000;
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buffer[16];
    const int got = recv(receiver, buffer, sizeof buffer, 0);
    result = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "recv failed";
  }
  if (receiver != INVALID_SOCKET) closesocket(receiver);
  if (sender != INVALID_SOCKET) closesocket(sender);
  freeaddrinfo(found);
  return result;
}

TEST(Winsock, TalksOverIpv4AndIpv6) {
  // Has to outlive both round trips, as sockets work only while Winsock is started.
  const cli::win32::WinsockSession session;
  ASSERT_EQ(session.Problem(), "");
  EXPECT_EQ(RoundTrip(AF_INET, "127.0.0.1"), "status");
  EXPECT_EQ(RoundTrip(AF_INET6, "::1"), "status");
}

TEST(Winsock, NothingWorksWithoutTheSession) {
  // Needs a process in which no session is open. When the test above ran first, this also shows
  // that its session shut Winsock down on leaving scope; otherwise the socket would be created.
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
