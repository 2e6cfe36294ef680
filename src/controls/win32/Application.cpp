// The application object on Windows: the message loop, the show request of the launcher, and
// the error box.

#include "controls/Application.h"

#include "Native.h"
#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/Form.h"

struct TNativeApplication {
  DWORD Thread = 0;  // the thread whose message loop the application runs
};

namespace {

// The show request that the launcher put in the process's start-up information; SW_SHOWDEFAULT
// asks for it.
int LauncherShowCommand(int showCommand) {
  if (showCommand != SW_SHOWDEFAULT) return showCommand;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

TApplication::TApplication(std::string commandLine)
    : TComponent(nullptr),
      FNative(new TNativeApplication{GetCurrentThreadId()}),
      FPrevious(Application),
      FPreviousDispatcher(SetEventDispatcher(this)),
      FPreviousFormLink(SetFormLink(this)),
      FPreviousDialogLink(SetDialogLink(this)),
      FCommandLine(std::move(commandLine)) {
  Application = this;
}

TApplication::~TApplication() {
  // The clean-up at the end of the program: the forms are hidden, then destroyed.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Components(i)); form && form->Native())
      ShowWindow(form->Native()->Window, SW_HIDE);
  DestroyComponents();
  delete FNative;
  if (Application == this) Application = FPrevious;
  SetDialogLink(FPreviousDialogLink);
  SetFormLink(FPreviousFormLink);
  SetEventDispatcher(FPreviousDispatcher);
}

void TApplication::SetTitle(const std::string& title) { FTitle = title; }

void TApplication::Run(int showCommand) {
  if (!FMainForm) return;
  const int show = LauncherShowCommand(showCommand);
  if (show == SW_SHOWMAXIMIZED)
    FMainForm->SetWindowState(wsMaximized);
  else if (show == SW_SHOWMINNOACTIVE)
    FMainForm->SetWindowState(wsMinimized);
  FMainForm->Show();
  win32::RunMessageLoop([this] { return FTerminated; });
}

void TApplication::Terminate() {
  FTerminated = true;
  // The request travels through the message queue, so the handler that asked finishes first.
  PostThreadMessageW(FNative->Thread, WM_NULL, 0, 0);
}

void TApplication::ReleasePointer() {
  if (GetCapture()) ReleaseCapture();
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  // Task-modal: every window of the program is disabled while the box is up, and the one that was
  // active is active again when it closes. Without an owner window the box stands in the
  // middle of the screen.
  MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(caption).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}
