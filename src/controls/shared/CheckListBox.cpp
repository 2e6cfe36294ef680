// What the check list decides the same way on every desktop: the bounds of its indexes, its
// marks, and when OnClickCheck is raised.

#include "controls/CheckListBox.h"

#include <string>

#include "controls/core/Exceptions.h"

void TCheckListBox::WidgetMarkChanged(int index, bool checked) {
  if (FWritingWidget || index < 0 || index >= Count() || FMarks[index] == checked) return;
  FMarks[index] = checked;
  Raise(OnClickCheck);
}

void TCheckListBox::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

bool TCheckListBox::Checked(int index) const {
  CheckIndex(index);
  return FMarks[index];
}

void TCheckListBox::ToggleByUser(int index) {
  SetChecked(index, !Checked(index));
  Raise(OnClickCheck);
}

void TCheckListBox::ChangeScale(int m, int d) {
  TWinControl::ChangeScale(m, d);
  SetItemHeight(MulDiv(FItemHeight, m, d));
}
