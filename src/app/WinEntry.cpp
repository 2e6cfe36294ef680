// The process entry on Windows. The launcher's show request reaches the application object
// through the process's start-up information, which is where nCmdShow comes from, and the
// command line through GetCommandLineW.

#include "WinMain.h"
#include "controls/ApplicationHost.h"

extern "C" int __stdcall wWinMain(struct HINSTANCE__*, struct HINSTANCE__*, wchar_t*, int) {
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = VARNOK_APP_ID}, 0, nullptr, WinMain);
}
