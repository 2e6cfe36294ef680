// The context menu on Windows: TrackPopupMenu with the items' captions and their access keys.

#include "controls/PopupMenu.h"

#include "Native.h"
#include "Win32Control.h"
#include "controls/Control.h"
#include "controls/core/Events.h"

struct TNativeMenuItem {
  std::string Shown;  // the caption with its access key
};

struct TNativeMenu {
  // The window that owns the open menu: the form's, or the active window of the program.
  static HWND OwnerWindow(const TPopupMenu* menu) {
    if (const auto* control = dynamic_cast<const TControl*>(menu->Owner()))
      if (HWND window = win32::FormWindowOf(control)) return window;
    return GetActiveWindow() ? GetActiveWindow() : win32::ParkingWindow();
  }
};

TMenuItem::TMenuItem(TComponent* owner, TPopupMenu* menu)
    : TComponent(owner), FMenu(menu), FNative(new TNativeMenuItem) {
  if (FMenu) FMenu->Add(this);
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
  delete FNative;
}

void TMenuItem::SetCaption(const std::string& caption) {
  FCaption = caption;
  if (FMenu)
    FMenu->AssignAccessKeys();
  else
    FNative->Shown = caption;
}

std::string TMenuItem::ShownCaption() const { return FNative->Shown; }

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FNative(new TNativeMenu) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FNative;
}

void TPopupMenu::Add(TMenuItem* item) {
  FItems.push_back(item);
  AssignAccessKeys();
}

void TPopupMenu::Remove(TMenuItem* item) { std::erase(FItems, item); }

void TPopupMenu::AssignAccessKeys() {
  std::vector<std::string> captions;
  for (TMenuItem* item : FItems) captions.push_back(item->FCaption);
  const std::vector<std::string> shown = AccessKeyCaptions(captions);
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->FNative->Shown = shown[i];
}

void TPopupMenu::Popup(int x, int y) {
  std::vector<win32::TMenuEntry> entries;
  for (TMenuItem* item : FItems) entries.push_back({item->IsSeparator() ? std::string("-") : item->ShownCaption()});
  // The menu runs its own loop until the user chooses or closes it; the chosen command runs
  // after the menu has closed, through the protected dispatch.
  const int chosen = win32::TrackMenu(TNativeMenu::OwnerWindow(this), entries, x, y);
  if (chosen < 0 || chosen >= Count()) return;
  TMenuItem* item = FItems[static_cast<std::size_t>(chosen)];
  ProtectedCall([item] { item->Click(); });
}
