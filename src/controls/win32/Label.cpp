// The label on Windows: a STATIC with SS_NOTIFY that clicks by the click rule and sizes itself
// to its caption.

#include "controls/Label.h"

#include "Win32Control.h"
#include "Win32Text.h"

namespace {

TNativeControl* MakeLabel(TLabel* owner) {
  auto* native = new TNativeControl;
  native->Label = std::make_unique<win32::TNativeLabel>();
  native->Window = native->Client =
      native->Label->Create(win32::ParkingWindow(), "", {.Click = [owner] { TNativeControl::LabelClicked(owner); }});
  return native;
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, MakeLabel(this)) {
  FWidth = 65;
  FHeight = 13;
}

void TLabel::SetText(const std::string& text) {
  FText = text;
  if (FNative) SetWindowTextW(FNative->Window, win32::Widen(text).c_str());
  if (!Loading()) AdjustSize();
}

void TLabel::AdjustSize() {
  if (!FNative || !FNative->Font) return;
  const SIZE size = win32::TextSizeOf(FNative->Font, FText);
  SetBounds(FLeft, FTop, static_cast<int>(size.cx), static_cast<int>(size.cy));
}

void TLabel::ApplyColor() {
  if (FNative) FNative->Label->SetColors(FFont.Color(), Color());
}
