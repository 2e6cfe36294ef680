#pragma once
// The check list: a list box whose items each carry a two-state check box in front of the text.
// The marks are the control's own. Marks written from code never raise OnClickCheck; the
// user's toggles always do: a left press in the check-box strip, each press of a double click,
// Space on the selected item, and a toggle that assistive technology asks for.

#include <string>
#include <vector>

#include "controls/Control.h"

class TCheckListWidget;
class TCheckItemAccessible;

class TCheckListBox : public TWinControl {
 public:
  static constexpr const char* ClassName = "TCheckListBox";
  explicit TCheckListBox(TComponent* owner);

  int Count() const { return static_cast<int>(FMarks.size()); }
  std::vector<std::string> Items() const;
  void SetItems(const std::vector<std::string>& items);
  void AddItem(const std::string& item);
  void DeleteItem(int index);

  // Raise EListError for an index outside the items.
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);

  // The selected item, or -1.
  int ItemIndex() const;
  void SetItemIndex(int index);

  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int height);
  // The strip at an item's leading edge where a press toggles the mark: the glyph and 2 pixels.
  int CheckStripWidth() const;

  // Raised once after each toggle by the user, after the mark has changed.
  TNotifyEvent OnClickCheck;

  static void Publish(TClassRegistry& registry);

 protected:
  void ChangeScale(int m, int d) override;

 private:
  friend class TCheckListWidget;
  friend class TCheckItemAccessible;
  friend struct TNativeControl;
  // The user toggles item index: its mark flips, then OnClickCheck is raised.
  void ToggleByUser(int index);
  // The widget's mark of item index changed, and not by the list's own writes: assistive
  // technology acting for the user changed it, which counts as the user's toggle.
  void WidgetMarkChanged(int index, bool checked);
  void CheckIndex(int index) const;
  // Changes the widget's items or marks; the widget's reports of those changes are the list's
  // own, not the user's.
  template <class F>
  void WriteWidget(F write);

  int FItemHeight = 13;
  std::vector<bool> FMarks;
  bool FWritingWidget = false;
};
