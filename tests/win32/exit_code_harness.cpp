// The program's whole run through the real Windows host, ended as a user ends it: with
// "closed" the main window gets WM_CLOSE once it is on the screen, and the process must end
// with exit code 0; with "broken" the main form fails to load, the error box comes up, its
// caption and text are written to standard output as one line "box: CAPTION: TEXT", and it is
// answered with OK, and the start has failed. A helper thread does what the user does, as the
// main thread is in the program's own message loop or in the error box's.
#include <cstring>
#include <thread>

#include "BrokenForm.h"
#include "WinMain.h"
#include "controls/ApplicationHost.h"
#include "exit_code_watcher.h"
#include "main.h"

namespace {

bool Broken = false;

}  // namespace

int main(int argc, char** argv) {
  Broken = argc > 1 && std::strcmp(argv[1], "broken") == 0;
  std::thread(Broken ? AnswerErrorBox : CloseOnceShown).detach();
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = VARNOK_APP_ID}, argc, argv, [] {
    if (Broken) {
      testsupport::TBrokenForm* form = nullptr;
      return StartUp(form);
    }
    return WinMain();
  });
}
