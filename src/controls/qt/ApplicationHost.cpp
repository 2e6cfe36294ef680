#include "controls/ApplicationHost.h"

#include <QGuiApplication>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "StartDiagnosis.h"
#include "StartEnvironment.h"
#include "controls/Application.h"
#include "controls/core/CommandLine.h"
#include "controls/core/ExitDeadline.h"

struct TApplicationHost::TImpl {
  std::string Name;
  int Argc = 1;
  char* Argv[2] = {nullptr, nullptr};
  std::unique_ptr<controls::TQtApplication> Qt;
  std::unique_ptr<TApplication> App;
};

TApplicationHost::TApplicationHost(const TProgramInfo& program, int argc, char** argv) : FImpl(new TImpl) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const std::string commandLine = controls::BuildCommandLine(program.Name, arguments);

  // The toolkit sees the program's name and nothing else, so no argument reaches it.
  FImpl->Name = controls::SplitCommandLine(commandLine).front();
  FImpl->Argv[0] = FImpl->Name.data();

  {
    controls::TStartEnvironment environment;
    controls::TStartDiagnosis diagnosis(FImpl->Name, environment);
    FImpl->Qt = std::make_unique<controls::TQtApplication>(FImpl->Argc, FImpl->Argv);
    environment.RemoveTemporaryRuntime();
    diagnosis.End();
  }
  // Before any window exists: on Wayland it is sent as the window's app id when the window is
  // made.
  if (program.DesktopId) QGuiApplication::setDesktopFileName(QString::fromUtf8(program.DesktopId));
  FImpl->App = std::make_unique<TApplication>(commandLine);
}

TApplicationHost::~TApplicationHost() {
  FImpl->App.reset();
  FImpl->Qt.reset();
  delete FImpl;
}

void TApplicationHost::Finish(int exitCode) {
  FImpl->App.reset();
  controls::RunOrExitAfter(std::chrono::seconds(1), exitCode, [this] { FImpl->Qt.reset(); });
}

int RunApplication(const TProgramInfo& program, int argc, char** argv, int (*winMain)()) {
  TApplicationHost host(program, argc, argv);
  const int exitCode = winMain();
  host.Finish(exitCode);
  return exitCode;
}
