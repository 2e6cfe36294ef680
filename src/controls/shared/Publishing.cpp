// The published properties of the standard control classes, the same for every backend: what a
// form description may set on each class, and through which setter. TControl and TWinControl
// publish theirs in Control.cpp.

#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/PopupMenu.h"

// A MaxLength of 0 means no limit, as AcceptsLength reads it, and the upper bound is the largest
// 32-bit int.
void TEdit::Publish(TClassRegistry& registry) {
  TPublishing<TEdit>(registry, TWinControl::ClassName, TClassRole::Control, CreateControl<TEdit>)
      .String("Text", &TEdit::SetText)
      .Integer("MaxLength", 0, 2147483647, &TEdit::SetMaxLength)
      .Boolean("ReadOnly", &TEdit::SetReadOnly)
      .Event("OnChange", &TEdit::OnChange)
      .Event("OnKeyPress", &TEdit::OnKeyPress);
}

// Adds nothing of its own: the caption, colours and font come from TControl. As TWinControl is not
// its base here, a label has no TabOrder to set.
void TLabel::Publish(TClassRegistry& registry) {
  TPublishing<TLabel>(registry, TControl::ClassName, TClassRole::Control, CreateControl<TLabel>);
}

// Also adds no property, but is registered as a Container, like the panel, where the edit field,
// label and check list are registered as Control.
void TGroupBox::Publish(TClassRegistry& registry) {
  TPublishing<TGroupBox>(registry, TWinControl::ClassName, TClassRole::Container, CreateControl<TGroupBox>);
}

void TPanel::Publish(TClassRegistry& registry) {
  // Built on the first call and kept until the program ends, so the table outlives this function.
  static const TNamedValues<TBevelCut> bevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
  TPublishing<TPanel>(registry, TWinControl::ClassName, TClassRole::Container, CreateControl<TPanel>)
      .Enumeration("BevelOuter", bevels, &TPanel::SetBevelOuter);
}

// The marks are not among the properties, so a description can fill the list but not check its
// items. The ItemHeight range binds descriptions only: ChangeScale passes its scaled height
// straight to SetItemHeight.
void TCheckListBox::Publish(TClassRegistry& registry) {
  TPublishing<TCheckListBox>(registry, TWinControl::ClassName, TClassRole::Control, CreateControl<TCheckListBox>)
      .Strings("Items", &TCheckListBox::SetItems)
      .Integer("ItemHeight", 1, 1000, &TCheckListBox::SetItemHeight)
      .Event("OnClickCheck", &TCheckListBox::OnClickCheck);
}

void TPopupMenu::Publish(TClassRegistry& registry) {
  // A menu has no published base class, so it inherits none of TControl's properties and publishes
  // a Left and Top of its own. The creator ignores the enclosing component and uses only the
  // owner.
  TPublishing<TPopupMenu>(registry, nullptr, TClassRole::Menu,
                          [](TComponent* owner, TComponent*) -> TComponent* { return new TPopupMenu(owner); })
      .Integer("Left", -100000, 100000, &TPopupMenu::SetLeft)
      .Integer("Top", -100000, 100000, &TPopupMenu::SetTop);
}

void TMenuItem::Publish(TClassRegistry& registry) {
  TPublishing<TMenuItem>(registry, nullptr, TClassRole::MenuItem,
                         [](TComponent* owner, TComponent* enclosing) -> TComponent* {
                           // The cast yields null when the enclosing component is not a popup
                           // menu, so the item is then constructed with a null menu.
                           return new TMenuItem(owner, dynamic_cast<TPopupMenu*>(enclosing));
                         })
      .String("Caption", &TMenuItem::SetCaption)
      .Event("OnClick", &TMenuItem::OnClick);
}

void TForm::Publish(TClassRegistry& registry) {
  static const TNamedValues<TPosition> positions = {{"poDesigned", poDesigned},
                                                    {"poDefault", poDefault},
                                                    {"poDesktopCenter", poDesktopCenter},
                                                    {"poScreenCenter", poScreenCenter}};
  // No creator is passed, unlike for the controls that a description can place on a form. Apart
  // from OnShow, the entries assign the form's members through small functions instead of naming a
  // setter.
  TPublishing<TForm>(registry, TWinControl::ClassName, TClassRole::Form)
      .Enumeration("Position", positions, [](TForm& f, TPosition p) { f.Position = p; })
      .Integer("PixelsPerInch", 1, 10000, [](TForm& f, int dpi) { f.PixelsPerInch = dpi; })
      .Integer("TextHeight", 1, 10000, [](TForm& f, int height) { f.TextHeight = height; })
      .Boolean("OldCreateOrder", [](TForm& f, bool value) { f.OldCreateOrder = value; })
      .Event("OnShow", &TForm::OnShow);
}
