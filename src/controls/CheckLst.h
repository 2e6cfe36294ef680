#pragma once
// The check list: a list box whose items each carry a two-state check box in front of the text.
// Marks written from code never raise OnClickCheck; the user's toggles always do.

#include <string>
#include <vector>

#include "Controls.h"

class TCheckListBox : public TWinControl {
 public:
  static constexpr const char* ClassName = "TCheckListBox";
  explicit TCheckListBox(TComponent* owner);

  int Count() const;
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

  void ChangeScale(int m, int d) override;

  // Raised once after each toggle by the user, after the mark has changed.
  TNotifyEvent OnClickCheck;

  // Toggles item index as the user's action: the mark flips and OnClickCheck is raised.
  void UserToggle(int index);
  // A mark has already changed by the user's action: raises OnClickCheck.
  void UserToggled();
  bool WritingMarks() const { return FWritingMarks; }

 private:
  void CheckIndex(int index) const;

  int FItemHeight = 13;
  bool FWritingMarks = false;
};

