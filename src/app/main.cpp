/*
 * Hands the arguments and WinMain to RunApplication, whose result is the exit status.
 */
#include "WinMain.h"
#include "controls/ApplicationHost.h"

int main(int argc, char** argv) {
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = VARNOK_APP_ID}, argc, argv, WinMain);
}
