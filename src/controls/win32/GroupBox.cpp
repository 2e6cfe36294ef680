// The group box on Windows: a BS_GROUPBOX button that holds its controls.

#include "controls/GroupBox.h"

#include "Win32Control.h"
#include "Win32Text.h"

namespace {

TNativeControl* MakeGroupBox() {
  auto* native = new TNativeControl;
  native->GroupBox = std::make_unique<win32::TNativeGroupBox>();
  native->Window = native->Client = native->GroupBox->Create(win32::ParkingWindow(), "");
  return native;
}

}  // namespace

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, MakeGroupBox()) {
  FWidth = 185;
  FHeight = 105;
}

void TGroupBox::SetText(const std::string& text) {
  FText = text;
  if (FNative) SetWindowTextW(FNative->Window, win32::Widen(text).c_str());
}
