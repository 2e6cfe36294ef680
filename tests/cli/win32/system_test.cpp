// The system layer of the server modes on Windows (UdpWin32.cpp, SystemWin32.cpp), run under
// Windows itself (Wine in the cross build): UDP over IPv4 and IPv6 on the loopback addresses, a
// closed port, datagrams larger than the buffer, random bytes, the process's protection while
// it holds the password, the environment in UTF-8, and the password file's access list.

#include "System.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Udp.h"
#include "WideText.h"
#include "Winsock.h"

namespace {

using cli::ServerEndpoint;
using cli::udp::Outcome;
using Clock = std::chrono::steady_clock;

// Winsock for the whole test program, as dmflags starts it once for its run.
class WinsockEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(Session.Problem(), ""); }
  cli::win32::WinsockSession Session;
};
const testing::Environment* const Winsock = testing::AddGlobalTestEnvironment(new WinsockEnvironment);

// A UDP socket bound to a free port of a loopback address, which the test answers from.
class Peer {
 public:
  explicit Peer(int family) {
    FSocket = socket(family, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_storage address{};
    int length = 0;
    if (family == AF_INET) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof v4;
    } else {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
      length = sizeof v6;
    }
    EXPECT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                   : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    DWORD timeout = 2000;
    setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  }
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Close() {
    if (FSocket != INVALID_SOCKET) closesocket(FSocket);
    FSocket = INVALID_SOCKET;
  }
  // Takes one datagram and answers it with `reply`; gives what was received.
  std::string Answer(const std::string& reply) {
    std::vector<char> buffer(2048);
    sockaddr_storage from{};
    int fromLength = sizeof from;
    const int got = recvfrom(FSocket, buffer.data(), static_cast<int>(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) return "(nothing)";
    sendto(FSocket, reply.data(), static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    return std::string(buffer.data(), static_cast<std::size_t>(got));
  }

  unsigned short Port = 0;

 private:
  SOCKET FSocket = INVALID_SOCKET;
};

ServerEndpoint Endpoint(const std::string& host, unsigned short port) {
  std::string problem;
  const std::vector<ServerEndpoint> found = cli::udp::Resolve(host, std::to_string(port), 4, problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? ServerEndpoint{} : found.front();
}

// Waits up to two seconds for a datagram and takes it.
Outcome ReceiveOne(const cli::udp::Socket& socket, std::string& buffer, std::size_t& size, sockaddr_storage& from) {
  std::vector<bool> ready;
  std::string problem;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 100 && Clock::now() < end; ++round) {
    if (!cli::udp::Wait({&socket}, std::chrono::milliseconds(200), ready, problem)) return Outcome::Failed;
    if (!ready[0]) continue;
    const Outcome outcome = socket.Receive(buffer, size, from, problem);
    if (outcome != Outcome::Nothing) return outcome;
  }
  return Outcome::Nothing;
}

struct FamilyRow {
  const char* Name;
  int Family;
  const char* Host;
  const char* TextStart;
};

class UdpTest : public testing::TestWithParam<FamilyRow> {};

TEST_P(UdpTest, SendsAndReceivesFromTheConnectedAddress) {
  Peer peer(GetParam().Family);
  const ServerEndpoint endpoint = Endpoint(GetParam().Host, peer.Port);
  EXPECT_EQ(endpoint.Text, GetParam().TextStart + std::to_string(peer.Port));
  cli::udp::Socket socket;
  std::string problem;
  ASSERT_TRUE(socket.Open(endpoint, problem)) << problem;
  ASSERT_EQ(socket.Send("\xff\xff\xff\xffgetstatus", problem), Outcome::Done) << problem;
  EXPECT_EQ(peer.Answer("\xff\xff\xff\xffstatusResponse"), "\xff\xff\xff\xffgetstatus");
  std::string buffer(64, '\0');
  std::size_t size = 0;
  sockaddr_storage from{};
  ASSERT_EQ(ReceiveOne(socket, buffer, size, from), Outcome::Done);
  EXPECT_EQ(buffer.substr(0, size), "\xff\xff\xff\xffstatusResponse");
  EXPECT_TRUE(cli::udp::SameAddress(from, endpoint.Address));
}

// A datagram larger than the buffer is measured whole, so the exchange can say how large it was.
TEST_P(UdpTest, GivesTheRealSizeOfALargerDatagram) {
  Peer peer(GetParam().Family);
  cli::udp::Socket socket;
  std::string problem;
  ASSERT_TRUE(socket.Open(Endpoint(GetParam().Host, peer.Port), problem)) << problem;
  ASSERT_EQ(socket.Send("x", problem), Outcome::Done);
  peer.Answer(std::string(1500, 'r'));
  std::string buffer(100, '\0');
  std::size_t size = 0;
  sockaddr_storage from{};
  ASSERT_EQ(ReceiveOne(socket, buffer, size, from), Outcome::Done);
  EXPECT_EQ(size, 1500u);
  EXPECT_EQ(buffer, std::string(100, 'r'));
}

// Nothing listens on the port: the system's "port unreachable" ends the wait at once, long
// before any timeout of the exchange.
TEST_P(UdpTest, ClosedPortIsRefusedAtOnce) {
  unsigned short port = 0;
  {
    Peer gone(GetParam().Family);
    port = gone.Port;
  }
  cli::udp::Socket socket;
  std::string problem;
  ASSERT_TRUE(socket.Open(Endpoint(GetParam().Host, port), problem)) << problem;
  const Clock::time_point start = Clock::now();
  Outcome outcome = socket.Send("\xff\xff\xff\xffgetstatus", problem);
  if (outcome == Outcome::Done) {
    std::string buffer(64, '\0');
    std::size_t size = 0;
    sockaddr_storage from{};
    outcome = ReceiveOne(socket, buffer, size, from);
  }
  EXPECT_EQ(outcome, Outcome::Refused) << problem;
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
}

INSTANTIATE_TEST_SUITE_P(Families, UdpTest,
                         testing::Values(FamilyRow{"Ipv4", AF_INET, "127.0.0.1", "127.0.0.1:"},
                                         FamilyRow{"Ipv6", AF_INET6, "::1", "[::1]:"}),
                         [](const testing::TestParamInfo<FamilyRow>& row) { return std::string(row.param.Name); });

TEST(Resolve, GivesTheSystemsReasonForANameThatDoesNotResolve) {
  std::string problem;
  EXPECT_TRUE(cli::udp::Resolve("no-such-host.invalid", "27960", 4, problem).empty());
  EXPECT_NE(problem, "");
  EXPECT_EQ(problem.find("error "), std::string::npos) << problem;
}

TEST(Resolve, KnowsIpv6AddressesInTheirNumericForm) {
  EXPECT_TRUE(cli::udp::IsIpv6Address("::1"));
  EXPECT_TRUE(cli::udp::IsIpv6Address("fe80::1"));
  EXPECT_FALSE(cli::udp::IsIpv6Address("127.0.0.1"));
  EXPECT_FALSE(cli::udp::IsIpv6Address("[::1]"));
}

TEST(RandomBytes, DifferFromCallToCall) {
  unsigned char first[16] = {};
  unsigned char second[16] = {};
  ASSERT_TRUE(cli::sys::RandomBytes(first, sizeof first));
  ASSERT_TRUE(cli::sys::RandomBytes(second, sizeof second));
  EXPECT_NE(std::string(reinterpret_cast<char*>(first), 16), std::string(reinterpret_cast<char*>(second), 16));
  EXPECT_NE(std::string(reinterpret_cast<char*>(first), 16), std::string(16, '\0'));
}

TEST(WipeMemory, ClearsEveryByte) {
  char secret[] = "s3cret!";
  cli::sys::WipeMemory(secret, 7);
  EXPECT_EQ(std::string(secret, 7), std::string(7, '\0'));
}

struct EnvironmentRow {
  const char* Name;
  const wchar_t* Assignment;  // for _wputenv; nullptr: the variable is not set
  bool Set;
  std::string Utf8;
};

class EnvironmentTest : public testing::TestWithParam<EnvironmentRow> {};

TEST_P(EnvironmentTest, ReadsTheVariableAsUtf8) {
  const EnvironmentRow& row = GetParam();
  ASSERT_EQ(_wputenv(L"DMFLAGS_TEST_VARIABLE="), 0);
  if (row.Assignment) {
    ASSERT_EQ(_wputenv(row.Assignment), 0);
  }
  std::string value = "left over";
  EXPECT_EQ(cli::sys::ReadEnvironment("DMFLAGS_TEST_VARIABLE", value, 257), row.Set);
  EXPECT_EQ(value, row.Utf8);
  EXPECT_GE(value.capacity(), row.Set && !row.Utf8.empty() ? 257u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnvironmentTest,
                         testing::Values(EnvironmentRow{"NotSet", nullptr, false, ""},
                                         EnvironmentRow{"Ascii", L"DMFLAGS_TEST_VARIABLE=s3cret", true, "s3cret"},
                                         EnvironmentRow{"BeyondAscii", L"DMFLAGS_TEST_VARIABLE=p\u00E4ss\u20AC", true,
                                                        "p\xC3\xA4ss\xE2\x82\xAC"}),
                         [](const testing::TestParamInfo<EnvironmentRow>& row) { return std::string(row.param.Name); });

// Once the password is to be read, no fault reaches error reporting and the process object
// gives nobody access to its memory: the test process opens itself as another program would.
TEST(KeepOutOfCoreDumps, TurnsOffErrorReportingAndMemoryAccess) {
  const DWORD self = GetCurrentProcessId();
  HANDLE before = OpenProcess(PROCESS_VM_READ, FALSE, self);
  ASSERT_NE(before, nullptr);
  CloseHandle(before);

  SetErrorMode(0);
  ASSERT_EQ(GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
  ASSERT_EQ(cli::sys::KeepOutOfCoreDumps(), std::nullopt);
  EXPECT_NE(GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
  for (const ACCESS_MASK right : std::initializer_list<ACCESS_MASK>{PROCESS_VM_READ, PROCESS_VM_WRITE,
                                                                    PROCESS_CREATE_THREAD, PROCESS_DUP_HANDLE}) {
    HANDLE after = OpenProcess(right, FALSE, self);
    EXPECT_EQ(after, nullptr) << std::hex << right;
    if (after) CloseHandle(after);
  }
  // The list itself: the user and OWNER RIGHTS, which takes the owner's own right to change the
  // list away, may only wait for the process, ask about it and end it; nothing is inherited.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 2);
  std::vector<std::pair<WELL_KNOWN_SID_TYPE, bool>> found;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &entry));
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Mask, 0x00101001u);  // SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE
    found.emplace_back(WinCreatorOwnerRightsSid, IsWellKnownSid(&ace->SidStart, WinCreatorOwnerRightsSid) != FALSE);
  }
  LocalFree(descriptor);
  EXPECT_FALSE(found[0].second);
  EXPECT_TRUE(found[1].second);
  HANDLE waitable = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, self);
  EXPECT_NE(waitable, nullptr);
  if (waitable) CloseHandle(waitable);
}

