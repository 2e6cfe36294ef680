// The panel on Windows: a window class of the layer's own, with its bevel.

#include "controls/Panel.h"

#include "Win32Control.h"
#include "Win32Text.h"

namespace {

// A child window needs a parent when it is made, so the panel starts in the parking window. Window
// and Client are the same handle, since the bevel is drawn inside the client area.
TNativeControl* MakePanel() {
  auto* native = new TNativeControl;
  native->Panel = std::make_unique<win32::TNativePanel>();
  native->Window = native->Client = native->Panel->Create(win32::ParkingWindow());
  return native;
}

win32::TNativePanel::TBevel BevelOf(TBevelCut cut) {
  switch (cut) {
    case bvLowered:
      return win32::TNativePanel::TBevel::Lowered;
    case bvRaised:
      return win32::TNativePanel::TBevel::Raised;
    case bvNone:
      break;
  }
  return win32::TNativePanel::TBevel::None;
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner, MakePanel()) {
  FWidth = 185;
  FHeight = 41;
  // Hands the field's initial value to the native panel, which keeps its own copy of the bevel.
  FNative->Panel->SetBevel(BevelOf(FBevelOuter), win32::TNativePanel::TBevel::None, 1);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  // Without a native panel only the field changes.
  if (FNative) FNative->Panel->SetBevel(BevelOf(bevel), win32::TNativePanel::TBevel::None, 1);
}

void TPanel::SetText(const std::string& text) {
  FText = text;
  if (FNative) SetWindowTextW(FNative->Window, win32::Widen(text).c_str());
}
