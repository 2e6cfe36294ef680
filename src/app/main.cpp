#include "ApplicationHost.h"
#include "WinMain.h"

int main(int argc, char** argv) {
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = "org.varnok.Dmflags"}, argc, argv, WinMain);
}