// The password file through the system layer: a private file is read up to its first line end,
// one that Everyone may read is refused with the way to make it private.
class PrivateFileTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    Folder = std::filesystem::path(temp) / ("dmflags-system-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // A file with a list of its own, nothing inherited from the folder: its user may do
  // everything, and Everyone may read when asked. (Wine keeps the list as the file's mode, which
  // has room for the owner and Everyone only; the other groups are tested on lists in memory in
  // platform_test.cpp.)
  std::string Write(const char* name, const std::string& content, bool everyoneReads) {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    CloseHandle(token);
    std::vector<unsigned char> memory(1024);
    auto* acl = reinterpret_cast<ACL*>(memory.data());
    EXPECT_TRUE(InitializeAcl(acl, static_cast<DWORD>(memory.size()), ACL_REVISION));
    EXPECT_TRUE(
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
    if (everyoneReads) {
      BYTE world[SECURITY_MAX_SID_SIZE];
      DWORD worldSize = sizeof world;
      EXPECT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize));
      EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, world));
    }
    SECURITY_DESCRIPTOR descriptor{};
    EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    EXPECT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const std::filesystem::path path = Folder / name;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    CloseHandle(file);
    return cli::win32::Utf8FromWide(path.wstring());
  }

  std::filesystem::path Folder;
};

TEST_F(PrivateFileTest, ReadsTheFirstLineOfAPrivateFile) {
  std::string buffer(16, '\0');
  std::size_t filled = 0;
  EXPECT_EQ(cli::sys::ReadPrivateFile(Write("rcon.txt", "s3cret\r\nsecond line\r\n", false), buffer, filled),
            std::nullopt);
  EXPECT_EQ(buffer.substr(0, filled), "s3cret\r\nsecond l");
}

TEST_F(PrivateFileTest, RefusesAFileThatEveryoneMayRead) {
  std::string buffer(16, '\0');
  std::size_t filled = 0;
  EXPECT_EQ(cli::sys::ReadPrivateFile(Write("shared.txt", "s3cret\n", true), buffer, filled).value_or("(taken)"),
            "its access control list lets Everyone read it; make it private with icacls FILE /inheritance:r /grant:r "
            "%USERNAME%:R");
  EXPECT_EQ(filled, 0u);
}

}  // namespace
