#pragma once
// The program's entry: sets up the application, creates the main form and runs until it closes.

#include "controls/Application.h"
#include "controls/core/ApplicationRules.h"
#include "controls/core/Exceptions.h"

// The start-up steps for a main form of class F, stored in mainForm. The exit code is 0 after
// the window was closed, also when an error reached the error box on the way, and 1 when
// start-up failed before the window could be shown.
template <class F>
int StartUp(F*& mainForm, int showCommand = SW_SHOWDEFAULT) {
  try {
    Application->Initialize();
    Application->SetTitle("Varnok dmflags");
    Application->CreateForm(mainForm);
    Application->Run(showCommand);
  } catch (Exception& E) {
    Application->ShowException(&E);
    if (!Application->MainFormShown()) return controls::ExitStartFailed;
  } catch (...) {
    // An error of another kind, such as a library's std::exception, is handled as it would be
    // in a handler: its text in the error box, or a last-resort line on standard error.
    Application->HandleException(nullptr);
    if (!Application->MainFormShown()) return controls::ExitStartFailed;
  }
  return controls::ExitSuccess;
}

int WinMain();
