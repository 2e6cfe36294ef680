// What the application object does the same way on every desktop: it protects the handler
// calls, decides which form is the main one and what its showing and closing mean, and turns an
// error that escaped a handler into the error box or, for one of unknown kind, a line on
// standard error.

#include "controls/Application.h"

#include <cstdio>

#include "Native.h"
#include "controls/Form.h"
#include "controls/core/ApplicationRules.h"

TApplication* Application = nullptr;

std::string TApplication::ProgramName() const { return controls::ProgramNameOf(FCommandLine); }

void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
}

void TApplication::FormMadeVisible(TComponent* form) {
  if (form && form == FMainForm) FMainFormShown = true;
}

void TApplication::FormClosed(TComponent* form) {
  if (form && form == FMainForm) Terminate();
}

bool TApplication::Protect(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (...) {
    HandleException(nullptr);
    return false;
  }
}

void TApplication::HandleException(TObject*) {
  ReleasePointer();
  try {
    throw;
  } catch (const EAbort&) {
    // Dropped: an abort is the quiet way out of a handler.
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (const std::exception& e) {
    // An error of a library outside the control layer, such as exhausted memory, is shown in
    // the same box.
    ShowErrorBox(e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: an unexpected error of unknown kind was ignored\n", ProgramName().c_str());
  }
}

void TApplication::ShowException(const Exception* E) { ShowErrorBox(E ? E->Message : std::string()); }

void TApplication::ShowErrorBox(const std::string& message) { ::ShowErrorBox(FTitle, controls::ErrorBoxText(message)); }
