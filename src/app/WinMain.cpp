#include "WinMain.h"

#include "Forms.h"
#include "SysUtils.h"
#include "main.h"

int WinMain() {
  try {
    Application->Initialize();
    Application->SetTitle("Varnok dmflags");
    Application->CreateForm(Form1);
    Application->Run(SW_SHOWDEFAULT);
  } catch (Exception& E) {
    Application->ShowException(&E);
    // Start-up failed when the window never came up: that is no success.
    if (!Application->MainFormShown()) return 1;
  }
  return 0;
}
