// The check list on Windows: an owner-drawn LISTBOX (Win32CheckList.cpp). The marks are the
// control's own; the list only draws them.

#include "controls/CheckListBox.h"

#include <algorithm>

#include "Win32Control.h"

namespace {

// The glyph is two pixels smaller than the item and sits one pixel in from the leading edge.
int GlyphSize(int itemHeight) { return std::max(7, itemHeight - 2); }

// The owner is still being built when this runs, as the call is an argument of its base
// constructor; the callbacks therefore only store the pointer, and nothing here may call into the
// owner.
TNativeControl* MakeList(TCheckListBox* owner) {
  auto* native = new TNativeControl;
  native->List = std::make_unique<win32::TNativeCheckList>();
  native->Window = native->Client = native->List->Create(
      win32::ParkingWindow(), {.Checked = [owner](int index) { return TNativeControl::ListChecked(owner, index); },
                               .Toggled = [owner](int index) { TNativeControl::ListToggled(owner, index); },
                               .ContextMenu = [owner](int x, int y) { TNativeControl::ContextMenu(owner, x, y); }});
  return native;
}

}  // namespace

TCheckListBox::TCheckListBox(TComponent* owner) : TWinControl(owner, MakeList(this)) {
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
  FWidth = 97;
  FHeight = 97;
  FNative->List->SetItemHeight(FItemHeight);
  FNative->List->SetGlyphSize(GlyphSize(FItemHeight));
}

template <class F>
void TCheckListBox::WriteWidget(F write) {
  // The flag is up just while write runs, and the scope guard lowers it even when write throws. A
  // nested call would lower it too early for the outer one.
  FWritingWidget = true;
  const TScopeExit done([this] { FWritingWidget = false; });
  write(*FNative->List);
}

std::vector<std::string> TCheckListBox::Items() const { return FNative->List->Items(); }

void TCheckListBox::SetItems(const std::vector<std::string>& items) {
  // The marks are resized first, so a row drawn during the write already finds its mark; new items
  // start unchecked.
  FMarks.assign(items.size(), false);
  WriteWidget([&](win32::TNativeCheckList& list) { list.SetItems(items); });
}

void TCheckListBox::AddItem(const std::string& text) {
  FMarks.push_back(false);
  WriteWidget([&](win32::TNativeCheckList& list) { list.AddItem(text); });
}

void TCheckListBox::DeleteItem(int index) {
  CheckIndex(index);
  FMarks.erase(FMarks.begin() + index);
  WriteWidget([&](win32::TNativeCheckList& list) { list.DeleteItem(index); });
}

void TCheckListBox::SetChecked(int index, bool checked) {
  CheckIndex(index);
  if (FMarks[index] == checked) return;
  FMarks[index] = checked;
  // The list holds no marks of its own, so repainting the row makes it ask again through
  // ListChecked.
  FNative->List->RepaintItem(index);
}

int TCheckListBox::ItemIndex() const { return FNative->List->ItemIndex(); }

void TCheckListBox::SetItemIndex(int index) {
  // A negative index skips the check and reaches the list unchanged.
  if (index >= 0) CheckIndex(index);
  FNative->List->SetItemIndex(index);
}

void TCheckListBox::SetItemHeight(int height) {
  FItemHeight = std::max(1, height);
  FNative->List->SetItemHeight(FItemHeight);
  FNative->List->SetGlyphSize(GlyphSize(FItemHeight));
}

// An item height of 16 gives 14 + 2 = 16; a height of 5 gives 7 + 2 = 9, since the glyph never
// shrinks below 7.
int TCheckListBox::CheckStripWidth() const { return GlyphSize(FItemHeight) + 2; }
