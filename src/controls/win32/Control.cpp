// The controls' windows on Windows: each control owns one window, made hidden under a parking
// window until the control has a parent, and the only code that touches it.

#include "controls/Control.h"

#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/Label.h"
#include "controls/PopupMenu.h"

namespace win32 {

// The search starts at the control itself, so a form yields its own window. A null control, or one
// with no form above it, yields null, which DpiOf turns into 96.
HWND FormWindowOf(const TControl* control) {
  while (control && !dynamic_cast<const TForm*>(control)) control = control->Parent();
  return control && control->Native() ? control->Native()->Window : nullptr;
}

int DpiOf(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  return dpi ? static_cast<int>(dpi) : 96;
}

std::string WindowsFace(const std::string& name) {
  // The stored layouts name the face that stands in for the form font elsewhere; here the
  // form font itself is at hand.
  if (name == DefaultFontName) return "MS Sans Serif";
  return name;
}

}  // namespace win32

// The name label is a sibling of the control's window, not its child, so it needs its own
// destruction. Windows destroys child windows along with their parent, hence the IsWindow tests:
// either handle may already be gone.
TNativeControl::~TNativeControl() {
  if (NameLabel && IsWindow(NameLabel)) DestroyWindow(NameLabel);
  Hints.reset();
  if (Form) {
    Form->Destroy();
  } else if (Window && IsWindow(Window)) {
    DestroyWindow(Window);
  }
}

void TNativeControl::EditChanged(TEdit* edit) {
  if (edit->FNative && edit->FNative->Edit) edit->UserChangedText(edit->FNative->Edit->Text());
}
bool TNativeControl::EditFilter(TEdit* edit, char32_t& key) { return edit->FilterKey(key); }
bool TNativeControl::EditAccepts(TEdit* edit, int length) { return edit->AcceptsLength(length); }
void TNativeControl::ListToggled(TCheckListBox* list, int index) { list->ToggleByUser(index); }
// The list may ask about a row that has no mark; such an index counts as unchecked instead of
// reaching Checked.
bool TNativeControl::ListChecked(TCheckListBox* list, int index) {
  return index >= 0 && index < list->Count() && list->Checked(index);
}
void TNativeControl::LabelClicked(TLabel* label) { label->UserClicked(); }
void TNativeControl::FormResized(TForm* form) { form->WindowResized(); }
void TNativeControl::FormCloseRequested(TForm* form) { form->CloseRequested(); }
void TNativeControl::FormStateChanged(TForm* form) { form->WindowStateChanged(); }
void TNativeControl::FormColorsChanged(TForm* form) { form->SystemColorsChanged(); }

void TNativeControl::ContextMenu(TControl* control, int x, int y) {
  if (TPopupMenu* menu = control->PopupMenu()) menu->Popup(x, y);
}

TControl::TControl(TComponent* owner, TNativeControl* native) : TComponent(owner), FNative(native), FFont(this) {}

// The order matters: owned components go while this control's window still exists, then the parent
// drops its pointer, and only then is the native part, which the control owns, deleted.
TControl::~TControl() {
  DestroyComponents();
  if (FParent) FParent->RemoveControl(this);
  delete FNative;
  FNative = nullptr;
}

void TControl::SetName(const std::string& name) { TComponent::SetName(name); }

