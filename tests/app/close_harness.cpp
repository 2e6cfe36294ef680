// The program's whole run, ended by a close request: the real host, main form and event loop on
// the platform of the environment (weston's for the Wayland test). Once the window is on the
// screen it gets the close event that a compositor's or window manager's close request
// delivers, and the process must then end with exit code 0, whatever the toolkit does while it
// is taken down. With HARNESS_HANG_TEARDOWN set, that teardown never finishes on its own: an
// object of the toolkit's application waits for ever when it is destroyed, as a display
// connection that no longer answers does. With HARNESS_BROKEN_FORM set, the main form fails to
// load instead: the error box comes up and is answered with Enter, and the start has failed.

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "BrokenForm.h"
#include "WinMain.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"
#include "main.h"

namespace {

class THangingTeardown : public QObject {
 public:
  using QObject::QObject;
  ~THangingTeardown() override {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
};

void CloseOnceShown() {
  static int polls = 0;
  QWindow* window = Form1 && QtWidget(Form1) ? QtWidget(Form1)->windowHandle() : nullptr;
  if (window && window->isExposed()) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    return;
  }
  if (++polls > 200) {
    std::fprintf(stderr, "close_harness: the window was not shown within 10 s\n");
    std::_Exit(3);
  }
  QTimer::singleShot(50, CloseOnceShown);
}

// Presses Enter in the error box once it is up, as a user does.
void AnswerErrorBox() {
  static int polls = 0;
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    return;
  }
  if (++polls > 200) {
    std::fprintf(stderr, "close_harness: no error box within 10 s\n");
    std::_Exit(3);
  }
  QTimer::singleShot(50, AnswerErrorBox);
}

}  // namespace

int main(int argc, char** argv) {
  return RunApplication({.Name = "varnok-dmflags", .DesktopId = VARNOK_APP_ID}, argc, argv, [] {
    if (std::getenv("HARNESS_HANG_TEARDOWN")) new THangingTeardown(qApp);
    if (std::getenv("HARNESS_BROKEN_FORM")) {
      QTimer::singleShot(0, AnswerErrorBox);
      testsupport::TBrokenForm* form = nullptr;
      return StartUp(form);
    }
    QTimer::singleShot(0, CloseOnceShown);
    return WinMain();
  });
}
