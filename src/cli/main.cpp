// dmflags: the command-line companion of the window. It reads a value with the window's own
// value rules, switches flags on and off by name, prints the console command together with the
// flags that it switches on, and reads and changes a running server's dmflags. This file only
// reads the command line and hands it to the mode it asks for.

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "BatchIo.h"
#include "JsonText.h"
#include "Options.h"
#include "Program.h"
#include "ServerCommands.h"
#include "ValueModes.h"

namespace {

int Refuse(const cli::Options& options, const cli::OptionsResult& result) {
  if (options.Json) {
    cli::JsonText json;
    json.BeginObject().Add("error", result.Problem).EndObject();
    std::cout << json.Text() << '\n';
  }
  cli::WriteMessage(result.Message);
  return cli::ExitInvalid;
}

int Run(const std::vector<std::string>& args, cli::OutputBuffer& out) {
  cli::Options options;
  const cli::OptionsResult result = cli::ReadOptions(args, options);
  switch (result.Action) {
    case cli::ReadAction::Refuse:
      return Refuse(options, result);
    case cli::ReadAction::ShowHelp:
      std::cout << cli::HelpText();
      return cli::ExitDone;
    case cli::ReadAction::ShowVersion:
      std::cout << cli::ProgramName << " (Varnok dmflags) " << VARNOK_VERSION << '\n' << cli::VersionText();
      return cli::ExitDone;
    case cli::ReadAction::Run:
      break;
  }
  if (options.Server.Mode != cli::ServerMode::None) {
    return cli::RunServerCommand(options.Server, options.Value, options.Switches, options.Json, options.Quiet);
  }
  if (options.List) return cli::ListFlags(options.Json);
  if (options.Value && *options.Value == "-") return cli::ConvertStandardInput(options, STDIN_FILENO, out);
  return cli::ConvertOne(options);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Everything for standard output goes through one buffer that remembers why a write failed,
  // so that every path, --help and --version included, can say so.
  cli::OutputBuffer out(STDOUT_FILENO);
  std::streambuf* const standardBuffer = std::cout.rdbuf(&out);
  const int status = Run(std::vector<std::string>(argv + 1, argv + argc), out);
  const bool written = out.Flush();
  std::cout.rdbuf(standardBuffer);
  if (!written) {
    cli::ReportError(std::string("write error: ") + std::strerror(out.Error()));
    return cli::ExitWriteError;
  }
  return status;
}