void TControl::ApplyGeometry() {
  if (!FNative || !FParent || dynamic_cast<TForm*>(this)) return;
  SetWindowPos(FNative->Window, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::ApplyFont() {
  // The parent's font is copied before the test for a window, so the stored font is right even
  // without one.
  if (FParentFont && FParent) FFont.Copy(FParent->FFont);
  if (!FNative) return;
  FNative->Font = win32::FontOf(win32::WindowsFace(FFont.Name()), FFont.Height(), FFont.Style());
  SendMessageW(FNative->Window, WM_SETFONT, reinterpret_cast<WPARAM>(FNative->Font), TRUE);
  // The widgets take the text colour from the font, so a changed font has to send the colours
  // again.
  ApplyColor();
}

void TControl::ApplyColor() {
  if (!FNative) return;
  // The widget pointers that are set tell the kind of control: MakeList fills in only List, so for
  // a check list just the last test passes.
  if (FNative->GroupBox) FNative->GroupBox->SetColors(FFont.Color(), Color());
  if (FNative->Panel) FNative->Panel->SetColor(Color());
  if (FNative->FormClient) FNative->FormClient->SetColor(Color());
  if (FNative->Label) FNative->Label->SetColors(FFont.Color(), Color());
  if (FNative->Edit) FNative->Edit->SetColors(FFont.Color(), Color());
  if (FNative->List) FNative->List->SetColors(FFont.Color(), Color());
}

void TControl::ApplyHint() {
  if (!FNative) return;
  const TControl* form = this;
  while (form && !dynamic_cast<const TForm*>(form)) form = form->Parent();
  // The form's window holds the hints for all its controls, so a control outside a form registers
  // nothing and needs another call once it is inside one.
  if (!form || !form->FNative || !form->FNative->Hints || form == this) return;
  // Set is called for an empty or disabled hint too, with false as its last argument, so that the
  // form's hints learn of the change.
  form->FNative->Hints->Set(FNative->Window, FHint, ShowHint() && !FHint.empty());
}

void TControl::SetAccessibleName(const std::string& name) {
  FAccessibleName = name;
  if (!FNative || dynamic_cast<TForm*>(this)) return;
  // A list or a field shows no caption of its own; the standard controls' accessible views take
  // their name from the label that stands just before them among their siblings.
  if (!FNative->NameLabel)
    FNative->NameLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0,
                                         GetParent(FNative->Window), nullptr, win32::Instance(), nullptr);
  SetWindowTextW(FNative->NameLabel, win32::Widen(name).c_str());
  // SetWindowPos places a window behind the one it is given, so naming the control's previous
  // sibling puts the label between the two. A control that comes first has no such sibling, and
  // the label goes to the top.
  SetWindowPos(FNative->NameLabel,
               GetWindow(FNative->Window, GW_HWNDPREV) ? GetWindow(FNative->Window, GW_HWNDPREV) : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (FNative && FNative->Label) FNative->Label->SetHandCursor(cursor == crHandPoint);
}

void TControl::SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

void TControl::Loaded() { ApplyGeometry(); }

void TControl::AttachNative() {
  if (!FNative || dynamic_cast<TForm*>(this)) return;
  // Children go into the parent's Client, which for a form is the inner container that scrolls,
  // not the outer window.
  HWND parent = FParent && FParent->FNative ? FParent->FNative->Client : win32::ParkingWindow();
  if (GetParent(FNative->Window) != parent) {
    ::SetParent(FNative->Window, parent);
    // The label works only as a sibling of its control, so it has to move along.
    if (FNative->NameLabel) ::SetParent(FNative->NameLabel, parent);
  }
  ApplyGeometry();
}

void TControl::ApplyVisible() {
  if (!FNative || dynamic_cast<TForm*>(this)) return;
  // A control without a parent stays hidden even when FVisible is set; SW_SHOWNA shows it without
  // activating it.
  ShowWindow(FNative->Window, FVisible && FParent ? SW_SHOWNA : SW_HIDE);
}

TWinControl::TWinControl(TComponent* owner, TNativeControl* native) : TControl(owner, native) {}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  if (!FNative) return;
  // The style is read, changed in one bit and written back, so the other style bits survive.
  LONG_PTR style = GetWindowLongPtrW(FNative->Window, GWL_STYLE);
  style = value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  SetWindowLongPtrW(FNative->Window, GWL_STYLE, style);
}

void TWinControl::SetFocus() {
  if (FNative) ::SetFocus(FNative->Window);
}
