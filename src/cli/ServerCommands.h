#pragma once
// The two server modes of dmflags. `--query HOST[:PORT]` asks a running game server for its
// public status and reports its dmflags like a typed value; with --on, --off or --drop-unknown
// it shows what --apply would send, and sends nothing. `--apply HOST[:PORT]` changes the
// server's dmflags with the engine's console command and its password, then asks again to tell
// whether the server took the change. main.cpp reads the options; everything else of these
// modes lives here and in the files it uses (ServerQuery, StatusReply, RconPassword).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Exit statuses of the server modes, beside 0 (done) and 2 (invalid input) of every mode.
inline constexpr int ExitNoAnswer = 3;   // no answer: the name did not resolve or nothing came back in time
inline constexpr int ExitNoDmflags = 4;  // an answer without a readable dmflags value
inline constexpr int ExitNotTaken = 5;   // the server refused the change or does not hold it afterwards
inline constexpr int ExitChanged = 6;    // the server's value changed while applying, so nothing was sent

enum class ServerMode { None, Query, Apply };

// How the status is asked for: `getstatus` (answered with `statusResponse`), `status`
// (answered with `print`, by the older family of engines), or the first and then both.
enum class StatusProtocol { Auto, GetStatus, Status };

// The options of the server modes, as read from the command line.
struct ServerRequest {
  ServerMode Mode = ServerMode::None;
  std::string Server;
  std::optional<std::string> PasswordFile;
  std::optional<std::chrono::milliseconds> Timeout;
  std::optional<StatusProtocol> Protocol;
  bool DropUnknown = false;
};

struct FlagSwitch {
  int Flag;
  bool On;
};

// Whether a long option (its name without "--") belongs to the server modes, and whether it
// takes an argument.
bool IsServerOption(std::string_view name);
bool ServerOptionTakesArgument(std::string_view name);

// Takes one server option into the request; gives the message of a usage error.
std::optional<std::string> SetServerOption(ServerRequest& request, std::string_view name,
                                           std::optional<std::string_view> argument);

// Checks the server options against the rest of the command line once it is read; gives the
// message of a usage error. Nothing to say when no server option was given.
std::optional<std::string> CheckServerOptions(const ServerRequest& request, bool list,
                                              const std::optional<std::string>& value, bool anySwitches);

// Runs --query or --apply and gives the exit status. Writes the report to standard output and
// messages to standard error.
int RunServerCommand(const ServerRequest& request, const std::optional<std::string>& value,
                     const std::vector<FlagSwitch>& switches, bool json, bool quiet);

}  // namespace cli
