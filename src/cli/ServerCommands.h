#pragma once
// The two server modes of dmflags. `--query HOST[:PORT]` asks a running game server for its
// public status and reports its dmflags like a typed value; with --on, --off or --drop-unknown
// it shows what --apply would send, and sends nothing. `--apply HOST[:PORT]` changes the
// server's dmflags with the engine's console command and its password, then asks again to tell
// whether the server took the change. Options reads the options; everything else of these
// modes lives here and in the files it uses (ServerQuery, StatusReply, RconPassword).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Evaluate.h"
#include "Program.h"

namespace cli {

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

// Runs --query or --apply and gives the exit status. Writes the report to standard output and
// messages to standard error.
int RunServerCommand(const ServerRequest& request, const std::optional<std::string>& value,
                     const std::vector<FlagSwitch>& switches, bool json, bool quiet);

}  // namespace cli
