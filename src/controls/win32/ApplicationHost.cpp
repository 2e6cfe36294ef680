// The process's frame on Windows: the program's DPI awareness, the common controls, the
// application object with the command line from GetCommandLineW, and the exit code.

#include "controls/ApplicationHost.h"

#include "Native.h"
#include "Win32CommandLine.h"
#include "Win32Control.h"
#include "controls/Application.h"
#include "controls/core/ApplicationRules.h"

struct TApplicationHost::TImpl {
  TApplication* App = nullptr;
};

TApplicationHost::TApplicationHost(const TProgramInfo&, int, char**) : FImpl(new TImpl) {
  // The manifest declares per-monitor (v2) awareness; a program started without it (a test
  // program) asks for the same here, and the call changes nothing when the manifest has set it.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  FImpl->App = new TApplication(win32::ProcessCommandLine());
}

TApplicationHost::~TApplicationHost() {
  delete FImpl->App;
  delete FImpl;
}

void TApplicationHost::Finish(int) {
  delete FImpl->App;
  FImpl->App = nullptr;
}

int RunApplication(const TProgramInfo& program, int argc, char** argv, int (*winMain)()) {
  TApplicationHost host(program, argc, argv);
  const int code = winMain();
  host.Finish(code);
  return code;
}

std::string ProgramFilePath() { return win32::ProgramPath(); }
