// The edit field on Windows: the EDIT control, subclassed (Win32Edit.cpp).

#include "controls/Edit.h"

#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/GroupBox.h"

namespace {

TNativeControl* MakeEdit(TEdit* owner) {
  auto* native = new TNativeControl;
  native->Edit = std::make_unique<win32::TNativeEdit>();
  native->Window = native->Client =
      native->Edit->Create(win32::ParkingWindow(), false,
                           {.FilterChar = [owner](char32_t& key) { return TNativeControl::EditFilter(owner, key); },
                            .AcceptsLength = [owner](int length) { return TNativeControl::EditAccepts(owner, length); },
                            .Changed = [owner] { TNativeControl::EditChanged(owner); }});
  return native;
}

}  // namespace

TEdit::TEdit(TComponent* owner) : TWinControl(owner, MakeEdit(this)) {
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
  FWidth = 121;
  FHeight = 21;
}

void TEdit::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  if (FNative) {
    // The field reports this write back as a change; it then equals the stored text and is not
    // raised a second time.
    FNative->Edit->SetText(text);
  }
  Raise(OnChange);
}

void TEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  if (FNative) FNative->Edit->SetReadOnly(value);
}

void TEdit::SetInvalidEntry(bool value) { FInvalidEntry = value; }

void TEdit::AdjustSize() {
  if (!FNative) return;
  // A classic field: a 2-pixel sunken frame and a 1-pixel margin on each side of the text, so
  // that a value of the field's full length is shown whole; the field is one line of its font
  // high, plus the frame and the margins (13 + 8 = 21 at 96 dpi).
  const int dpi = win32::DpiOf(win32::FormWindowOf(this));
  FNative->Edit->SetMargins(MulDiv(1, dpi, 96));
  FNative->Edit->SetMaxLength(FMaxLength);
  if (!FAutoSize) return;
  const int line = win32::LineHeightOf(FNative->Font ? FNative->Font : win32::FontOf("MS Sans Serif", -11, 0));
  SetBounds(FLeft, FTop, FWidth, line + 8);
}

void TEdit::Loaded() {
  TWinControl::Loaded();
  if (FNative) FNative->Edit->SetMaxLength(FMaxLength);
  // The framed field takes its frame's caption as its name for assistive technology.
  if (auto* box = dynamic_cast<TGroupBox*>(FParent); box && FAccessibleName.empty()) SetAccessibleName(box->Caption());
}

void TEdit::ApplyColor() {
  if (FNative) FNative->Edit->SetColors(FFont.Color(), Color());
}
