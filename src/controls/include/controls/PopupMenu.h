#pragma once
// Context menus. A TPopupMenu holds TMenuItem commands and separators ("-"), gives each command
// an access key of its own, and opens at a point of the screen; a control opens its menu on its
// context-menu request (Control.cpp).

#include <string>
#include <vector>

#include "controls/core/ClassInfo.h"
#include "controls/core/Component.h"

struct TNativeMenu;
struct TNativeMenuItem;
class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  static constexpr const char* ClassName = "TMenuItem";
  TMenuItem(TComponent* owner, TPopupMenu* menu);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool IsSeparator() const { return FCaption == "-"; }
  // The caption with its access key marked by "&", as the menu shows it.
  std::string ShownCaption() const;

  TNotifyEvent OnClick;
  // Chooses the item: raises OnClick.
  void Click();

  // The backend's entry of the item in its menu, opaque outside the backend.
  TNativeMenuItem* Native() const { return FNative; }

  static void Publish(TClassRegistry& registry);

 private:
  friend class TPopupMenu;
  friend struct TNativeMenu;
  TPopupMenu* FMenu;
  TNativeMenuItem* FNative;
  std::string FCaption;
};

class TPopupMenu : public TComponent {
 public:
  static constexpr const char* ClassName = "TPopupMenu";
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(index); }
  // The backend's menu, opaque outside the backend.
  TNativeMenu* Native() const { return FNative; }

  // Opens the menu with its top-left corner at a point of the screen, in logical pixels.
  void Popup(int x, int y);

  // The position stored with the menu; it has no effect on where the menu opens.
  int Left = 0;
  int Top = 0;
  void SetLeft(int left) { Left = left; }
  void SetTop(int top) { Top = top; }

  static void Publish(TClassRegistry& registry);

 private:
  friend class TMenuItem;
  friend struct TNativeMenu;
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  // Gives each command the first letter of its caption that no earlier command uses.
  void AssignAccessKeys();

  TNativeMenu* FNative;
  std::vector<TMenuItem*> FItems;
};
