// The program's whole run on a Wayland compositor, ended by a close request: the real host,
// main form and event loop on the wayland platform. Once the window is on the screen it gets
// the close event that the compositor's close request delivers, and the process must then end
// with exit code 0, whatever its connection to the compositor does while it is taken down.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "ApplicationHost.h"
#include "Form.h"
#include "WinMain.h"
#include "main.h"

namespace {

void CloseOnceShown() {
  static int polls = 0;
  QWindow* window = Form1 && Form1->Handle() ? Form1->Handle()->windowHandle() : nullptr;
  if (window && window->isExposed()) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    return;
  }
  if (++polls > 200) {
    std::fprintf(stderr, "wayland_close: the window was not shown within 10 s\n");
    std::_Exit(3);
  }
  QTimer::singleShot(50, CloseOnceShown);
}

}  // namespace

int main(int argc, char** argv) {
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = VARNOK_APP_ID}, argc, argv, [] {
    QTimer::singleShot(0, CloseOnceShown);
    return WinMain();
  });
}
